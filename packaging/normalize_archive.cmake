# Run by CPack on each finished package, so that the same sources give the same bytes wherever, by
# whomever and under whatever umask they are packaged.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(work "${package}.contents")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    if(package MATCHES "\\.deb$")
        # CPack gives the ar members the packager's umask and clock; binutils' deterministic mode
        # rewrites them as root's, mode 0644, time 0. debian-binary must stay first.
        execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" t "${package}"
            OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
        string(REPLACE "\n" ";" members "${members}")
        if(rc EQUAL 0)
            execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" x "${package}" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE rc)
        endif()
        if(rc EQUAL 0)
            file(REMOVE "${package}")
            execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_AR}" rcSD "${package}" ${members}
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc)
        endif()
    elseif(package MATCHES "\\.tar\\.gz$")
        # CPack lists a tree in the order the file system gives and keeps the staged modes. GNU tar
        # rewrites it sorted by name, owned by root, 0644 or 0755, and at SOURCE_DATE_EPOCH, which
        # cpack_options.cmake always sets.
        set(tar_options --sort=name --owner=0 --group=0 --numeric-owner --mode=u+rw,go-w,a+rX --format=gnu
            "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
        execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_TAR}" --warning=no-timestamp -xzf "${package}" -C "${work}"
            RESULT_VARIABLE rc)
        file(GLOB top RELATIVE "${work}" "${work}/*")
        if(rc EQUAL 0)
            execute_process(
                COMMAND "${CPACK_HELLO_FACTORIAL_TAR}" -cf - ${tar_options} -C "${work}" ${top}
                COMMAND gzip -9n
                OUTPUT_FILE "${package}.new" RESULTS_VARIABLE rc)
            string(REPLACE ";" "" rc "${rc}")
            if(rc STREQUAL "00")
                file(RENAME "${package}.new" "${package}")
                set(rc 0)
            endif()
        endif()
    else()
        set(rc 0)
    endif()
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not rewrite ${package}")
    endif()
    file(REMOVE_RECURSE "${work}")
endforeach()
