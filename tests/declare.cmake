# How a test is declared, and what it may need beyond the build. Included by tests/CMakeLists.txt,
# and by the fixture projects of judges.declared.
#
#   hello_factorial_tool(PROGRAM PACKAGE)
#       the need PROGRAM: the program found on the PATH, from the Debian package PACKAGE.
#   hello_factorial_ability(NAME LACK [CONDITION...])
#       the need NAME, which the machine lacks, for the reason LACK, unless CONDITION holds.
#   hello_factorial_test(NAME NAME [WORK_DIR] [LABELS LABEL...] [NEEDS NEED...] [TIMEOUT SECONDS]
#                        COMMAND COMMAND [ARGUMENT...])
#   hello_factorial_test(GTEST TARGET)
#       A test is named FOLDER.NAME after the folder of tests/ that declares it, and labelled
#       FOLDER, so that `ctest -R '^cli\.'` and `ctest -L cli` both run the cli folder. WORK_DIR,
#       for a test that makes a work directory in TMPDIR, adds the label work_dir, which CI's
#       tmpdir gate reads. GTEST declares each GoogleTest test of TARGET as FOLDER.SUITE.TEST.
#       TIMEOUT defaults to 60 s, many times what any such test takes on a loaded machine.
#   hello_factorial_left_out(WHAT LACK)
#       a test that cannot run here: one configure line saying so; under CI an error instead.
#   hello_factorial_write_declared(FILE)
#       writes the name of every test declared so far to FILE, one a line, for judges.declared.
#
# A test whose need is missing is left out (hello_factorial_left_out), so no test skips at run time.
# CI is read once, here: set to anything but "false", it makes a missing need an error, since CI
# installs every tool.
if("$ENV{CI}" STREQUAL "" OR "$ENV{CI}" STREQUAL "false")
    set(hello_factorial_needs_are_required OFF)
else()
    set(hello_factorial_needs_are_required ON)
endif()
set(hello_factorial_needs)

function(hello_factorial_left_out what lack)
    if(hello_factorial_needs_are_required)
        message(SEND_ERROR "hello-factorial: ${what} cannot run: ${lack}; under CI every test runs")
    else()
        message(STATUS "hello-factorial: left out ${what}: ${lack}")
    endif()
endfunction()

# Macros, so that what they find is set where they are called.
macro(hello_factorial_ability name lack)
    list(APPEND hello_factorial_needs ${name})
    if(${ARGN})
        unset(hello_factorial_lacks_${name})
    else()
        set(hello_factorial_lacks_${name} "${lack}")
    endif()
endmacro()

macro(hello_factorial_tool program package)
    # On the PATH alone, where the tests run it from.
    find_program(HELLO_FACTORIAL_TOOL_${program} ${program}
        NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)
    hello_factorial_ability(${program} "${program} is not installed (Debian package ${package})"
        HELLO_FACTORIAL_TOOL_${program})
endmacro()

function(hello_factorial_test)
    cmake_parse_arguments(PARSE_ARGV 0 test "WORK_DIR" "NAME;GTEST;TIMEOUT" "LABELS;NEEDS;COMMAND")
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(usage "hello_factorial_test(${ARGV}): takes NAME and COMMAND, or GTEST alone")
    if(test_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${usage}")
    endif()
    if(NOT DEFINED test_TIMEOUT)
        set(test_TIMEOUT 60)
    endif()
    if(DEFINED test_GTEST)
        if(DEFINED test_NAME OR test_COMMAND OR test_LABELS OR test_WORK_DIR OR test_NEEDS)
            message(FATAL_ERROR "${usage}")
        endif()
        gtest_discover_tests(${test_GTEST} TEST_PREFIX ${folder}.
            PROPERTIES LABELS ${folder} TIMEOUT ${test_TIMEOUT})
        set_property(GLOBAL APPEND PROPERTY hello_factorial_declared "${folder}.*")
        return()
    endif()
    if(NOT DEFINED test_NAME OR NOT test_COMMAND)
        message(FATAL_ERROR "${usage}")
    endif()
    foreach(need IN LISTS test_NEEDS)
        if(NOT need IN_LIST hello_factorial_needs)
            message(FATAL_ERROR "${usage}: no such need: ${need} (${hello_factorial_needs})")
        endif()
        if(DEFINED hello_factorial_lacks_${need})
            hello_factorial_left_out(${folder}.${test_NAME} "${hello_factorial_lacks_${need}}")
            return()
        endif()
    endforeach()
    set(labels ${folder} ${test_LABELS})
    if(test_WORK_DIR)
        list(APPEND labels work_dir)
    endif()
    add_test(NAME ${folder}.${test_NAME} COMMAND ${test_COMMAND})
    set_property(GLOBAL APPEND PROPERTY hello_factorial_declared ${folder}.${test_NAME})
    set_tests_properties(${folder}.${test_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${test_TIMEOUT})
endfunction()

function(hello_factorial_write_declared file)
    get_property(declared GLOBAL PROPERTY hello_factorial_declared)
    list(JOIN declared "\n" declared)
    file(WRITE ${file} "${declared}\n")
endfunction()
