# Fails unless LIBRARY defines factorial and is pure arithmetic: it needs no symbol from anywhere
# else and holds no system-call instruction.
# Usage: cmake -DNM=nm -DOBJDUMP=objdump -DLIBRARY=libfactorial.a -P links_nothing.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${NM} --defined-only ${LIBRARY} OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT defined MATCHES "T _Z9factoriali")
    message(FATAL_ERROR "${LIBRARY} does not define factorial(int):\n${defined}")
endif()

execute_process(COMMAND ${NM} --undefined-only ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
# Drop archive member headers and blank lines, and the hooks a sanitizer build adds by itself.
string(REGEX REPLACE "[^\n]*:\n" "" undefined "${undefined}")
string(REGEX REPLACE "[ \t]*U _*(asan|ubsan|sanitizer)_[^\n]*" "" undefined "${undefined}")
string(STRIP "${undefined}" undefined)
if(NOT undefined STREQUAL "")
    message(FATAL_ERROR "factorial must link nothing, but needs:\n${undefined}")
endif()

# Inline assembly needs no symbol to reach the kernel.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE code RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT code MATCHES "<_Z9factoriali>:")
    message(FATAL_ERROR "${OBJDUMP} cannot disassemble factorial in ${LIBRARY}")
endif()
if(code MATCHES "[ \t](syscall|sysenter|int[ \t]+\\$?0x80)[ \t\n]")
    message(FATAL_ERROR "factorial makes a system call:\n${CMAKE_MATCH_0}")
endif()

message(STATUS "${LIBRARY}: factorial links nothing and makes no system call")
