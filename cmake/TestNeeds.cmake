# cmake/TestNeeds.cmake: every test says what it needs beyond the build itself, and carries it as
# labels named needs-<need>, so that one label filter leaves out everything a machine lacks:
#
#     ctest -LE needs-     every test that needs nothing but the build and its Build-Depends
#
# A test declares its needs where it is defined, through one of these functions:
#
#   tesselka_test_needs(TEST... [NEEDS need...])
#       for tests made with add_test (with no NEEDS: the test needs nothing);
#   tesselka_discover_gtests(TARGET)
#       gtest_discover_tests for a GoogleTest program, whose cases need nothing.
#
# The needs also reach each test as TESSELKA_TEST_NEEDS (a comma-separated list), and the tools
# that start what a need stands for refuse to start it for a test that did not declare it
# (tests/testkit.py for the servers and programs, packaging/tests/check-packaging.sh and
# cmake/check_format.cmake for their tools): a test whose labels lie fails at once. The check
# test_labels fails for a test that came through neither.
set(TESSELKA_TEST_NEEDS_KNOWN
  python           # python3 with python3-xlib: the end-to-end harness and tests/testkit.py
  display          # an X server of the test's own (Xvfb), driven and read with xdotool, x11-utils, ImageMagick
  window-manager   # openbox, metacity or xfwm4 on that X server
  bus              # a private D-Bus session bus (dbus-daemon), and AT-SPI's bus on it (at-spi2-core, python3-pyatspi)
  orca             # the Orca screen reader
  weston           # a headless Weston compositor, and Qt's Wayland platform (qt6-wayland)
  valgrind         # valgrind's memcheck
  wine             # wine64 and the Windows zip and installer that tools/windows.sh makes
  clang-format     # clang-format, for the layout of the sources
  packaging-tools  # desktop-file-utils, appstream, dpkg-dev, lintian, man-db, file and python3
)

# The labels (needs-<need>) and the TESSELKA_TEST_NEEDS value of the needs given.
function(_tesselka_needs caller labels_var declared_var)
  set(labels "")
  foreach(need ${ARGN})
    if(NOT need IN_LIST TESSELKA_TEST_NEEDS_KNOWN)
      list(JOIN TESSELKA_TEST_NEEDS_KNOWN ", " known)
      message(FATAL_ERROR "${caller}: '${need}' is no need cmake/TestNeeds.cmake knows (${known})")
    endif()
    list(APPEND labels needs-${need})
  endforeach()
  list(JOIN ARGN "," declared)
  set(${labels_var} "${labels}" PARENT_SCOPE)
  set(${declared_var} "TESSELKA_TEST_NEEDS=${declared}" PARENT_SCOPE)
endfunction()

function(tesselka_test_needs)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "NEEDS")
  if(NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tesselka_test_needs: no test named")
  endif()
  _tesselka_needs(tesselka_test_needs labels declared ${arg_NEEDS})
  foreach(test ${arg_UNPARSED_ARGUMENTS})
    set_property(TEST ${test} APPEND PROPERTY LABELS ${labels})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${declared}")
  endforeach()
endfunction()

# The cases of a GoogleTest program run in the build and start nothing: they need nothing.
function(tesselka_discover_gtests target)
  gtest_discover_tests(${target} PROPERTIES ENVIRONMENT "TESSELKA_TEST_NEEDS=")
endfunction()

# Call once, after every test is defined: the check that each test came through the functions above,
# with labels that match what it declares.
function(tesselka_add_test_labels_check)
  add_test(NAME test_labels
    COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_test_labels.cmake)
  set_tests_properties(test_labels PROPERTIES LABELS source)
  tesselka_test_needs(test_labels)
endfunction()
