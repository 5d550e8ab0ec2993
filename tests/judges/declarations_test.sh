#!/usr/bin/env bash
# The declaration of tests, on fixture projects that declare theirs as tests/CMakeLists.txt does:
# a test whose tool is missing is left out, with one configure line naming the tool and its
# package, where CI is unset or "false", and fails configure where it is set to anything else;
# judges.declared's check passes the fixture's tests and fails a test declared any other way.
# Usage: declarations_test.sh --cmake=CMAKE --ctest=CTEST --tests=TESTS_SOURCE_DIR
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake ctest tests
named_args "cmake ctest tests" "$@"
export LC_ALL=C
make_work_dir

# fixture NAME [CMAKE_LINE...]: a project in work/NAME with the folder runs, which declares two
# tests, one of which needs a tool no machine has, and then holds the lines given.
fixture() {
    local project=$work/$1
    shift
    mkdir -p -- "$project/runs"
    printf '%s\n' "cmake_minimum_required(VERSION 3.20)" "project(fixture NONE)" "enable_testing()" \
        "include([==[$tests/declare.cmake]==])" "hello_factorial_tool(sh dash)" \
        "hello_factorial_tool(no-such-tool-here none-such)" "add_subdirectory(runs)" \
        "hello_factorial_write_declared(\${CMAKE_BINARY_DIR}/declared.txt)" >"$project/CMakeLists.txt"
    printf '%s\n' "hello_factorial_test(NAME present NEEDS sh COMMAND sh -c \"exit 0\")" \
        "hello_factorial_test(NAME absent WORK_DIR NEEDS sh no-such-tool-here COMMAND sh -c \"exit 0\")" \
        "$@" >"$project/runs/CMakeLists.txt"
}
# configure NAME CI_VALUE|unset: configures work/NAME in work/NAME/build, its output in work/NAME.log.
configure() {
    local ci=(env -u CI)
    [ "$2" = unset ] || ci=(env CI="$2")
    "${ci[@]}" "$cmake" -S "$work/$1" -B "$work/$1/build" >"$work/$1.log" 2>&1
}
# check NAME: judges.declared's check on the fixture's build.
check() {
    "$cmake" -DCTEST="$ctest" -DBUILD="$work/$1/build" -DDECLARED="$work/$1/build/declared.txt" \
        -P "$tests/judges/declared.cmake" >"$work/$1.check" 2>&1
}
left_out="hello-factorial: left out runs.absent: no-such-tool-here is not installed (Debian package none-such)"

for ci in unset false; do
    fixture "ci_$ci"
    configure "ci_$ci" "$ci" || { cat -- "$work/ci_$ci.log"; fail "CI $ci: configure failed"; }
    if [ "$(grep -c 'left out' -- "$work/ci_$ci.log")" -ne 1 ] || ! grep -qF -- "-- $left_out" "$work/ci_$ci.log"; then
        cat -- "$work/ci_$ci.log"
        note_failure "CI $ci: configure did not say, once: $left_out"
    fi
    listed=$("$ctest" --test-dir "$work/ci_$ci/build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ "$listed" = runs.present ] || note_failure "CI $ci: the tests declared are '$listed', not runs.present"
    check "ci_$ci" || { cat -- "$work/ci_$ci.check"; note_failure "CI $ci: the check fails the fixture"; }
done

fixture ci_true
if configure ci_true true; then
    note_failure "CI true: configure passed with a tool missing"
fi
refusal="runs.absent cannot run: no-such-tool-here is not installed (Debian package none-such)"
[[ $(unwrapped "$work/ci_true.log") == *"$refusal"* ]] ||
    { cat -- "$work/ci_true.log"; note_failure "CI true: no error naming the tool"; }

# Declared otherwise: by add_test, without a label; with a label of no folder; or not at all, as a
# check that lists only part of the build would see it.
for case in "raw add_test(NAME runs.raw COMMAND true)" \
    "foreign set_tests_properties(runs.present PROPERTIES LABELS \"runs;other\")" \
    "unlisted set_property(GLOBAL APPEND PROPERTY hello_factorial_declared runs.gone)"; do
    read -r name line <<<"$case"
    fixture "$name" "$line"
    configure "$name" unset || { cat -- "$work/$name.log"; fail "$name: configure failed"; }
    if check "$name"; then
        note_failure "$name: the check passes a test declared otherwise ($line)"
    elif [[ $(unwrapped "$work/$name.check") != *'not those hello_factorial_test declared'* ]]; then
        cat -- "$work/$name.check"
        note_failure "$name: the check failed, but not on the declaration"
    fi
done
exit "$failures"
