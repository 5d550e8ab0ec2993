# Install rules and release artifacts, included from the top level.
#   cmake --install: the program, its manual page, and the license and changelog under the doc
#     directory; nothing that means something only inside a Debian package.
#   the dist target (last step of the release workflow): the Debian package, a portable archive
#   that runs on any x86-64 Linux, the source archive (exactly the files git tracks) and SHA256SUMS.
include(GNUInstallDirs)
find_package(Git QUIET)
find_program(HELLO_FACTORIAL_TAR NAMES tar gtar DOC "GNU tar, which writes the release archives deterministically")

# The newest changelog entry must name the version this build is: every artifact ships both.
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^hello-factorial \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "CHANGELOG starts with '${changelog_head}', not an entry for ${PROJECT_VERSION}")
endif()
# Its trailer line dates the release, as in "Fri, 18 Dec 2026 09:00:00 +0000": the manual page
# shows the date, and the packages take the moment as their time unless SOURCE_DATE_EPOCH says
# otherwise, as dpkg does.
file(STRINGS ${changelog} changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" release_moment "${changelog_trailer}")
execute_process(COMMAND date -u -d "${release_moment}" "+%s %F"
    OUTPUT_VARIABLE release OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT release MATCHES "^([0-9]+) ([0-9-]+)$")
    message(FATAL_ERROR "the newest CHANGELOG entry has no date: '${changelog_trailer}'")
endif()
set(HELLO_FACTORIAL_RELEASE_EPOCH ${CMAKE_MATCH_1})
set(HELLO_FACTORIAL_RELEASE_DATE ${CMAKE_MATCH_2})

# gzip -n keeps names and timestamps out, so the compressed files are the same on every build.
function(hello_factorial_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9n -c ${input} > ${output}
        DEPENDS ${input}
        VERBATIM)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/doc/hello-factorial.1.in hello-factorial.1 @ONLY)
hello_factorial_gzip(${PROJECT_BINARY_DIR}/hello-factorial.1 ${PROJECT_BINARY_DIR}/hello-factorial.1.gz)
hello_factorial_gzip(${changelog} ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(compressed_docs ALL
    DEPENDS ${PROJECT_BINARY_DIR}/hello-factorial.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

# Debian's form of the license: a machine-readable copyright file holding the MIT text, and, for a
# static program, the licences of the C library and C++ runtime linked into it.
if(hello_factorial_linkage STREQUAL "static-pie")
    include(${CMAKE_CURRENT_LIST_DIR}/runtime_notices.cmake)
else()
    set(hello_factorial_copyright ${CMAKE_CURRENT_LIST_DIR}/copyright)
    set(hello_factorial_deb_copyright ${CMAKE_CURRENT_LIST_DIR}/copyright)
    set(hello_factorial_built_using)
endif()

install(TARGETS hello-factorial RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/hello-factorial.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${hello_factorial_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# CPack: the Debian package and the portable archive (cpack in a Release build directory), and the
# source archive (cpack --config CPackSourceConfig.cmake, in a git checkout).
set(architecture ${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(portable_name ${PROJECT_NAME}-${PROJECT_VERSION}-${architecture}-linux)
set(source_name ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${portable_name})
set(CPACK_PACKAGE_CONTACT "hello-factorial developers <hello-factorial@example.org>")
# The extended description, in lines that fit Debian's 80 columns; it says how the program is
# linked only where that is so.
if(hello_factorial_linkage STREQUAL "static-pie")
    set(linkage_lines
        "It is linked as a static PIE, so it starts faster than the same program"
        "written in C and linked dynamically.")
else()
    set(linkage_lines)
endif()
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "hello-factorial writes two fixed lines to standard output, a greeting and"
    "the factorial of 7, computed at run time. It reads no arguments,"
    "environment, input or files, and always exits with status 0."
    ${linkage_lines})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(architecture STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${source_name})
# What git tracks is the source; the tree is copied from git, so nothing in it is to be ignored.
set(CPACK_SOURCE_IGNORE_FILES "")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/prepare_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalize_archive.cmake)
# What the scripts above need to know of this build.
set(CPACK_HELLO_FACTORIAL_STRIP ${CMAKE_STRIP})
set(CPACK_HELLO_FACTORIAL_AR ${CMAKE_AR})
set(CPACK_HELLO_FACTORIAL_GIT ${GIT_EXECUTABLE})
set(CPACK_HELLO_FACTORIAL_TAR ${HELLO_FACTORIAL_TAR})
set(CPACK_HELLO_FACTORIAL_RELEASE_EPOCH ${HELLO_FACTORIAL_RELEASE_EPOCH})
set(CPACK_HELLO_FACTORIAL_PROGRAM ${CMAKE_INSTALL_BINDIR}/hello-factorial)
set(CPACK_HELLO_FACTORIAL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_HELLO_FACTORIAL_SOURCE_TREE ${PROJECT_BINARY_DIR}/source_release/${source_name})
set(CPACK_HELLO_FACTORIAL_DEB_COPYRIGHT ${hello_factorial_deb_copyright})
set(CPACK_HELLO_FACTORIAL_BUILT_USING "${hello_factorial_built_using}")
if(hello_factorial_linkage STREQUAL "static-pie")
    set(CPACK_HELLO_FACTORIAL_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
endif()
include(CPack)

# Every release artifact in the build directory, with their checksums.
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
        "-DARTIFACTS=${PROJECT_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb;${portable_name}.tar.gz;${source_name}.tar.gz"
        -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
    VERBATIM)
add_dependencies(dist hello-factorial compressed_docs)
