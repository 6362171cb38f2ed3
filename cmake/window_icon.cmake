# The window icon (_NET_WM_ICON) is the desktop entry's SVG, rasterised at build time into
# a source file of the application.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian: librsvg2-bin
find_program(PNGTOPAM pngtopam REQUIRED)          # Debian: netpbm
set(window_icon_source ${CMAKE_CURRENT_BINARY_DIR}/generated/app_icon_pixels.cpp)
add_custom_command(
  OUTPUT ${window_icon_source}
  COMMAND ${CMAKE_COMMAND} -DSVG=${PROJECT_SOURCE_DIR}/packaging/heatstrip.svg
          -DOUT=${window_icon_source} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/generated/icon
          -DRSVG_CONVERT=${RSVG_CONVERT} -DPNGTOPAM=${PNGTOPAM}
          -P ${PROJECT_SOURCE_DIR}/cmake/icon_pixels.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/heatstrip.svg ${PROJECT_SOURCE_DIR}/cmake/icon_pixels.cmake
  COMMENT "Rasterising the window icon"
  VERBATIM)
target_sources(heatstrip_app PRIVATE ${window_icon_source})
