# cmake/tests/configure_options_test.cmake: the configure's own guards, on fresh configures of the
# project (no tests, nothing built): without libxcb's development files it stops and says what to
# do, unless TESSELKA_X11=OFF asks for a build without the X11 work; an application's id that is
# not reverse-DNS is refused; a valid one reaches the program's compile line.
#
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -DGENERATOR=<generator> -DX11=<ON|OFF> -P configure_options_test.cmake
#
# X11 is the build's own TESSELKA_X11: a build made without libxcb on purpose is tested without it.
cmake_minimum_required(VERSION 3.22)

# Configures the project afresh with the options given; sets `result` and `output` in the caller.
function(configure)
  file(REMOVE_RECURSE "${WORK}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
      -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result ${result} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_refused what)
  if(result EQUAL 0)
    message(FATAL_ERROR "${what}: the configure went on")
  endif()
  foreach(text ${ARGN})
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the configure's message does not say \"${text}\":\n${output}")
    endif()
  endforeach()
endfunction()

# The compile line of the file ending in NAME, from the configure's compile_commands.json.
function(compile_line name variable)
  file(READ "${WORK}/compile_commands.json" commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${commands}" ${index} file)
    if(file MATCHES "/${name}$")
      string(JSON line GET "${commands}" ${index} command)
      set(${variable} "${line}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no compile line for ${name}")
endfunction()

# No libxcb: a clear stop, which names the package and the way out.
configure(-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON)
expect_refused("without libxcb" "libxcb1-dev" "-DTESSELKA_X11=OFF")

# No libxcb, and the X11 work turned off on purpose: the build goes on, without it.
configure(-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DTESSELKA_X11=OFF)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "TESSELKA_X11=OFF without libxcb: the configure stopped:\n${output}")
endif()
compile_line(platform/x11.cpp line)
if(line MATCHES "TESSELKA_HAVE_XCB")
  message(FATAL_ERROR "TESSELKA_X11=OFF still compiles the X11 work: ${line}")
endif()

# Application ids that are not reverse-DNS names of three parts or more, or that would reach
# outside the folders they name.
foreach(id tesselka org.tesselka "org.example.tes selka" org.example/../tesselka org.9example.tesselka
    .org.example.tesselka org.example.tesselka.)
  configure("-DTESSELKA_APP_ID=${id}")
  expect_refused("TESSELKA_APP_ID=${id}" "is not a reverse-DNS id")
endforeach()

# A valid id of another name-space: the program names its menu entry by that id; with libxcb
# there, the X11 work is in.
configure(-DTESSELKA_APP_ID=io.example_test.Other-Name -DTESSELKA_X11=${X11})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a valid id was refused:\n${output}")
endif()
compile_line(platform/x11.cpp line)
if(X11 AND NOT line MATCHES "-DTESSELKA_HAVE_XCB")
  message(FATAL_ERROR "with libxcb there, the X11 work is not compiled: ${line}")
endif()
compile_line(app/startup.cpp line)
if(NOT line MATCHES "TESSELKA_APP_ID=.*io\\.example_test\\.Other-Name")
  message(FATAL_ERROR "the program is not given the id: ${line}")
endif()
file(REMOVE_RECURSE "${WORK}")
