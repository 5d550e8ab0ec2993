# Fails unless the program's own objects were compiled with the release's hardening: OPTIONS, the
# compile options of the target that OBJECTS belong to (joined by "|"), hold the strong stack
# protector, stack clash protection, control-flow protection and, in an optimised build,
# _FORTIFY_SOURCE; and each object carries the control-flow protection marking that
# -fcf-protection gives it (IBT and SHSTK in its GNU property note).
# Usage: cmake -DREADELF=readelf -DOPTIONS=... -DOBJECTS=a.o|b.o -DOPTIMISED=ON|OFF -P hardening.cmake
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" options "${OPTIONS}")
set(wanted -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(OPTIMISED)
    list(APPEND wanted -D_FORTIFY_SOURCE=2)
endif()
foreach(option IN LISTS wanted)
    if(NOT option IN_LIST options)
        message(FATAL_ERROR "the program's objects are not compiled with ${option}; their options: ${OPTIONS}")
    endif()
endforeach()

string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
    execute_process(COMMAND "${READELF}" -nW "${object}" OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${READELF} cannot read ${object}")
    endif()
    if(NOT notes MATCHES "x86 feature: IBT, SHSTK")
        message(FATAL_ERROR "${object} has no control-flow protection marking:\n${notes}")
    endif()
endforeach()
message(STATUS "the program's objects: ${wanted}")
