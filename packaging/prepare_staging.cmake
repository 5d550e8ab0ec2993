# Run by CPack on each staging tree before packing it.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

if(CPACK_INSTALL_CMAKE_PROJECTS)
    # Strip the program as Debian does: symbols and the compiler's .comment and .note sections go.
    set(program "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_HELLO_FACTORIAL_PROGRAM}")
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "nothing to strip at ${program}")
    endif()
    execute_process(
        COMMAND "${CPACK_HELLO_FACTORIAL_STRIP}" --strip-all --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endif()

# Inside the Debian package the licence texts are Debian's own, in /usr/share/common-licenses.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(copyright "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/hello-factorial/copyright")
    configure_file("${CPACK_HELLO_FACTORIAL_DEB_COPYRIGHT}" "${copyright}" COPYONLY)
    # The copy keeps the mode the build's umask gave its source.
    file(CHMOD "${copyright}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# lintian's override for the static PIE means something only inside the Debian package.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_HELLO_FACTORIAL_LINTIAN_OVERRIDES)
    set(override "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides/hello-factorial")
    configure_file("${CPACK_HELLO_FACTORIAL_LINTIAN_OVERRIDES}" "${override}" COPYONLY)
    file(CHMOD "${override}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# Directories are made under the packager's umask; packages want 0755 whatever it was.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${root}/*")
foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        file(CHMOD "${path}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
