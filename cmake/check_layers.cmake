# cmake/check_layers.cmake: fails when a library's code includes a layer above its own.
#
#   cmake -DROOT=<project folder> -P cmake/check_layers.cmake
#
# The game is built in layers, each a folder and a library: the rules (puzzle) know no Qt, the
# layer over Qt (platform) and the chooser's field (textfield) know only the rules or nothing,
# what assistive tools are told (accessibility) and the pictures (artwork) stand on platform, and
# so on up to the start-up (app). A library may include only its own folder and the folders
# listed for it here. The libraries all find their headers from the project's folder, so the
# compiler alone would let any of them include any other; this check keeps the order. Tests
# (the tests/ folder inside each layer) may reach any layer and are not checked.
cmake_minimum_required(VERSION 3.22)
set(allowed_puzzle "")
set(allowed_platform puzzle)
set(allowed_textfield "")
set(allowed_accessibility puzzle platform)
set(allowed_artwork puzzle platform)
set(allowed_ui puzzle platform textfield accessibility artwork)
set(allowed_app puzzle platform textfield accessibility artwork ui)
set(layers puzzle platform textfield accessibility artwork ui app)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake needs -DROOT=<project folder>")
endif()

set(faults "")
foreach(layer ${layers})
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    continue()
  endif()
  file(GLOB files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(SORT files)
  foreach(file ${files})
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\".*" "\\1;\\2" parts "${line}")
      list(GET parts 0 folder)
      list(GET parts 1 header)
      if(folder STREQUAL layer)
        continue()
      endif()
      if(NOT folder IN_LIST allowed_${layer})
        if(allowed_${layer})
          list(JOIN allowed_${layer} ", " may)
        else()
          set(may "nothing of the game's other layers")
        endif()
        string(APPEND faults "  ${file} includes ${folder}/${header}: ${layer}/ may include ${may}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "A layer includes one above it (or a folder that is no layer):\n${faults}"
    "The order, lowest first: puzzle, platform and textfield, accessibility and artwork, ui, app.")
endif()
