# cmake/QtTests.cmake: Qt Test programs, run headless on Qt's offscreen platform, so that
# no display is needed (nor anything else: they declare no needs, cmake/TestNeeds.cmake). Each is built with the tests' shared support (tests/support), whose
# qt_test_main.h gives those that run in the game's own process set-up their one main().
#
#   tesselka_add_qt_test(NAME SOURCES file... LIBRARIES lib... [TIMEOUT s] [ENVIRONMENT VAR=value...])
#       builds the program NAME and runs it as the test NAME;
#   tesselka_add_qt_test(NAME PROGRAM target [TIMEOUT s] [ENVIRONMENT VAR=value...])
#       runs a program made by an earlier call once more, e.g. with other settings.
function(tesselka_add_qt_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT")
  if(arg_SOURCES)
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} test_support Qt6::Test)
    set(arg_PROGRAM ${name})
  endif()
  add_test(NAME ${name} COMMAND ${arg_PROGRAM})
  set(environment QT_QPA_PLATFORM=offscreen ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  # On the offscreen platform they need nothing but the build.
  tesselka_test_needs(${name})
endfunction()
