# Run by CPack on its staging tree before packing it.

# Directories are made under the packager's umask; Debian wants 0755 whatever it was.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        file(CHMOD "${path}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

# Strip the program as Debian does: symbols and the compiler's .comment and .note sections go.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_HELLO_FACTORIAL_PROGRAM}")
if(NOT EXISTS "${program}")
    message(FATAL_ERROR "nothing to strip at ${program}")
endif()
execute_process(
    COMMAND "${CPACK_HELLO_FACTORIAL_STRIP}" --strip-all --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
endif()
