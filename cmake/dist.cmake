# Makes the .deb, the portable and source archives and SHA256SUMS in OUT_DIR (BUILD_DIR by default).
# Usage: cmake -DSETTINGS=BUILD_DIR/dist_settings.cmake [-DNAME=VALUE...] -P dist.cmake
cmake_minimum_required(VERSION 3.20)
include("${SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake")
if(NOT DEFINED OUT_DIR)
    set(OUT_DIR "${BUILD_DIR}")
endif()
# Every artifact is dated SOURCE_DATE_EPOCH, or else the newest changelog entry's date.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
endif()
# A release that stops leaves none of an earlier one's artifacts behind to be taken for its own.
foreach(artifact IN ITEMS "${DEB}" "${PORTABLE}.tar.gz" "${SOURCE}.tar.gz" SHA256SUMS)
    file(REMOVE "${OUT_DIR}/${artifact}")
endforeach()
set(tools dpkg-gencontrol dpkg-deb tar gzip strip)
if(EXISTS "${SOURCE_DIR}/.git")
    list(APPEND tools git)
endif()
set(missing)
foreach(tool IN LISTS tools)
    find_program(found_${tool} "${tool}")
    if(NOT found_${tool})
        hello_factorial_debian_package(${tool} package)
        list(APPEND missing "${tool} (Debian package ${package})")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "the release needs what is not installed: ${missing}")
endif()
set(work "${OUT_DIR}/dist")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# run(COMMAND...): runs the command in BUILD_DIR, and stops with its output if it fails.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${BUILD_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${output}failed: ${command}")
    endif()
endfunction()

# stage(PREFIX): the install under PREFIX, the program stripped. As a component, it leaves alone
# install_manifest.txt, which the README's uninstall reads.
function(stage prefix)
    run("${CMAKE}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Unspecified)
    run(strip "${prefix}/bin/hello-factorial")
endfunction()
# fix_modes(TREE): TREE at modes 0644 and 0755 and dated the release, whatever the umask and the
# moment of staging (dpkg-deb only clamps newer times to SOURCE_DATE_EPOCH).
function(fix_modes tree)
    run(chmod -R u=rwX,go=rX "${tree}")
    run(find "${tree}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "{}" +)
endfunction()
# tarball(DIR TOP): OUT_DIR/TOP.tar.gz of DIR/TOP, as fix_modes leaves it. tar dates the entries
# itself: a clock faked for the build (faketime) moves the times touch sets too.
function(tarball dir top)
    fix_modes("${dir}")
    execute_process(
        COMMAND tar -cf - --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
            "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -C "${dir}" "${top}"
        COMMAND gzip -9
        OUTPUT_FILE "${OUT_DIR}/${top}.tar.gz" RESULTS_VARIABLE rc)
    if(NOT rc STREQUAL "0;0")
        message(FATAL_ERROR "tar or gzip failed to make ${top}.tar.gz")
    endif()
endfunction()

# The source archive. git archive fills in packaging/source_commit, by which a tree unpacked from
# the archive knows its commit.
file(READ "${SOURCE_DIR}/packaging/source_commit" commit)
string(STRIP "${commit}" commit)
if(EXISTS "${SOURCE_DIR}/.git")
    # The checkout's own repository, whichever one the caller's git variables name.
    foreach(variable IN ITEMS GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR)
        unset(ENV{${variable}})
    endforeach()
    # The source archive is HEAD's tree, staged changes left out; the rest is built from the work tree.
    execute_process(COMMAND git -C "${SOURCE_DIR}" diff --quiet HEAD -- RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${SOURCE_DIR} has uncommitted changes to tracked files, staged or not, "
            "which the source archive, made from HEAD, would not hold: commit them, then release")
    endif()
    file(MAKE_DIRECTORY "${work}/source")
    execute_process(
        COMMAND git -C "${SOURCE_DIR}" archive --format=tar "--prefix=${SOURCE}/" HEAD
        COMMAND tar -xf - -C "${work}/source"
        RESULTS_VARIABLE rc)
    if(NOT rc STREQUAL "0;0")
        message(FATAL_ERROR "git archive failed to give the tree of HEAD for ${SOURCE}.tar.gz")
    endif()
    # Archived again with the release's date and modes, which git archive does not give.
    tarball("${work}/source" "${SOURCE}")
elseif(commit MATCHES "^[0-9a-f]+$")
    get_filename_component(beside "${SOURCE_DIR}/../${SOURCE}.tar.gz" ABSOLUTE)
    if(NOT EXISTS "${beside}")
        message(FATAL_ERROR "${SOURCE_DIR} is unpacked from the source archive of commit ${commit}: "
            "put that archive at ${beside}, from which this tree came, or release from a git checkout")
    endif()
    execute_process(COMMAND tar -xzOf "${beside}" "${SOURCE}/packaging/source_commit"
        OUTPUT_VARIABLE archived OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT archived STREQUAL commit)
        message(FATAL_ERROR
            "${beside} is not the source archive of commit ${commit}, from which ${SOURCE_DIR} is unpacked")
    endif()
    configure_file("${beside}" "${OUT_DIR}/${SOURCE}.tar.gz" COPYONLY)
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
        WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE substvars ERROR_VARIABLE errors)
    if(NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
        message(FATAL_ERROR "${errors}dpkg-shlibdeps found no dependencies of the program")
    endif()
    set(depends "${CMAKE_MATCH_1}")
endif()
# Written to standard output, before DEBIAN/ exists: dpkg-gencontrol would count that directory
# in Installed-Size, which is what the package installs.
execute_process(
    COMMAND dpkg-gencontrol -cdebian/control "-l${CHANGELOG}" "-P${root}" "-f${work}/files"
        "-Vshlibs:Depends=${depends}" -O
    WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE control RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${errors}dpkg-gencontrol failed")
endif()
file(WRITE "${root}/DEBIAN/control" "${control}")
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/usr/*")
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
