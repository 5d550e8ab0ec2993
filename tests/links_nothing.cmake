# Fails unless LIBRARY defines factorial and needs no symbol from anywhere else.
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
