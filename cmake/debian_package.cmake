# hello_factorial_debian_package(TOOL VAR): sets VAR to the Debian package of TOOL that
# packaging/tools.txt names; stops where it names none.
function(hello_factorial_debian_package tool var)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/tools.txt" lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ]+) +([^ ]+)$" AND CMAKE_MATCH_1 STREQUAL tool)
            set(${var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "packaging/tools.txt names no Debian package for ${tool}")
endfunction()
