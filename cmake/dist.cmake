# Makes every release artifact in OUT_DIR, then SHA256SUMS for them, which sha256sum -c reads:
#   DEB       the Debian package: the install staged under usr/, stripped as Debian strips, its
#             control file from dpkg-gencontrol (Installed-Size as dpkg counts it), built by
#             dpkg-deb;
#   PORTABLE  the same install under one top directory, as a .tar.gz made by tar and gzip;
#   SOURCE    the source archive: what git archive gives of HEAD in a git checkout, made again as
#             the portable archive is. In a tree unpacked from one, it is that archive itself,
#             which must lie beside the tree.
# Every artifact is dated SOURCE_DATE_EPOCH, or else EPOCH (the newest changelog entry's), and is
# owned by root, so the same commit gives the same bytes wherever and whenever it is packaged.
# Usage: cmake -DSETTINGS=BUILD_DIR/dist_settings.cmake [-DNAME=VALUE...] -P dist.cmake
#   The settings (packaging.cmake writes them) name the build, the source and the artifacts; a
#   NAME given overrides one. OUT_DIR defaults to BUILD_DIR: the tests make artifacts elsewhere.
cmake_minimum_required(VERSION 3.20)

include("${SETTINGS}")
if(NOT DEFINED OUT_DIR)
    set(OUT_DIR "${BUILD_DIR}")
endif()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
endif()
# Every tool is looked for before anything is made, so that a missing one is named with its package.
foreach(tool IN ITEMS dpkg-gencontrol=dpkg-dev dpkg-deb=dpkg dpkg-shlibdeps=dpkg-dev gzip=gzip
        "${TAR}=tar" "${STRIP}=binutils")
    string(REGEX MATCH "^(.*)=([^=]+)$" _ "${tool}")
    set(package "${CMAKE_MATCH_2}")
    string(REGEX REPLACE ".*-NOTFOUND$" tar name "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "found_${name}" found)
    find_program(${found} NAMES "${name}")
    if(NOT ${found})
        message(FATAL_ERROR "the release needs ${name}, which is not installed "
            "(Debian package ${package})")
    endif()
endforeach()
set(work "${OUT_DIR}/dist")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
foreach(artifact IN ITEMS "${DEB}" "${PORTABLE}.tar.gz" "${SOURCE}.tar.gz" SHA256SUMS)
    file(REMOVE "${OUT_DIR}/${artifact}")
endforeach()

# run(COMMAND...): runs the command in BUILD_DIR, and stops with its output if it fails.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${BUILD_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${output}failed: ${command}")
    endif()
endfunction()

# stage(PREFIX): the install under PREFIX, the program stripped as Debian strips it (symbols, and
# the compiler's .comment and .note sections). Its manifest is not the one the user's uninstall
# reads.
function(stage prefix)
    run("${CMAKE}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Unspecified)
    file(REMOVE "${BUILD_DIR}/install_manifest_Unspecified.txt")
    run("${STRIP}" --strip-all --remove-section=.comment --remove-section=.note
        "${prefix}/bin/hello-factorial")
endfunction()
# fix_modes(TREE): every file and directory of TREE at modes 0644 or 0755 and dated the release, so
# that neither the umask nor the moment of staging shows in a package (dpkg-deb only clamps newer
# times to SOURCE_DATE_EPOCH).
function(fix_modes tree)
    run(chmod -R u=rwX,go=rX "${tree}")
    run(find "${tree}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "{}" +)
endfunction()
# tarball(DIR TOP): OUT_DIR/TOP.tar.gz of DIR/TOP, as fix_modes left it, by GNU tar and gzip.
function(tarball dir top)
    fix_modes("${dir}")
    execute_process(
        COMMAND "${TAR}" -cf - --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
            "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -C "${dir}" "${top}"
        COMMAND gzip -9n
        OUTPUT_FILE "${OUT_DIR}/${top}.tar.gz" RESULTS_VARIABLE rc)
    if(NOT rc STREQUAL "0;0")
        file(REMOVE "${OUT_DIR}/${top}.tar.gz")
        message(FATAL_ERROR "tar or gzip failed to make ${top}.tar.gz")
    endif()
endfunction()

# The source archive, first: a tree that cannot release one makes nothing. git archive fills in
# packaging/source_commit, by which a tree unpacked from the archive knows its commit; it dates
# entries by the commit and takes their modes from its own umask setting, so its tree is archived
# again with the release's date and modes.
file(READ "${SOURCE_DIR}/packaging/source_commit" commit)
string(STRIP "${commit}" commit)
set(source_archive "${OUT_DIR}/${SOURCE}.tar.gz")
if(EXISTS "${SOURCE_DIR}/.git")
    if(NOT GIT)
        message(FATAL_ERROR "the source archive is made from this git checkout by git, "
            "which is not installed (Debian package git)")
    endif()
    # The source archive is HEAD's tree; the rest of a release is built from the work tree.
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" diff --quiet HEAD -- RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${SOURCE_DIR} has uncommitted changes to tracked files, which the "
            "source archive, made from HEAD, would not hold: commit them, then release")
    endif()
    file(MAKE_DIRECTORY "${work}/source")
    execute_process(
        COMMAND "${GIT}" -C "${SOURCE_DIR}" archive --format=tar "--prefix=${SOURCE}/" HEAD
        COMMAND "${TAR}" -xf - -C "${work}/source"
        RESULTS_VARIABLE rc)
    if(NOT rc STREQUAL "0;0")
        message(FATAL_ERROR "git archive failed to give the tree of HEAD for ${SOURCE}.tar.gz")
    endif()
    tarball("${work}/source" "${SOURCE}")
elseif(commit MATCHES "^[0-9a-f]+$")
    get_filename_component(beside "${SOURCE_DIR}/../${SOURCE}.tar.gz" ABSOLUTE)
    if(NOT EXISTS "${beside}")
        message(FATAL_ERROR "${SOURCE_DIR} is unpacked from the source archive of commit ${commit}: "
            "put that archive at ${beside}, from which this tree came, or release from a git checkout")
    endif()
    execute_process(COMMAND "${TAR}" -xzOf "${beside}" "${SOURCE}/packaging/source_commit"
        OUTPUT_VARIABLE archived OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT archived STREQUAL commit)
        message(FATAL_ERROR
            "${beside} is not the source archive of commit ${commit}, from which ${SOURCE_DIR} is unpacked")
    endif()
    configure_file("${beside}" "${source_archive}" COPYONLY)
else()
    message(FATAL_ERROR "${SOURCE_DIR} is neither a git checkout nor unpacked from a source archive "
        "of hello-factorial, so it has no source archive to release: release from a git checkout")
endif()

# The Debian package.
set(root "${work}/deb")
stage("${root}/usr")
set(doc "${root}/usr/share/doc/hello-factorial")
# Inside the package the licence texts are Debian's own, in /usr/share/common-licenses, and
# lintian's override for the static PIE means something only there.
configure_file("${DEB_COPYRIGHT}" "${doc}/copyright" COPYONLY)
if(LINTIAN_OVERRIDES)
    configure_file("${LINTIAN_OVERRIDES}" "${root}/usr/share/lintian/overrides/hello-factorial" COPYONLY)
endif()
set(depends)
if(LINKAGE STREQUAL "dynamic")
    execute_process(COMMAND dpkg-shlibdeps -O "-e${root}/usr/bin/hello-factorial"
        WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE substvars RESULT_VARIABLE rc ERROR_VARIABLE errors)
    if(NOT rc EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
        message(FATAL_ERROR "${errors}dpkg-shlibdeps found no dependencies of the program")
    endif()
    set(depends "${CMAKE_MATCH_1}")
endif()
# Written to standard output, before DEBIAN/ exists: dpkg-gencontrol would count that directory
# in Installed-Size, which is what the package installs.
execute_process(
    COMMAND dpkg-gencontrol -cdebian/control "-l${CHANGELOG}" "-P${root}" "-f${work}/files"
        "-DArchitecture=${ARCHITECTURE}" "-Vshlibs:Depends=${depends}" -O
    WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE control RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${errors}dpkg-gencontrol failed")
endif()
file(WRITE "${root}/DEBIAN/control" "${control}")
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/usr/*")
list(SORT files)
set(md5sums "")
foreach(file IN LISTS files)
    file(MD5 "${root}/${file}" sum)
    string(APPEND md5sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
fix_modes("${root}")
run(dpkg-deb --root-owner-group -Zxz --build "${root}" "${OUT_DIR}/${DEB}")

# The portable archive.
stage("${work}/portable/${PORTABLE}")
tarball("${work}/portable" "${PORTABLE}")

set(sums "")
set(made "")
foreach(artifact IN ITEMS "${DEB}" "${PORTABLE}.tar.gz" "${SOURCE}.tar.gz")
    file(SHA256 "${OUT_DIR}/${artifact}" sum)
    string(APPEND sums "${sum}  ${artifact}\n")
    string(APPEND made "\n  ${artifact}")
endforeach()
file(WRITE "${OUT_DIR}/SHA256SUMS" "${sums}")
file(REMOVE_RECURSE "${work}")
message(STATUS "release artifacts in ${OUT_DIR}:${made}\n  SHA256SUMS")
