# cmake/SourceChecks.cmake: checks of the sources and the build files themselves. The build stops
# when a library includes a layer above its own; CTest checks the layout of every C++ file, that
# the layer check catches what it should, and the configure's own guards.

add_custom_target(layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that each library includes only the layers below it"
  VERBATIM)
# Call once every library exists: each waits for the check, so that a fault stops the build
# before anything is compiled.
function(tesselka_check_layers_before)
  foreach(library ${ARGN})
    add_dependencies(${library} layer_check)
  endforeach()
endfunction()

if(TESSELKA_UNIT_TESTS)
  find_program(TESSELKA_CLANG_FORMAT clang-format)
  add_test(NAME source_format
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DCLANG_FORMAT=${TESSELKA_CLANG_FORMAT}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake)
  add_test(NAME source_layer_check
    COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layer-check-fixture
      -DCHECK=${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
      -P ${PROJECT_SOURCE_DIR}/cmake/tests/check_layers_test.cmake)
  add_test(NAME source_configure_options
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/configure-options
      -DGENERATOR=${CMAKE_GENERATOR} -DX11=${TESSELKA_X11} -P ${PROJECT_SOURCE_DIR}/cmake/tests/configure_options_test.cmake)
  set_tests_properties(source_format source_layer_check source_configure_options PROPERTIES LABELS source)
  tesselka_test_needs(source_format NEEDS clang-format)
  tesselka_test_needs(source_layer_check source_configure_options)
endif()
