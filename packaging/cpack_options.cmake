# Read by CPack for each package it makes, binary or source.

# Every package is dated SOURCE_DATE_EPOCH, or else by the newest changelog entry, as dpkg does: so
# the same commit gives the same bytes, whenever it is packaged.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HELLO_FACTORIAL_RELEASE_EPOCH}")
endif()

# What differs between them.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_INSTALL_CMAKE_PROJECTS)
    # The portable archive: bin/, share/ right under its top directory.
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
else()
    # The source archive holds exactly what git tracks at HEAD, so it is staged from git, not
    # copied from a tree that holds builds and whatever else lies about.
    set(tree "${CPACK_HELLO_FACTORIAL_SOURCE_TREE}")
    if(NOT CPACK_HELLO_FACTORIAL_GIT OR NOT EXISTS "${CPACK_HELLO_FACTORIAL_SOURCE_DIR}/.git")
        message(FATAL_ERROR "the source archive is made from a git checkout, and needs git (Debian package git)")
    endif()
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}")
    # tar.umask: the modes git records, 0644 and 0755, whatever the packager's umask.
    execute_process(
        COMMAND "${CPACK_HELLO_FACTORIAL_GIT}" -C "${CPACK_HELLO_FACTORIAL_SOURCE_DIR}" -c tar.umask=022
            archive --format=tar -o "${tree}.tar" HEAD
        RESULT_VARIABLE rc)
    if(rc EQUAL 0)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${tree}.tar" WORKING_DIRECTORY "${tree}"
            RESULT_VARIABLE rc)
    endif()
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not stage the source from git")
    endif()
    file(REMOVE "${tree}.tar")
    set(CPACK_INSTALLED_DIRECTORIES "${tree};/")
endif()
