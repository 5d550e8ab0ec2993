# Install rules and release artifacts, included from the top level.
#   cmake --install: the program, its manual page, and the license and changelog under the doc
#     directory; nothing that means something only inside a Debian package.
#   the dist target (last step of the release workflow): the Debian package, a portable archive
#   that runs on any x86-64 Linux, the source archive (exactly the files git tracks) and SHA256SUMS.
include(GNUInstallDirs)
find_package(Git QUIET)
find_program(HELLO_FACTORIAL_TAR NAMES tar gtar
    DOC "GNU tar, which writes the release archives deterministically")

# The changelog's newest entry gives the version every artifact ships, and the date that dates them.
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

# gzip -n keeps names and timestamps out, so the compressed files are the same on every build.
function(hello_factorial_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9n -c ${input} > ${output}
        DEPENDS ${input}
        VERBATIM)
endfunction()

# The manual page shows the output as doc/output.txt holds it: its two lines, and its
# size in bytes. Each line is set as roff text: escapes and quotes spelled out, and opening with \&
# so that no line can read as a request.
set(expected_output ${hello_factorial_output})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${expected_output})
file(READ ${expected_output} output)
file(SIZE ${expected_output} HELLO_FACTORIAL_OUTPUT_BYTES)
if(NOT output MATCHES "^([^\n]*)\n([^\n]*)\n$")
    message(FATAL_ERROR "the manual page (doc/hello-factorial.1.in) shows two lines of output, each "
        "ended by a line feed, and ${expected_output} holds other: change the manual page too")
endif()
foreach(line 1 2)
    string(REPLACE "\\" "\\e" text "${CMAKE_MATCH_${line}}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REPLACE "\"" "\\(dq" text "${text}")
    set(HELLO_FACTORIAL_OUTPUT_LINE_${line} "\\&${text}")
endforeach()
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
    set(hello_factorial_copyright ${PROJECT_SOURCE_DIR}/packaging/copyright)
    set(hello_factorial_deb_copyright ${PROJECT_SOURCE_DIR}/packaging/copyright)
    set(hello_factorial_built_using)
endif()

install(TARGETS hello-factorial RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/hello-factorial.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${hello_factorial_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The release artifacts, made by the dist target (dist.cmake) with Debian's and git's own tools:
# the Debian package (dpkg-gencontrol, dpkg-deb), the portable archive (tar, gzip) and the source
# archive (git archive), each from a staged install or from git, never rewritten once made.
set(architecture ${CMAKE_SYSTEM_PROCESSOR})
if(architecture STREQUAL "x86_64")
    set(deb_architecture amd64)
else()
    set(deb_architecture ${architecture})
endif()
set(deb_name ${PROJECT_NAME}_${PROJECT_VERSION}_${deb_architecture}.deb)
set(portable_name ${PROJECT_NAME}-${PROJECT_VERSION}-${architecture}-linux)
set(source_name ${PROJECT_NAME}-${PROJECT_VERSION})

# The package's debian/control, for dpkg-gencontrol. The extended description is in lines that fit
# Debian's 80 columns; it says how the program is linked only where that is so.
set(control_built_using)
if(hello_factorial_built_using)
    set(control_built_using "\nBuilt-Using: ${hello_factorial_built_using}")
endif()
set(control_linkage)
if(hello_factorial_linkage STREQUAL "static-pie")
    set(control_linkage "
 It is linked as a static PIE: no shared library is loaded at start-up.")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/debian/control "Source: ${PROJECT_NAME}
Maintainer: hello-factorial developers <hello-factorial@example.org>
Section: utils
Priority: optional

Package: ${PROJECT_NAME}
Architecture: any
Depends: \${shlibs:Depends}${control_built_using}
Description: ${PROJECT_DESCRIPTION}
 hello-factorial writes two fixed lines to standard output, a greeting and
 the factorial of 7, computed at run time. It reads no arguments,
 environment, input or files, and always exits with status 0.${control_linkage}
")

set(lintian_overrides)
if(hello_factorial_linkage STREQUAL "static-pie")
    set(lintian_overrides ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
endif()
# What dist.cmake packages, read by the dist target and by the tests that package again elsewhere
# (tests/release/): each setting one set(), which a -D of its own overrides.
set(dist_settings)
foreach(setting IN ITEMS
        "CMAKE=${CMAKE_COMMAND}" "BUILD_DIR=${PROJECT_BINARY_DIR}" "SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "STRIP=${CMAKE_STRIP}" "TAR=${HELLO_FACTORIAL_TAR}" "GIT=${GIT_EXECUTABLE}"
        "EPOCH=${HELLO_FACTORIAL_RELEASE_EPOCH}" "CHANGELOG=${changelog}" "LINKAGE=${hello_factorial_linkage}"
        "DEB_COPYRIGHT=${hello_factorial_deb_copyright}" "LINTIAN_OVERRIDES=${lintian_overrides}"
        "ARCHITECTURE=${deb_architecture}" "DEB=${deb_name}" "PORTABLE=${portable_name}"
        "SOURCE=${source_name}")
    string(REGEX MATCH "^[A-Z_]+" name "${setting}")
    string(REGEX REPLACE "^[A-Z_]+=" "" value "${setting}")
    string(APPEND dist_settings "if(NOT DEFINED ${name})\n    set(${name} [==[${value}]==])\nendif()\n")
endforeach()
set(hello_factorial_dist_settings ${PROJECT_BINARY_DIR}/dist_settings.cmake)
file(WRITE ${hello_factorial_dist_settings} "${dist_settings}")
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${hello_factorial_dist_settings}
        -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
    COMMENT "Making the release artifacts and SHA256SUMS"
    VERBATIM)
add_dependencies(dist hello-factorial compressed_docs)
