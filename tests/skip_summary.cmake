# Prints why each skipped test skipped, from the log that run_test.sh writes in the build directory.
if(EXISTS skipped_tests.log)
    file(STRINGS skipped_tests.log reasons)
    if(reasons)
        list(JOIN reasons "\n    " reasons)
        message("Skipped, and why:\n    ${reasons}")
    endif()
endif()
