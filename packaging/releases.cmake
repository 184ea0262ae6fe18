# packaging/releases.cmake: the AppStream <releases> of the metainfo, made from the project's NEWS.
#
#   tesselka_releases_from_news(NEWS-FILE VARIABLE)
#
# NEWS is written in AppStream's own text form, newest release first, which appstreamcli
# news-to-metainfo reads as well (the packaging checks compare the two):
#
#   Version 1.0.0
#   ~~~~~~~~~~~~~
#   Released: 2026-12-22
#
#   Notes:
#    * A paragraph of the release's description, its further lines indented
#      by three spaces.
#
# Each note becomes a paragraph of the release's description. The configure stops at a line of
# any other form, naming it.
function(tesselka_releases_from_news news variable)
  file(READ ${news} text)
  # A semicolon and square brackets would upset CMake's lists: they travel as control characters
  # until the end.
  string(ASCII 1 semicolon)
  string(ASCII 2 opening)
  string(ASCII 3 closing)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${opening}" text "${text}")
  string(REPLACE "]" "${closing}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(releases "")
  set(version "")
  set(note "")
  set(number 0)
  # The end of a note, and of a release with its notes.
  macro(_tesselka_news_note_done)
    if(note)
      string(REPLACE "&" "&amp;" note "${note}")
      string(REPLACE "<" "&lt;" note "${note}")
      string(REPLACE ">" "&gt;" note "${note}")
      string(APPEND releases "        <p>${note}</p>\n")
      set(note "")
      set(notes TRUE)
    endif()
  endmacro()
  macro(_tesselka_news_release_done)
    _tesselka_news_note_done()
    if(version)
      if(NOT date OR NOT notes)
        message(FATAL_ERROR "${news}: version ${version} has no Released: date or no notes")
      endif()
      string(APPEND releases "      </description>\n    </release>\n")
    endif()
  endmacro()

  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^Version ([0-9][0-9A-Za-z.+~-]*)$")
      _tesselka_news_release_done()
      set(version ${CMAKE_MATCH_1})
      set(date "")
      set(notes FALSE)
      set(section "")
    elseif(version AND line MATCHES "^~+$")
    elseif(version AND line MATCHES "^Released: ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      set(date ${CMAKE_MATCH_1})
      string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n      <description>\n")
    elseif(date AND line STREQUAL "Notes:")
      set(section notes)
    elseif(section AND line MATCHES "^ \\* (.+)$")
      _tesselka_news_note_done()
      set(note "${CMAKE_MATCH_1}")
    elseif(note AND line MATCHES "^   +([^ ].*)$")
      string(APPEND note " ${CMAKE_MATCH_1}")
    elseif(line STREQUAL "")
      _tesselka_news_note_done()
    else()
      message(FATAL_ERROR "${news}:${number}: not a line of AppStream's NEWS form: ${line}")
    endif()
  endforeach()
  _tesselka_news_release_done()
  if(NOT releases)
    message(FATAL_ERROR "${news} names no release")
  endif()
  set(releases "  <releases>\n${releases}  </releases>")
  string(REPLACE "${semicolon}" ";" releases "${releases}")
  string(REPLACE "${opening}" "[" releases "${releases}")
  string(REPLACE "${closing}" "]" releases "${releases}")
  set(${variable} "${releases}" PARENT_SCOPE)
endfunction()
