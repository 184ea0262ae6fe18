# Tests of the Windows build as players get it: the zip's folder checked for what it must and must
# not hold, and the game played from it under Wine on a private Xvfb display with openbox, each
# test with a Windows installation of its own (a private WINEPREFIX). tools/windows.sh makes the
# zip and the installer first; the tests take them from the build folder.
if(NOT CMAKE_CROSSCOMPILING)
  message(WARNING "The tests of the Windows build run under Wine on a Linux machine that "
    "cross-compiles it; a native Windows build has none of them (play it by hand).")
  return()
endif()

find_program(TESSELKA_E2E_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
find_program(TESSELKA_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT TESSELKA_WINE64)
  message(WARNING "wine64 not found: the Windows tests will fail until it is installed "
    "(tools/setup.sh --windows installs it)")
  set(TESSELKA_WINE64 wine64)
endif()
find_program(TESSELKA_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)

# Tells where Windows itself keeps a window, frame and all; Wine's frame is not the window
# manager's. Linked statically, so that it runs from the build folder.
add_executable(window_rect ${CMAKE_CURRENT_SOURCE_DIR}/wine/window_rect.cpp)
target_link_options(window_rect PRIVATE -static)
set_target_properties(window_rect PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
# Tells what the visible windows of Windows programs show, control by control: the installer's
# pages and where their buttons are.
add_executable(window_texts ${CMAKE_CURRENT_SOURCE_DIR}/wine/window_texts.cpp)
target_link_options(window_texts PRIVATE -static)
set_target_properties(window_texts PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# A UI Automation client, as a Windows screen reader is one: it reads the game's tree and invokes
# its controls. Built as window_rect is.
add_executable(uia_tree ${CMAKE_CURRENT_SOURCE_DIR}/wine/uia_tree.cpp)
target_link_libraries(uia_tree PRIVATE ole32 oleaut32 shell32)
target_link_options(uia_tree PRIVATE -static)
set_target_properties(uia_tree PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

set(package "Tesselka-${PROJECT_VERSION}-win64")
set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/unpacked)
set(common_args
  --zip ${CMAKE_BINARY_DIR}/${package}.zip
  --installer ${CMAKE_BINARY_DIR}/${package}-setup.exe
  --exe ${unpacked}/${package}/tesselka.exe
  --source-dir ${PROJECT_SOURCE_DIR})

# The installer's script: CPack's NSIS template changed by windows/nsis/template.cmake, which
# stops at a template that no longer holds a text it replaces.
add_test(NAME windows_nsis_template
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in
    -DSCRIPT=${PROJECT_SOURCE_DIR}/windows/nsis/template.cmake -DWORK=${CMAKE_CURRENT_BINARY_DIR}/nsis-template
    -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_nsis_template.cmake)
set_tests_properties(windows_nsis_template PROPERTIES LABELS windows)
tesselka_test_needs(windows_nsis_template)

# The zip, unpacked once for the tests that play the game from its folder.
add_test(NAME windows_unpack
  COMMAND ${TESSELKA_E2E_PYTHON} -B ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_bundle.py unpack
    --into ${unpacked} ${common_args})
set_tests_properties(windows_unpack PROPERTIES FIXTURES_SETUP windows_folder LABELS windows)
tesselka_test_needs(windows_unpack NEEDS python)

add_test(NAME windows_bundle
  COMMAND ${TESSELKA_E2E_PYTHON} -B ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_bundle.py check
    --into ${unpacked} --objdump ${TESSELKA_OBJDUMP} ${common_args})
set_tests_properties(windows_bundle PROPERTIES FIXTURES_REQUIRED windows_folder LABELS windows)
tesselka_test_needs(windows_bundle NEEDS python)

set(wine_scenarios
  windows_window      # size, centring, no resizing from outside, the faces the texts are drawn in
  windows_play        # numbered tiles, a move, "Rešenje" and the dialog, the three sets
  windows_close       # "Izlaz ?": Yes left of No, No keeps the game, Yes ends it with code 0
  windows_chooser     # a pasted megabyte: the caret follows, keys stay quick, memory returns
  windows_drop        # a picture file dropped on the window plays; a letter under its name, a box
  windows_installer   # silent install, the Start-menu entry starts the game, the programs list, nothing left
  windows_installer_pages  # the pages clicked through in Serbian, the finish page starts the game
  windows_uia_tree    # the tree through UI Automation: the cells, the messages, the dialog, the focus, 192 dpi
  windows_uia_invoke  # "Nova Igra" and a cell invoked through UI Automation: a game and a move
)
foreach(scenario ${wine_scenarios})
  add_test(NAME wine_${scenario}
    COMMAND ${TESSELKA_E2E_PYTHON} -B ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${scenario}.py
      --wine ${TESSELKA_WINE64}
      --artifacts ${CMAKE_CURRENT_BINARY_DIR}/e2e-artifacts/${scenario}
      ${common_args})
  set_tests_properties(wine_${scenario} PROPERTIES
    TIMEOUT 300 LABELS windows FIXTURES_REQUIRED windows_folder
    ENVIRONMENT "TESSELKA_WINDOW_RECT=$<TARGET_FILE:window_rect>;TESSELKA_WINDOW_TEXTS=$<TARGET_FILE:window_texts>;TESSELKA_UIA_TREE=$<TARGET_FILE:uia_tree>")
  tesselka_test_needs(wine_${scenario} NEEDS python display window-manager wine)
endforeach()
# Each UI Automation test runs where Wine's client goes that far, and ends as skipped (exit code
# 77), saying why in its output, where it does not: Wine 8 (Debian 12) registers no CUIAutomation
# class, and Wine 10 (Debian 13) gives its client no control patterns, hence no Invoke.
set_tests_properties(wine_windows_uia_tree wine_windows_uia_invoke PROPERTIES SKIP_RETURN_CODE 77)
set_property(TEST wine_windows_uia_tree wine_windows_uia_invoke APPEND PROPERTY LABELS wine-uia)
