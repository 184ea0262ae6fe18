# cmake/tests/check_layers_test.cmake: the layer check passes a tree in order and names every
# include that breaks the order.
#
#   cmake -DWORK=<empty scratch folder> -DCHECK=<check_layers.cmake> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${WORK}")
function(write path text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

function(expect_check result_wanted)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CHECK}"
    RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  if(result_wanted STREQUAL "pass" AND NOT result EQUAL 0)
    message(FATAL_ERROR "a tree in order was refused:\n${output}")
  endif()
  if(result_wanted STREQUAL "fail")
    if(result EQUAL 0)
      message(FATAL_ERROR "a tree out of order passed")
    endif()
    foreach(fault ${ARGN})
      string(FIND "${output}" "${fault}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the check did not name \"${fault}\":\n${output}")
      endif()
    endforeach()
  endif()
endfunction()

# In order: each layer includes itself, those below it and the system's headers; tests reach up.
write(puzzle/board.h "#include <array>")
write(platform/timer.cpp "#include \"platform/timer.h\"\n#include \"puzzle/board.h\"\n#include <QTimer>")
write(textfield/field.cpp "#include \"textfield/field.h\"")
write(accessibility/controls.cpp "#include \"platform/label.h\"")
write(artwork/sets.cpp "#include \"platform/timer.h\"\n#include \"puzzle/board.h\"")
write(ui/Unit1.cpp "#include \"artwork/sets.h\"\n#include \"textfield/field.h\"\n#include \"accessibility/controls.h\"\n  #  include \"platform/x.h\"")
write(app/startup.cpp "#include \"ui/Unit1.h\"")
write(platform/tests/timer_test.cpp "#include \"ui/Unit1.h\"\n#include \"tests/support/random_sources.h\"")
expect_check(pass)

# Out of order: upwards, sideways between platform and textfield or between accessibility and
# artwork, and into the tests' folder.
write(platform/timer.cpp "#include \"platform/timer.h\"\n#include \"ui/palette.h\"")
write(puzzle/moves.cpp "#  include \"platform/random.h\"")
write(textfield/field.cpp "#include \"platform/label.h\"")
write(artwork/sets.cpp "#include \"tests/support/picture_files.h\"")
write(accessibility/controls.cpp "#include \"artwork/sets.h\"")
expect_check(fail
  "platform/timer.cpp includes ui/palette.h: platform/ may include puzzle"
  "puzzle/moves.cpp includes platform/random.h: puzzle/ may include nothing"
  "textfield/field.cpp includes platform/label.h"
  "artwork/sets.cpp includes tests/support/picture_files.h"
  "accessibility/controls.cpp includes artwork/sets.h: accessibility/ may include puzzle, platform")
file(REMOVE_RECURSE "${WORK}")
