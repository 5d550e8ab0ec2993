#!/usr/bin/env bash
# The skip summary (tests/skip_summary.cmake), run by CTest through the build's CTestCustom.cmake,
# prints the reason of each test this run skipped, and only those: in a work directory, a CTest
# project whose tests skip, pass after a skip, fail with a SKIP line, and list the project as
# judges.skip_rule does, which must not replace the run's log.
# Usage: skip_summary_test.sh --cmake=CMAKE --ctest=CTEST --custom=CTestCustom.cmake
#                             --summary=skip_summary.cmake
set -u
judges=$(dirname -- "${BASH_SOURCE[0]}")
# shellcheck source=shell/helpers.sh
source "$judges/../../shell/helpers.sh"
declare cmake ctest custom summary
named_args "cmake ctest custom summary" "$@"
make_work_dir
project=$work/project
mkdir -- "$project" "$work/listing" || exit 2
cp -- "$custom" "$project/CTestCustom.cmake" || usage_error "cannot read $custom"
cp -- "$summary" "$project/skip_summary.cmake" || usage_error "cannot read $summary"
printf 'subdirs([==[%s]==])\n' "$project" >"$work/listing/CTestTestfile.cmake"

# fixture_test NAME COMMAND...: a test of the project, as hello_factorial_test declares one.
fixture_test() {
    local name=$1 argument
    shift
    printf 'add_test(fixture.%s' "$name"
    for argument in "$@"; do
        printf ' [==[%s]==]' "$argument"
    done
    printf ')\nset_tests_properties(fixture.%s PROPERTIES LABELS fixture SKIP_RETURN_CODE 77)\n' "$name"
}
{
    fixture_test skips_first sh -c "echo 'SKIP: the first reason'; echo 'SKIP: said again'; exit 77"
    fixture_test passes sh -c "echo a line"
    fixture_test skips_second sh -c "echo before; echo 'SKIP: the second reason'; exit 77"
    fixture_test fails sh -c "echo 'SKIP: a reason, then a failure'; exit 1"
    fixture_test lists "$cmake" -DCTEST="$ctest" -DLISTING="$work/listing" -DSKIPS_FAIL=OFF \
        -P "$judges/skip_rule.cmake"
} >"$project/CTestTestfile.cmake"

(cd -- "$project" && LC_ALL=C "$ctest" >"$work/run" 2>&1)
grep -q '^Total Test time' -- "$work/run" || { cat -- "$work/run"; usage_error "ctest did not run"; }
printf '%s\n' "Skipped, and why:" "    fixture.skips_first: the first reason" \
    "    fixture.skips_second: the second reason" >"$work/expected"
# The summary: its heading and the indented lines that follow it.
awk '/^Skipped, and why:$/ { on = 1; print; next } on && /^    / { print; next } { on = 0 }' \
    "$work/run" >"$work/summary"
if ! diff -u -- "$work/expected" "$work/summary"; then
    echo "FAIL: the skip summary is not the reasons of the run's two skips; the run said:"
    sed 's/^/    /' -- "$work/run"
    exit 1
fi
echo "the skip summary names each skip of the run, with its own reason"
