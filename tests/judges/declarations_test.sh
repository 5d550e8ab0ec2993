#!/usr/bin/env bash
# tests/declare.cmake's decisions, on fixture projects that declare tests as tests/ does: what is
# left out, saying why, or refused under CI; the default time limit; and judges.declared's check.
# Usage: declarations_test.sh --cmake=CMAKE --ctest=CTEST --tests=TESTS_SOURCE_DIR
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake ctest tests
named_args "cmake ctest tests" "$@"
export LC_ALL=C
make_work_dir

# fixture NAME [CMAKE_LINE...]: a project in work/NAME, with declare.cmake and its own table of
# tools, whose folder runs declares the tests below and then holds the lines given.
fixture() {
    local project=$work/$1
    shift
    mkdir -p -- "$project/runs" "$project/tests" "$project/cmake" "$project/packaging"
    cp -- "$tests/declare.cmake" "$project/tests/"
    cp -- "$tests/../cmake/debian_package.cmake" "$project/cmake/"
    printf '%s\n' "sh dash" "no-such-tool-here none-such" "other-missing-tool other-such" \
        "third-missing-tool none-such" >"$project/packaging/tools.txt"
    printf '%s\n' "cmake_minimum_required(VERSION 3.20)" "project(fixture NONE)" "enable_testing()" \
        "include(tests/declare.cmake)" \
        "hello_factorial_tool(sh no-such-tool-here other-missing-tool third-missing-tool)" \
        "hello_factorial_ability(light \"there is no light\" TRUE)" \
        "hello_factorial_ability(room \"there is no room\" FALSE)" "add_subdirectory(runs)" \
        "hello_factorial_write_declared(\${CMAKE_BINARY_DIR}/declared.txt)" >"$project/CMakeLists.txt"
    printf '%s\n' "hello_factorial_test(NAME present NEEDS sh light COMMAND sh -c \"exit 0\")" \
        "hello_factorial_test(NAME timed WORK_DIR TIMEOUT 7 COMMAND sh -c \"exit 0\")" \
        "hello_factorial_test(NAME absent WORK_DIR NEEDS sh no-such-tool-here COMMAND sh -c \"exit 0\")" \
        "hello_factorial_test(NAME pair_absent NEEDS no-such-tool-here third-missing-tool COMMAND true)" \
        "hello_factorial_test(NAME all_absent NEEDS room no-such-tool-here sh other-missing-tool light" \
        "    third-missing-tool COMMAND true)" "$@" >"$project/runs/CMakeLists.txt"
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
lacks=("runs.absent" "no-such-tool-here is not installed (Debian package none-such)"
    "runs.pair_absent"
    "no-such-tool-here and third-missing-tool are not installed (Debian package none-such)"
    "runs.all_absent"
    "there is no room; no-such-tool-here, other-missing-tool and third-missing-tool are not installed \
(Debian packages none-such, other-such)")
left_out=$(for ((i = 0; i < ${#lacks[@]}; i += 2)); do
    echo "-- hello-factorial: left out ${lacks[i]}: ${lacks[i + 1]}"
done)

for ci in unset false; do
    fixture "ci_$ci"
    configure "ci_$ci" "$ci" || { cat -- "$work/ci_$ci.log"; fail "CI $ci: configure failed"; }
    said=$(grep -F 'left out' -- "$work/ci_$ci.log") || true
    [ "$said" = "$left_out" ] || note_failure "CI $ci: configure said"$'\n'"$said"$'\n'"not"$'\n'"$left_out"
    listed=$("$ctest" --test-dir "$work/ci_$ci/build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ "$listed" = $'runs.present\nruns.timed' ] ||
        note_failure "CI $ci: the tests declared are '$listed', not runs.present and runs.timed"
    listed=$("$ctest" --test-dir "$work/ci_$ci/build" -N -L work_dir | sed -n 's/^ *Test *#[0-9]*: //p')
    [ "$listed" = runs.timed ] ||
        note_failure "CI $ci: the tests labelled work_dir are '$listed', not runs.timed"
    # The default limit, and one declared.
    [ "$(cat -- "$work/ci_$ci/build/declared.txt")" = $'runs.present 60\nruns.timed 7' ] ||
        note_failure "CI $ci: declared, with their limits: $(cat -- "$work/ci_$ci/build/declared.txt")"
    check "ci_$ci" || { cat -- "$work/ci_$ci.check"; note_failure "CI $ci: the check fails the fixture"; }
done

# Any other value of CI makes each test left out an error naming all it lacks.
for ci in true 1; do
    fixture "ci_$ci"
    if configure "ci_$ci" "$ci"; then
        note_failure "CI $ci: configure passed with tools missing"
    fi
    for ((i = 0; i < ${#lacks[@]}; i += 2)); do
        [[ $(unwrapped "$work/ci_$ci.log") == *"${lacks[i]} cannot run: ${lacks[i + 1]}; under CI"* ]] ||
            { cat -- "$work/ci_$ci.log"; note_failure "CI $ci: no error saying what ${lacks[i]} lacks"; }
    done
done

fixture unknown_need 'hello_factorial_test(NAME odd NEEDS no-such-need COMMAND true)'
if configure unknown_need unset; then
    note_failure "a test needing what nothing declares is accepted"
elif [[ $(unwrapped "$work/unknown_need.log") != *"no such need: no-such-need"* ]]; then
    cat -- "$work/unknown_need.log"
    note_failure "a test needing what nothing declares is refused, but not for its need"
fi

# Declared otherwise: by add_test, without a label; with a label of no folder; without its folder's;
# with another time limit; or not at all, as a check that lists only part of the build would see it.
for case in "raw add_test(NAME runs.raw COMMAND true)" \
    "foreign set_tests_properties(runs.present PROPERTIES LABELS \"runs;other\")" \
    "unlabelled set_tests_properties(runs.timed PROPERTIES LABELS work_dir)" \
    "retimed set_tests_properties(runs.timed PROPERTIES TIMEOUT 600)" \
    "unlisted set_property(GLOBAL APPEND PROPERTY hello_factorial_declared \"runs.gone 60\")"; do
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
