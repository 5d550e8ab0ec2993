# Run by CPack on its staging tree: strip the program as Debian does, symbols and the compiler's
# .comment and .note sections gone.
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
