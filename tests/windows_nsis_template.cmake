# tests/windows_nsis_template.cmake: windows/nsis/template.cmake on this CMake's own NSIS
# template keeps English, puts the installer's additions in the place of the other languages and
# replaces CPack's English lines; on a template from which one of those texts is gone, it stops
# with an error that names the text, instead of writing a script that would speak English.
#   cmake -DTEMPLATE=<CPack's NSIS.template.in> -DSCRIPT=<template.cmake> -DWORK=<folder> -P this
file(MAKE_DIRECTORY ${WORK})
set(additions ${WORK}/additions.nsh)
function(make template out result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEMPLATE_IN=${template} -DTEMPLATE_OUT=${out}
    -DADDITIONS=${additions} -P ${SCRIPT} RESULT_VARIABLE result ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

make(${TEMPLATE} ${WORK}/NSIS.template.in result output)
if(result)
  message(FATAL_ERROR "template.cmake refused this CMake's own template:\n${output}")
endif()
file(READ ${WORK}/NSIS.template.in made)
foreach(wanted "!insertmacro MUI_LANGUAGE \"English\"" "!include \"${additions}\"" "$(TesselkaRegistryEntry)"
    "$(TesselkaAlreadyInstalled)" "$(TesselkaUninstallFailed)" "Function .onInit\n  Call TesselkaLanguage\n"
    "Function un.onInit\n  Call un.TesselkaLanguage\n")
  string(FIND "${made}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the new template lacks: ${wanted}")
  endif()
endforeach()
foreach(gone "MUI_LANGUAGE \"SerbianLatin\"" "MUI_LANGUAGE \"German\"" "is already installed" "Uninstall failed."
    "Set install registry entry")
  string(FIND "${made}" "${gone}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the new template still has: ${gone}")
  endif()
endforeach()

# A template of another CMake, without the question before an older installation is removed.
file(READ ${TEMPLATE} original)
string(REPLACE "Do you want to uninstall the old version" "Uninstall the old version" changed "${original}")
file(WRITE ${WORK}/changed.template.in "${changed}")
make(${WORK}/changed.template.in ${WORK}/changed-out.template.in result output)
# CMake wraps an error's words to the width of the line, which depends on the folder's path.
string(REGEX REPLACE "[ \n]+" " " output_words "${output}")
if(NOT result OR NOT output_words MATCHES "does not hold this text once")
  message(FATAL_ERROR "template.cmake took a template without a text it replaces (${result}):\n${output}")
endif()
message(STATUS "template.cmake changes CPack's template and stops at one it does not know")
