# cmake -DSVG=icon.svg -DOUT=pixels.cpp -DWORK=dir -DRSVG_CONVERT=... -DPNGTOPAM=... -P icon_pixels.cmake
#
# Rasterises the project's icon at the sizes a window manager shows (taskbar, Alt+Tab,
# title bar) and writes them as the window icon's ARGB pixels, so the window carries
# the same picture as the desktop entry. rsvg-convert draws the SVG; pngtopam turns the
# PNG into raw RGBA bytes behind a plain-text header.
set(sizes 16 32 48)
file(MAKE_DIRECTORY "${WORK}")
set(arrays "")
set(table "")
foreach(size ${sizes})
  set(png "${WORK}/icon_${size}.png")
  set(pam "${WORK}/icon_${size}.pam")
  execute_process(COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${SVG}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not draw ${SVG} at ${size} pixels")
  endif()
  execute_process(COMMAND "${PNGTOPAM}" -alphapam "${png}" OUTPUT_FILE "${pam}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pngtopam could not read ${png}")
  endif()
  file(READ "${pam}" bytes HEX)
  # The header ends with "ENDHDR\n"; it must say 8-bit RGBA of the asked size.
  string(FIND "${bytes}" "454e44484452" end)
  string(SUBSTRING "${bytes}" 0 ${end} header_hex)
  set(expected_header "P7\nWIDTH ${size}\nHEIGHT ${size}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n")
  string(HEX "${expected_header}" expected_hex)
  if(end LESS 0 OR NOT header_hex STREQUAL expected_hex)
    message(FATAL_ERROR "pngtopam gave no 8-bit RGBA picture of ${size} x ${size} pixels")
  endif()
  math(EXPR start "${end} + 14")
  string(SUBSTRING "${bytes}" ${start} -1 rgba)
  string(LENGTH "${rgba}" length)
  math(EXPR expected_length "${size} * ${size} * 8")
  if(NOT length EQUAL expected_length)
    message(FATAL_ERROR "the ${size}-pixel icon has ${length} hex digits, not ${expected_length}")
  endif()
  # RGBA bytes to 0xAARRGGBB words, eight to a line.
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3u," argb "${rgba}")
  string(REPEAT "0x[0-9a-f]+u," 8 eight_words)  # CMake's regular expressions have no {8}
  string(REGEX REPLACE "(${eight_words})" "\\1\n    " argb "${argb}")
  string(REGEX REPLACE "\n    $" "" argb "${argb}")
  string(APPEND arrays "const std::uint32_t icon_${size}[] = {\n    ${argb}\n};\n\n")
  string(APPEND table "    {${size}, icon_${size}},\n")
endforeach()

file(WRITE "${OUT}.new" "// Generated from packaging/heatstrip.svg by cmake/icon_pixels.cmake; do not edit.
#include \"app/window/x_window_decisions.h\"

namespace {

${arrays}}  // namespace

const std::vector<IconImage>& app_icon_images() {
  static const std::vector<IconImage> images = {
${table}  };
  return images;
}
")
# Only a changed picture rebuilds what depends on it.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
