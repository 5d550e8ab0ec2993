# Fails unless every test of the build in BUILD_DIR has a time limit of at most 300 s: a hang must
# not hold a run for CTest's default of 1500 s.
# Usage: cmake -DCTEST=ctest -DBUILD_DIR=dir -DCONFIG=config -P time_limits.cmake
cmake_minimum_required(VERSION 3.20)

# The listing runs no test, so CTestCustom.cmake must leave the skip log of this run alone.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env HELLO_FACTORIAL_LISTING_TESTS=1
        "${CTEST}" --show-only=json-v1 -C "${CONFIG}"
    WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed (${rc})")
endif()

string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "no tests listed")
endif()
math(EXPR last "${count} - 1")
set(unlimited)
foreach(test RANGE ${last})
    string(JSON name GET "${listing}" tests ${test} name)
    set(limit 0)
    string(JSON properties ERROR_VARIABLE no_properties LENGTH "${listing}" tests ${test} properties)
    if(NOT no_properties)
        math(EXPR last_property "${properties} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${listing}" tests ${test} properties ${property} name)
            if(property_name STREQUAL "TIMEOUT")
                string(JSON limit GET "${listing}" tests ${test} properties ${property} value)
            endif()
        endforeach()
    endif()
    if(limit LESS_EQUAL 0 OR limit GREATER 300)
        list(APPEND unlimited "${name} (TIMEOUT ${limit})")
    endif()
endforeach()
if(unlimited)
    list(JOIN unlimited "\n  " unlimited)
    message(FATAL_ERROR "tests without a time limit of at most 300 s:\n  ${unlimited}")
endif()
message(STATUS "all ${count} tests have a time limit of at most 300 s")
