# What `cmake --install` puts under the prefix: the program and the files a desktop
# expects beside it. The toolkit library and headers stay private to the build.
include(GNUInstallDirs)

set(HEATSTRIP_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS heatstrip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${HEATSTRIP_PACKAGING_DIR}/heatstrip.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${HEATSTRIP_PACKAGING_DIR}/heatstrip.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HEATSTRIP_PACKAGING_DIR}/heatstrip.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${HEATSTRIP_PACKAGING_DIR}/heatstrip.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME heatstrip)
# Debian's copyright format and changelog, which the package needs and any install may carry.
install(FILES ${HEATSTRIP_PACKAGING_DIR}/copyright ${HEATSTRIP_PACKAGING_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
