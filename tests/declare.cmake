# How a test is declared, and what it may need beyond the build; tests/CMakeLists.txt and the
# fixtures of judges.declarations include it. A test whose need is missing is left out at configure.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/debian_package.cmake)

# CI is read once, here: set to anything but "false", it makes a missing need an error, since CI
# installs every tool.
if("$ENV{CI}" STREQUAL "" OR "$ENV{CI}" STREQUAL "false")
    set(hello_factorial_needs_are_required OFF)
else()
    set(hello_factorial_needs_are_required ON)
endif()
set(hello_factorial_needs)

# hello_factorial_left_out(WHAT LACK): one configure line saying that WHAT cannot run here, and why;
# under CI an error instead.
function(hello_factorial_left_out what lack)
    if(hello_factorial_needs_are_required)
        message(SEND_ERROR "hello-factorial: ${what} cannot run: ${lack}; under CI every test runs")
    else()
        message(STATUS "hello-factorial: left out ${what}: ${lack}")
    endif()
endfunction()

# hello_factorial_ability(NAME LACK [CONDITION...]): the need NAME, which the machine lacks for the
# reason LACK unless CONDITION holds. A macro, so that what it finds is set where it is called.
macro(hello_factorial_ability name lack)
    list(APPEND hello_factorial_needs ${name})
    if(${ARGN})
        unset(hello_factorial_lacks_${name})
    else()
        set(hello_factorial_lacks_${name} "${lack}")
    endif()
endmacro()

# hello_factorial_tool(PROGRAM...): the need PROGRAM, the program found on the PATH, where the tests
# run it from (HELLO_FACTORIAL_TOOL_PROGRAM).
macro(hello_factorial_tool)
    foreach(program IN ITEMS ${ARGN})
        list(APPEND hello_factorial_needs ${program})
        find_program(HELLO_FACTORIAL_TOOL_${program} ${program}
            NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)
        if(HELLO_FACTORIAL_TOOL_${program})
            unset(hello_factorial_missing_${program})
        else()
            set(hello_factorial_missing_${program} TRUE)
        endif()
    endforeach()
endmacro()

# hello_factorial_test(NAME NAME [WORK_DIR] [LABELS LABEL...] [NEEDS NEED...] [TIMEOUT SECONDS]
#                      COMMAND COMMAND [ARGUMENT...])
# hello_factorial_test(GTEST TARGET): each GoogleTest test of TARGET, as FOLDER.SUITE.TEST.
# A test is FOLDER.NAME, labelled FOLDER (the folder of tests/ declaring it) and work_dir where it
# makes a work directory in TMPDIR, which CI's tmpdir gate reads. TIMEOUT defaults to 60 s, many
# times what any test takes on a loaded machine. A test lacking a need is left out, naming them all.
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
        set_property(GLOBAL APPEND PROPERTY hello_factorial_declared "${folder}.* ${test_TIMEOUT}")
        return()
    endif()
    if(NOT DEFINED test_NAME OR NOT test_COMMAND)
        message(FATAL_ERROR "${usage}")
    endif()
    set(lacks)
    set(missing)
    foreach(need IN LISTS test_NEEDS)
        if(NOT need IN_LIST hello_factorial_needs)
            message(FATAL_ERROR "${usage}: no such need: ${need} (${hello_factorial_needs})")
        elseif(hello_factorial_missing_${need})
            list(APPEND missing ${need})
        elseif(DEFINED hello_factorial_lacks_${need})
            list(APPEND lacks "${hello_factorial_lacks_${need}}")
        endif()
    endforeach()
    if(missing)
        list(REMOVE_DUPLICATES missing)
        hello_factorial_not_installed(not_installed ${missing})
        list(APPEND lacks "${not_installed}")
    endif()
    if(lacks)
        list(JOIN lacks "; " lacks)
        hello_factorial_left_out(${folder}.${test_NAME} "${lacks}")
        return()
    endif()
    set(labels ${folder} ${test_LABELS})
    if(test_WORK_DIR)
        list(APPEND labels work_dir)
    endif()
    add_test(NAME ${folder}.${test_NAME} COMMAND ${test_COMMAND})
    set_property(GLOBAL APPEND PROPERTY hello_factorial_declared "${folder}.${test_NAME} ${test_TIMEOUT}")
    set_tests_properties(${folder}.${test_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${test_TIMEOUT})
endfunction()

# hello_factorial_write_declared(FILE): writes each test declared so far and its time limit to FILE,
# "NAME SECONDS" a line, for judges.declared.
function(hello_factorial_write_declared file)
    get_property(declared GLOBAL PROPERTY hello_factorial_declared)
    list(JOIN declared "\n" declared)
    file(WRITE ${file} "${declared}\n")
endfunction()
