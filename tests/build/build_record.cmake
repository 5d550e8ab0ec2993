# Fails unless the build record holds each of its keys (CMakeLists.txt lists them) once, in the form
# its readers expect, and no other line.
# Usage: cmake -DRECORD=build-record.txt -P build_record.cmake
cmake_minimum_required(VERSION 3.20)

set(keys linkage cxx_compiler)
set(linkage_form "^(static-pie|dynamic)$")
set(cxx_compiler_form "^/.+$")

file(STRINGS "${RECORD}" lines)
# Each key found, in as many lines as there are keys: each once.
foreach(key IN LISTS keys)
    set(value)
    foreach(line IN LISTS lines)
        if(line MATCHES "^${key}=(.*)$")
            set(value "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    # No value holds a semicolon, which CMake, reading the record, would take for a list.
    if(NOT value MATCHES "${${key}_form}" OR value MATCHES ";")
        message(FATAL_ERROR "${RECORD}: ${key}=${value} is not of the form ${${key}_form}")
    endif()
endforeach()
list(LENGTH lines count)
list(LENGTH keys wanted)
if(NOT count EQUAL wanted)
    message(FATAL_ERROR "${RECORD} has ${count} lines, not ${wanted}:\n${lines}")
endif()
message(STATUS "${RECORD}: ${lines}")
