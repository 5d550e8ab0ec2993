#!/usr/bin/env bash
# Runs a faulty stand-in for the program under every condition that cli_test.sh and the harness
# list: each must fail it (exit 1). None may pass it, and none may answer otherwise (a usage error
# is exit 2). The count of conditions judged must be the count the two list. Exits 77 (skipped),
# naming what is missing, when a condition could not be made here.
# Usage: judges_test.sh --program=FAULTY_PROGRAM --harness=CLI_HARNESS
set -u
tests=$(dirname "${BASH_SOURCE[0]}")/..
# shellcheck source=tests/named_args.sh
source "$tests/named_args.sh"
declare program harness
named_args "program harness" "$@"
cli_test=$tests/cli/cli_test.sh
expected=$tests/expected_output.txt
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory in ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -rf -- "$work"' EXIT
mapfile -t shell_conditions < <(bash "$cli_test" --list)
mapfile -t harness_conditions < <("$harness" --list)
wanted=$((${#shell_conditions[@]} + ${#harness_conditions[@]}))
passed=() skipped=() judged=0

judge() {  # judge CONDITION COMMAND...: the command must fail the program
    local condition=$1 status
    shift
    "$@" >"$work/out" 2>&1
    status=$?
    case $status in
    1) judged=$((judged + 1)) ;;
    77) skipped+=("$condition: $(sed -n 's/^SKIP: //p' "$work/out" | head -1)") ;;
    *) passed+=("$condition (status $status)") ;;
    esac
}
for condition in "${shell_conditions[@]}"; do
    judge "cli_test.sh $condition" bash "$cli_test" --program="$program" --condition="$condition"
done
for condition in "${harness_conditions[@]}"; do
    judge "cli_harness $condition" "$harness" "$program" "$expected" "$condition"
done
if [ ${#passed[@]} -gt 0 ]; then
    echo "FAIL: ${program##*/} was not failed by: ${passed[*]}"
    exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
    printf -v list '%s, ' "${skipped[@]}"
    echo "SKIP: these conditions cannot be made here: ${list%, }"
    exit 77
fi
if [ "$wanted" -lt 2 ] || [ "$judged" -ne "$wanted" ]; then
    echo "FAIL: $judged conditions judged, of the $wanted that cli_test.sh and the harness list"
    exit 1
fi
echo "${program##*/}: failed by all $judged conditions"
