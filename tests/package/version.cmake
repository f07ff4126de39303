# Checks that the newest release in CHANGELOG.md and in the AppStream metainfo is VERSION, and
# that both give it the same date.
#   cmake -DVERSION=1.0.0 -DCHANGELOG=CHANGELOG.md -DMETAINFO=...metainfo.xml -P version.cmake

set(problems)

file(STRINGS ${CHANGELOG} heading REGEX "^## " LIMIT_COUNT 1)
if(heading MATCHES "^## ([^ ]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  set(changelog_version ${CMAKE_MATCH_1})
  set(changelog_date ${CMAKE_MATCH_2})
  if(NOT changelog_version STREQUAL VERSION)
    list(APPEND problems "CHANGELOG.md: the newest release is ${changelog_version}")
  endif()
else()
  list(APPEND problems "CHANGELOG.md: no heading \"## <version> (<yyyy-mm-dd>)\"")
endif()

# AppStream lists releases newest first.
file(READ ${METAINFO} xml)
if(xml MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
  set(metainfo_version ${CMAKE_MATCH_1})
  set(metainfo_date ${CMAKE_MATCH_2})
  if(NOT metainfo_version STREQUAL VERSION)
    list(APPEND problems "metainfo: the newest release is ${metainfo_version}")
  endif()
  if(DEFINED changelog_date AND NOT metainfo_date STREQUAL changelog_date)
    list(APPEND problems
         "metainfo dates the release ${metainfo_date}, CHANGELOG.md ${changelog_date}")
  endif()
else()
  list(APPEND problems "metainfo: no <release version=... date=...>")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "the project's version is ${VERSION}, but\n  ${text}")
endif()
message(STATUS "version ${VERSION} in CHANGELOG.md and the metainfo")
