# windows/nsis/template.cmake: the installer's script template, made from the NSIS template of the
# CPack that builds it with as few changes as the installer needs, so that it keeps CPack's own
# steps as they are in that CMake version. Each change names the text it replaces and stops the
# build when CPack's template no longer holds that text.
#
#   cmake -DTEMPLATE_IN=<CPack's NSIS.template.in> -DTEMPLATE_OUT=<new NSIS.template.in>
#         -DADDITIONS=<tesselka.nsh> -P template.cmake
#
# bundle.cmake includes it with the same variables set; CPack then takes the new template from
# CPACK_MODULE_PATH in place of its own.
#
# The changes:
# - CPack's list of 60-odd languages becomes English and Serbian. NSIS's own Serbian Latin is
#   not the game's (ekavian) Serbian, and the other languages would show CPack's English lines
#   among their own: English speaks to everyone else. tesselka.nsh, included in their place
#   after English, loads the Serbian words of this folder.
# - The few English lines of CPack's own that a player can see (an entry in the install log, the
#   question before an older installation is removed, its failure) become language strings.
# - The installer and the uninstaller first check that a Serbian choice is really Serbian.

foreach(variable TEMPLATE_IN TEMPLATE_OUT ADDITIONS)
  if(NOT ${variable})
    message(FATAL_ERROR "template.cmake needs ${variable}")
  endif()
endforeach()
file(READ "${TEMPLATE_IN}" template)

# Replaces the one occurrence of `old` in the template with `new`.
function(tesselka_replace_once old new)
  string(FIND "${template}" "${old}" first)
  string(FIND "${template}" "${old}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${TEMPLATE_IN} does not hold this text once, as the installer needs:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" template "${template}")
  set(template "${template}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+" languages "${template}")
if(NOT languages MATCHES "^  !insertmacro MUI_LANGUAGE \"English\"")
  message(FATAL_ERROR "${TEMPLATE_IN} has no list of languages that begins with English")
endif()
tesselka_replace_once("${languages}" "\
  !insertmacro MUI_LANGUAGE \"English\" ;first language is the default language
  !include \"${ADDITIONS}\"
")

tesselka_replace_once([[DetailPrint "Set install registry entry: '$1' to '$0'"]]
  [[DetailPrint "$(TesselkaRegistryEntry)"]])
tesselka_replace_once([["@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\n$\nDo you want to uninstall the old version before installing the new one?"]]
  [["$(TesselkaAlreadyInstalled)"]])
tesselka_replace_once([[MessageBox MB_OK|MB_ICONSTOP "Uninstall failed."]]
  [[MessageBox MB_OK|MB_ICONSTOP "$(TesselkaUninstallFailed)"]])

tesselka_replace_once("\nFunction .onInit\n" "\nFunction .onInit\n  Call TesselkaLanguage\n")
tesselka_replace_once("\nFunction un.onInit\n" "\nFunction un.onInit\n  Call un.TesselkaLanguage\n")

file(WRITE "${TEMPLATE_OUT}" "${template}")
