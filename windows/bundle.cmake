# windows/bundle.cmake: the Windows folder that runs on a machine with nothing installed, and the
# two ways it reaches players: a zip of the folder and an installer (CPack's ZIP and NSIS64).
# packaging/CMakeLists.txt includes this on Windows, before it includes CPack.

# Beside tesselka.exe: the Qt libraries it links, the platform plugin that opens its windows, the
# style plugin that draws the exit question as Windows draws message boxes, the image plugins that
# read a player's JPEG and GIF pictures dropped on the window (PNG and BMP are built into Qt), and
# the compiler's run-time libraries, which MinGW programs and Qt's libraries link as DLLs.

# The CMake package of each plugin, which a shared Qt loads by itself up to 6.7 and from 6.8 only
# when asked (QT_SKIP_AUTO_PLUGIN_INCLUSION).
function(tesselka_find_qt_plugin module plugin)
  if(NOT TARGET Qt6::${plugin})
    find_package(Qt6${plugin} ${ARGN} CONFIG PATHS ${Qt6${module}_DIR} NO_DEFAULT_PATH)
  endif()
endfunction()
foreach(plugin QWindowsIntegrationPlugin QJpegPlugin QGifPlugin)
  tesselka_find_qt_plugin(Gui ${plugin} REQUIRED)
endforeach()
# Windows' own look: the windowsvista style, in a plugin of its own up to Qt 6.6 and from 6.7 in
# the one that holds the windows11 style too.
set(TESSELKA_STYLE_PLUGIN "")
foreach(plugin QModernWindowsStylePlugin QWindowsVistaStylePlugin)
  tesselka_find_qt_plugin(Widgets ${plugin} QUIET)
  if(TARGET Qt6::${plugin} AND NOT TESSELKA_STYLE_PLUGIN)
    set(TESSELKA_STYLE_PLUGIN Qt6::${plugin})
  endif()
endforeach()

install(FILES
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
  DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
  DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> $<TARGET_FILE:Qt6::QGifPlugin>
  DESTINATION ${CMAKE_INSTALL_BINDIR}/imageformats)
if(TESSELKA_STYLE_PLUGIN)
  install(FILES $<TARGET_FILE:${TESSELKA_STYLE_PLUGIN}> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
endif()

if(MINGW)
  # The compiler knows where its own run-time libraries lie.
  foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
      # The threads library sits in the target's library folder, which the compiler
      # does not search by that name.
      find_file(runtime_path_${runtime} ${runtime} PATHS ${CMAKE_FIND_ROOT_PATH} PATH_SUFFIXES lib bin
        NO_DEFAULT_PATH)
      set(runtime_path "${runtime_path_${runtime}}")
    endif()
    if(NOT EXISTS "${runtime_path}")
      message(FATAL_ERROR "The MinGW run-time library ${runtime} was not found")
    endif()
    install(FILES ${runtime_path} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  # Qt's libraries and the run-time libraries come with their symbol tables, which a player
  # never needs: strip the copies installed (cpack strips only what the project builds).
  set(stripped Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll
    imageformats/qjpeg.dll imageformats/qgif.dll
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  if(TESSELKA_STYLE_PLUGIN)
    list(APPEND stripped styles/$<TARGET_FILE_NAME:${TESSELKA_STYLE_PLUGIN}>)
  endif()
  install(CODE "
    foreach(name ${stripped})
      set(dll \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${name}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"could not strip \${dll}\")
      endif()
    endforeach()")
else()
  # Visual C++: its run-time DLLs beside the exe, where Microsoft allows programs to ship them.
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)
endif()

# What a player is owed: the licence and where the pictures came from, as Windows opens them.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/artwork/CREDITS.md ${CMAKE_CURRENT_BINARY_DIR}/CREDITS.txt
  NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/CREDITS.txt
  DESTINATION ${CMAKE_INSTALL_BINDIR})

# Both files are named Tesselka-<version>-win64; the zip holds one folder of that name, and
# the installer puts its contents into Program Files\Tesselka.
unset(CPACK_PACKAGING_INSTALL_PREFIX)
set(CPACK_GENERATOR ZIP NSIS64)
set(CPACK_PACKAGE_FILE_NAME "Tesselka-${PROJECT_VERSION}-win64")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tesselka")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tesselka")
set(CPACK_NSIS_PACKAGE_NAME "Tesselka")
set(CPACK_NSIS_DISPLAY_NAME "Tesselka")
set(CPACK_NSIS_INSTALLED_ICON_NAME "tesselka.exe")
set(CPACK_NSIS_UNINSTALL_NAME "Uninstall")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/artwork/icon/tesselka.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/artwork/icon/tesselka.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
# The installer is a 64-bit program itself, as the game is: it installs into the 64-bit
# Program Files and writes its entry into the 64-bit view of the registry. The finish page's
# box starts the game where it was installed: the install folder itself, not the bin\ that
# CPack's own run box and Start-menu entries assume. (CPack reads its values once more as CMake
# strings, hence four backslashes for one.)
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n!define MUI_FINISHPAGE_RUN $INSTDIR\\\\tesselka.exe")
# One Start-menu entry, "Tesselka", that starts tesselka.exe and shows its icon; the uninstaller
# removes it from the folder the player chose, which it does not for CPACK_PACKAGE_EXECUTABLES.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "!insertmacro TesselkaCreateShortcut")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "!insertmacro TesselkaDeleteShortcut")
# The programs list's values that CPack does not write.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call TesselkaProgramsEntry")

# CPack's script with the few changes of windows/nsis/template.cmake: English, and Serbian in the
# game's own words, and what the installer adds in windows/nsis/tesselka.nsh.in.
set(TESSELKA_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(TESSELKA_COPYRIGHT "${CPACK_PACKAGE_VENDOR}, MIT licence")
set(nsis_dir ${CMAKE_BINARY_DIR}/nsis)
set(TESSELKA_NSIS_LANGUAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/nsis)
configure_file(${CMAKE_CURRENT_LIST_DIR}/nsis/tesselka.nsh.in ${nsis_dir}/tesselka.nsh @ONLY)
set(TEMPLATE_IN ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
set(TEMPLATE_OUT ${nsis_dir}/NSIS.template.in)
set(ADDITIONS ${nsis_dir}/tesselka.nsh)
include(${CMAKE_CURRENT_LIST_DIR}/nsis/template.cmake)
set(CPACK_MODULE_PATH ${nsis_dir} ${CMAKE_MODULE_PATH})
# The installer's own name says what it is: Tesselka-<version>-win64-setup.exe.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-per-generator.cmake.in
  ${CMAKE_BINARY_DIR}/cpack-per-generator.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack-per-generator.cmake)
