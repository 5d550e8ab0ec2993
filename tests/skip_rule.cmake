# hello_factorial_skips_fail(CI_VALUE RESULT): whether a test that skips fails instead, given the
# value of the variable CI: it does when CI is set to anything but "false".
function(hello_factorial_skips_fail ci result)
    if(ci STREQUAL "" OR ci STREQUAL "false")
        set(${result} OFF PARENT_SCOPE)
    else()
        set(${result} ON PARENT_SCOPE)
    endif()
endfunction()
