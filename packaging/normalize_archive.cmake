# Run by CPack on each finished package, so that the same sources give the same bytes wherever, by
# whomever and under whatever umask they are packaged.

# fix_control(DIR RESULT): in the members of a .deb unpacked in DIR, the control file gets the
# Installed-Size that dpkg-gencontrol would give (each regular file in KiB rounded up, anything
# else, the top directory included, 1: CPack adds up directory sizes, which depend on the file
# system) and, for a static program, Built-Using; the control member is written again
# deterministically, with the compressor CPack chose for it (newer CPack compresses it as the data).
function(fix_control dir result)
    set(${result} 1 PARENT_SCOPE)
    file(GLOB data RELATIVE "${dir}" "${dir}/data.tar.*")
    file(GLOB control_member RELATIVE "${dir}" "${dir}/control.tar.*")
    if(control_member STREQUAL "control.tar.gz")
        set(compress gzip -9n)
    elseif(control_member STREQUAL "control.tar.xz")
        set(compress xz -c)
    elseif(control_member STREQUAL "control.tar.zst")
        set(compress zstd -q -c)
    else()
        message(SEND_ERROR "no control member known in the package: '${control_member}'")
        return()
    endif()
    execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_TAR}" -tvf "${dir}/${data}" --numeric-owner
        OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        return()
    endif()
    string(REPLACE "\n" ";" entries "${listing}")
    # The package's top directory counts too, whether or not the archive lists it.
    set(size 1)
    foreach(entry IN LISTS entries)
        if(entry MATCHES " \\./$")
            continue()
        elseif(entry MATCHES "^-[^ ]* +[^ ]+ +([0-9]+) ")
            math(EXPR size "${size} + (${CMAKE_MATCH_1} + 1023) / 1024")
        elseif(NOT entry STREQUAL "")
            math(EXPR size "${size} + 1")
        endif()
    endforeach()
    file(MAKE_DIRECTORY "${dir}/control")
    execute_process(COMMAND "${CPACK_HELLO_FACTORIAL_TAR}" -xf "${dir}/${control_member}" -C "${dir}/control"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        return()
    endif()
    file(READ "${dir}/control/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${size}" control "${control}")
    if(CPACK_HELLO_FACTORIAL_BUILT_USING)
        string(REPLACE "\nMaintainer: " "\nBuilt-Using: ${CPACK_HELLO_FACTORIAL_BUILT_USING}\nMaintainer: " control "${control}")
    endif()
    file(WRITE "${dir}/control/control" "${control}")
    file(GLOB members RELATIVE "${dir}/control" "${dir}/control/*")
    list(TRANSFORM members PREPEND "./")
    execute_process(
        COMMAND "${CPACK_HELLO_FACTORIAL_TAR}" -cf - --sort=name --owner=0 --group=0 --numeric-owner --mode=0644
            --format=gnu "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -C "${dir}/control" ${members}
        COMMAND ${compress}
        OUTPUT_FILE "${dir}/${control_member}" RESULTS_VARIABLE rc)
    file(REMOVE_RECURSE "${dir}/control")
    if(rc STREQUAL "0;0")
        set(${result} 0 PARENT_SCOPE)
    endif()
endfunction()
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
            fix_control("${work}" rc)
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
        # Nothing half-made may stand under the release's name.
        file(REMOVE "${package}" "${package}.new")
        message(FATAL_ERROR "could not rewrite ${package}")
    endif()
    file(REMOVE_RECURSE "${work}")
endforeach()
