# packaging/tests/releases_test.cmake: the metainfo's releases made from NEWS keep every release and
# every note whole, with the characters that XML and CMake's lists would take for their own; a NEWS
# line of any other form stops the configure, named.
#
#   cmake -DWORK=<scratch folder> -P releases_test.cmake
cmake_minimum_required(VERSION 3.22)
if(NEWS)
  # One conversion, in a process of its own, so that a stop can be seen from outside.
  include(${CMAKE_CURRENT_LIST_DIR}/../releases.cmake)
  tesselka_releases_from_news(${NEWS} releases)
  message(NOTICE "${releases}")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
# Converts the NEWS text given; sets `result` and `output` in the caller.
function(convert text)
  file(WRITE "${WORK}/NEWS" "${text}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DNEWS=${WORK}/NEWS -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(head "Version 1.0.0\n~~~~~~~~~~~~~\nReleased: 2026-12-22\n\nNotes:\n")
convert("Version 2.0.0
~~~~~~~~~~~~~
Released: 2027-03-04

Notes:
 * Semicolons; [brackets] & <angles>,
   on two lines.
 * A second note.

${head} * The first.
")
set(wanted "  <releases>
    <release version=\"2.0.0\" date=\"2027-03-04\">
      <description>
        <p>Semicolons; [brackets] &amp; &lt;angles&gt;, on two lines.</p>
        <p>A second note.</p>
      </description>
    </release>
    <release version=\"1.0.0\" date=\"2026-12-22\">
      <description>
        <p>The first.</p>
      </description>
    </release>
  </releases>
")
if(NOT result EQUAL 0 OR NOT output STREQUAL wanted)
  message(FATAL_ERROR "the releases are not as NEWS tells them:\n${output}\nwanted:\n${wanted}")
endif()

# Lines of other forms, a release without a day or without notes, and no release at all.
foreach(case
    "${head} * A note.\n\nFeatures:\n * A feature.\n|NEWS:8: not a line of AppStream's NEWS form: Features:"
    "${head}A paragraph of its own.\n|NEWS:6: not a line of AppStream's NEWS form: A paragraph"
    "Version 1.0.0\n~~~~~~~~~~~~~\n\nNotes:\n * A note.\n|NEWS:4: not a line of AppStream's NEWS form: Notes:"
    "${head}\n|version 1.0.0 has no Released: date or no notes"
    "\n|names no release")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 text)
  list(GET case 1 says)
  convert("${text}")
  # CMake folds a message's lines as it prints them.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(FIND "${output}" "${says}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "NEWS '${text}' was not refused with '${says}':\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
