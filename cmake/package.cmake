# `cpack -G DEB` (or `make deb`) turns the install tree into a Debian package.
set(CPACK_PACKAGE_NAME heatstrip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "heatstrip developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop monitor of every temperature sensor")
set(CPACK_PACKAGE_DESCRIPTION
    "heatstrip shows every temperature sensor of a Linux machine side by side\n\
in one X11 window: the kernel's thermal zones and the hardware-monitor\n\
inputs, each with its current, minimum and maximum temperature and a\n\
sparkline of its history. It can also print the report on the console,\n\
append a CSV log of the hottest zone and the battery charge, and take a\n\
screenshot of its own window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_HEATSTRIP_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/prepare_debian_tree.cmake)

set(HEATSTRIP_DEB_MAINTAINER "heatstrip developers <heatstrip@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HEATSTRIP_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(HEATSTRIP_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(HEATSTRIP_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libstdc++6, libgcc-s1, libc6")
endif()

set(CPACK_GENERATOR DEB)
include(CPack)
