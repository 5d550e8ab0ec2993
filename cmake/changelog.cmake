# Checks that CHANGELOG's newest entry is for PROJECT_VERSION; sets the release's epoch and date from it.
# Usage: include() it with changelog set, or cmake -Dchangelog=FILE -DPROJECT_VERSION=V -P changelog.cmake
file(READ "${changelog}" text)
string(REGEX MATCH "^[^\n]*" head "${text}")
string(REGEX MATCH "^hello-factorial \\(([^)]*)\\) " _ "${head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "the newest entry of ${changelog} is '${head}', not one for ${PROJECT_VERSION}: "
        "set project(VERSION) in CMakeLists.txt, or add a CHANGELOG entry for ${PROJECT_VERSION}")
endif()
string(REGEX MATCH "\n( -- [^\n]*)" _ "${text}")
set(trailer "${CMAKE_MATCH_1}")
if(NOT trailer MATCHES ">  ([^ ].*)$")
    message(FATAL_ERROR "the trailer line of the newest entry of ${changelog}, '${trailer}', lacks "
        "two spaces before its date: Debian's format wants ' -- NAME <EMAIL>', two spaces, then the date")
endif()
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" "+%s %F"
    OUTPUT_VARIABLE release OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT release MATCHES "^([0-9]+) ([0-9-]+)$")
    message(FATAL_ERROR "the trailer line of the newest entry of ${changelog}, '${trailer}', has no "
        "date that date(1) reads: Debian's format wants one as `date -R` prints it")
endif()
set(HELLO_FACTORIAL_RELEASE_EPOCH ${CMAKE_MATCH_1})
set(HELLO_FACTORIAL_RELEASE_DATE ${CMAKE_MATCH_2})
