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

# The Prometheus service, in the directory systemd reads under this prefix (lib/, never the
# multiarch libdir), its ExecStart naming the program where this install puts it: the prefix
# is known only at install time (`cmake --install --prefix`, the package's /usr).
install(CODE "set(HEATSTRIP_SERVICE_SOURCE \"${HEATSTRIP_PACKAGING_DIR}/heatstrip-prometheus.service\")")
install(CODE [[
  set(unit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
  file(READ "${HEATSTRIP_SERVICE_SOURCE}" unit)
  string(REPLACE "ExecStart=/usr/bin/heatstrip " "ExecStart=${CMAKE_INSTALL_PREFIX}/bin/heatstrip " unit "${unit}")
  file(MAKE_DIRECTORY "${unit_dir}")
  file(WRITE "${unit_dir}/heatstrip-prometheus.service" "${unit}")
  file(CHMOD "${unit_dir}/heatstrip-prometheus.service" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit_dir}/heatstrip-prometheus.service")
]])
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
