# Run by CPack on each finished package. CPack gives the package's ar members the packager's umask
# and clock; binutils' deterministic mode rewrites them as root's, mode 0644, time 0, so the same
# sources give the same bytes wherever and by whomever they are packaged.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(work "${package}.members")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" t "${package}"
        OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot read ${package}")
    endif()
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" x "${package}" WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc)
    if(rc EQUAL 0)
        file(REMOVE "${package}")
        # In the order CPack wrote them: debian-binary must come first.
        execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" rcSD "${package}" ${members}
            WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc)
    endif()
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not rewrite ${package}")
    endif()
    file(REMOVE_RECURSE "${work}")
endforeach()
