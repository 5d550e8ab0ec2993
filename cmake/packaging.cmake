# The install rules, the manual page and the dist target, which makes the release artifacts.
# Usage: include(cmake/packaging.cmake) from the top level, after the program's target.
include(GNUInstallDirs)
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

# The manual page shows the output's two lines, which hold no character roff reads, and its size.
file(READ ${hello_factorial_output} output)
file(SIZE ${hello_factorial_output} HELLO_FACTORIAL_OUTPUT_BYTES)
string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n$" _ "${output}")
set(HELLO_FACTORIAL_OUTPUT_LINE_1 "${CMAKE_MATCH_1}")
set(HELLO_FACTORIAL_OUTPUT_LINE_2 "${CMAKE_MATCH_2}")
configure_file(${PROJECT_SOURCE_DIR}/doc/hello-factorial.1.in hello-factorial.1 @ONLY)
hello_factorial_gzip(${PROJECT_BINARY_DIR}/hello-factorial.1 ${PROJECT_BINARY_DIR}/hello-factorial.1.gz)
hello_factorial_gzip(${changelog} ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(compressed_docs ALL
    DEPENDS ${PROJECT_BINARY_DIR}/hello-factorial.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

# A static program carries the licences of the C library and C++ runtime linked into it too.
if(hello_factorial_linkage STREQUAL "static-pie")
    include(${CMAKE_CURRENT_LIST_DIR}/runtime_notices.cmake)
else()
    set(hello_factorial_copyright ${PROJECT_SOURCE_DIR}/packaging/copyright)
    set(hello_factorial_deb_copyright ${hello_factorial_copyright})
    set(hello_factorial_built_using)
endif()

install(TARGETS hello-factorial RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/hello-factorial.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${hello_factorial_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(architecture ${CMAKE_SYSTEM_PROCESSOR})
if(architecture STREQUAL "x86_64")
    set(deb_architecture amd64)
else()
    set(deb_architecture ${architecture})
endif()
set(deb_name ${PROJECT_NAME}_${PROJECT_VERSION}_${deb_architecture}.deb)
set(portable_name ${PROJECT_NAME}-${PROJECT_VERSION}-${architecture}-linux)
set(source_name ${PROJECT_NAME}-${PROJECT_VERSION})

# The package's debian/control, for dpkg-gencontrol, in lines of at most 80 columns.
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
# What dist.cmake packages, for the dist target and the tests in tests/release/: a -D overrides each.
set(dist_settings)
foreach(setting IN ITEMS
        "CMAKE=${CMAKE_COMMAND}" "BUILD_DIR=${PROJECT_BINARY_DIR}" "SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "EPOCH=${HELLO_FACTORIAL_RELEASE_EPOCH}" "CHANGELOG=${changelog}" "LINKAGE=${hello_factorial_linkage}"
        "DEB_COPYRIGHT=${hello_factorial_deb_copyright}" "LINTIAN_OVERRIDES=${lintian_overrides}"
        "DEB=${deb_name}" "PORTABLE=${portable_name}" "SOURCE=${source_name}")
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
