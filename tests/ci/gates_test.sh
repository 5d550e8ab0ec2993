#!/usr/bin/env bash
# The cheap gates' controls: on a fixture checkout, the real .ci/run fails each on its fault alone.
# Usage: gates_test.sh --source=SOURCE_DIR
# shellcheck disable=SC2016 # the fixture's scripts and CMake expand their own
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare source
named_args "source" "$@"
make_work_dir
require_tool git clang-format shellcheck cmake ctest ninja
source=$(realpath -- "$source")
export LC_ALL=C

# The fixture: the real .ci, a C, a C++ source and header, scripts, and a project of stand-in tests
# for the tmpdir gate, whose CMakeLists.txt each case writes.
checkout=$work/checkout
mkdir -p -- "$checkout/shell" "$checkout/packaging" "$checkout/src" "$checkout/tests" "$checkout/bench" \
    "$work/tmp"
cp -r -- "$source/.ci" "$checkout/"
cp -- "$source/shell/helpers.sh" "$checkout/shell/"
cp -- "$source/packaging/tools.txt" "$checkout/packaging/"
cp -- "$source/.clang-format" "$checkout/"
printf 'int f();\n' >"$checkout/src/f.h"
printf '#include "f.h"\n\nint f() { return 1; }\n' >"$checkout/src/f.cpp"
printf 'int g(void) { return 2; }\n' >"$checkout/src/g.c"
clang-format -i -- "$checkout/src/f.h" "$checkout/src/f.cpp" "$checkout/src/g.c"
printf '#!/bin/sh\necho "fixture"\n' | tee -- "$checkout/tests/plain.sh" >"$checkout/bench/run"
printf '#!/bin/sh\ndir=$(mktemp -d) && rmdir -- "$dir"\n' >"$checkout/tests/makes_dir.sh"
cat >"$checkout/CMakePresets.json" <<'JSON'
{ "version": 6,
  "configurePresets": [{ "name": "dev", "generator": "Ninja", "binaryDir": "${sourceDir}/build/dev" }],
  "buildPresets": [{ "name": "dev", "configurePreset": "dev" }],
  "testPresets": [{ "name": "dev", "configurePreset": "dev" }],
  "workflowPresets": [{ "name": "dev", "steps": [{ "type": "configure", "name": "dev" },
    { "type": "build", "name": "dev" }, { "type": "test", "name": "dev" }] }] }
JSON
# project TEST...: the fixture's CMakeLists.txt, with each TEST "NAME SCRIPT LABELS" (LABELS joined by ;).
project() {
    local test name script labels
    printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(fixture NONE)' 'enable_testing()'
    for test; do
        read -r name script labels <<<"$test"
        printf 'add_test(NAME %s COMMAND sh ${CMAKE_SOURCE_DIR}/tests/%s.sh)\n' "$name" "$script"
        printf 'set_tests_properties(%s PROPERTIES LABELS "%s")\n' "$name" "$labels"
    done
}
project "t.makes_dir makes_dir t;work_dir" "t.plain plain t" >"$checkout/CMakeLists.txt"
# A stand-in gate that needs root, marked root or not.
for gate in rooted unmarked; do
    printf '# shellcheck shell=bash\ngate_%s() { marked_root; echo "ran"; }\n' "$gate" \
        >"$checkout/.ci/gates/$gate.sh"
done
printf '%s\n' "rooted root 60 a stand-in" "unmarked - 60 a stand-in" >>"$checkout/.ci/gates.txt"
git -C "$checkout" init -q
git -C "$checkout" add -A
git -C "$checkout" -c user.name=t -c user.email=t@localhost commit -q -m fixture

# check STATUS GATE NAMED [FILE CONTENT]...: with each FILE of the fixture holding CONTENT, .ci/run
# GATE exits STATUS, its output naming NAMED (the faulty file or test); then the fixture as committed.
check() {
    local want=$1 gate=$2 named=$3 status=0
    shift 3
    while [ $# -gt 0 ]; do
        printf '%s\n' "$2" >"$checkout/$1"
        shift 2
    done
    git -C "$checkout" add -A
    (cd -- "$checkout" && TMPDIR=$work/tmp timeout 300 bash .ci/run "$gate") >"$work/out" 2>&1 </dev/null ||
        status=$?
    if [ "$status" -ne "$want" ] || ! grep -qF -- "$named" "$work/out"; then
        cat -- "$work/out"
        note_failure "$gate, $named: .ci/run exited $status, not $want, or did not name $named"
    fi
    git -C "$checkout" reset -q --hard
    git -C "$checkout" clean -qfdx
}

# Each kind of source file is formatted, and each kind of script checked.
check 0 format "3 files formatted"
for file in src/f.h src/f.cpp src/g.c; do
    check 1 format "$file" "$file" "int  h();"
done
check 0 shellcheck "scripts, no finding"
for file in tests/plain.sh .ci/run bench/run; do
    check 1 shellcheck "$file" "$file" "$(cat -- "$checkout/$file"; echo 'unused() { echo $1; }')"
done

# With TMPDIR unusable: a test labelled work_dir that passes, one not labelled that fails, no test
# labelled work_dir at all.
check 0 tmpdir "the 1 tests that make a work directory fail"
check 1 tmpdir t.plain CMakeLists.txt \
    "$(project "t.makes_dir makes_dir t;work_dir" "t.plain plain t;work_dir")"
check 1 tmpdir "tests failed that make no work directory" CMakeLists.txt \
    "$(project "t.makes_dir makes_dir t")"
check 1 tmpdir "no test has the label work_dir" CMakeLists.txt "$(project "t.plain plain t")"

# A gate that needs root fails unless its line says root, as root too.
check 1 unmarked "does not say root"
if [ "$(id -u)" -eq 0 ]; then check 0 rooted "ran"; fi
exit "$failures"
