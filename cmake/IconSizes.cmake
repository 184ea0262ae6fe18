# cmake/IconSizes.cmake: reads artwork/icon/sizes.txt into TESSELKA_ICON_SIZES_<USE>:
# PNG (the rendered pictures, installed into the icon theme), WINDOW (built into the
# program and handed to the window system) and ICO (the Windows icon file).
set(TESSELKA_ICON_SIZES_FILE ${PROJECT_SOURCE_DIR}/artwork/icon/sizes.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSELKA_ICON_SIZES_FILE})
file(STRINGS ${TESSELKA_ICON_SIZES_FILE} icon_size_lines REGEX "^[a-z]+( [0-9]+)+$")
foreach(line ${icon_size_lines})
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words use)
  string(TOUPPER "${use}" use)
  set(TESSELKA_ICON_SIZES_${use} ${words})
endforeach()
foreach(use PNG WINDOW ICO)
  if(NOT TESSELKA_ICON_SIZES_${use})
    message(FATAL_ERROR "${TESSELKA_ICON_SIZES_FILE} gives no sizes for '${use}'")
  endif()
endforeach()
