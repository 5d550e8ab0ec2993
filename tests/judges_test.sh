#!/usr/bin/env bash
# Runs a faulty stand-in for the program under every condition of cli_test.sh and of the harness:
# each must fail it (exit 1), none may pass it. Exits 77 (skipped) when a condition could not be
# made here.
# Usage: judges_test.sh FAULTY_PROGRAM CLI_TEST SHELL_CONDITIONS HARNESS HARNESS_CONDITIONS
#        (the conditions joined by "|")
set -u
program=$1 cli_test=$2 harness=$4
expected=$(dirname "${BASH_SOURCE[0]}")/expected_output.txt
IFS='|' read -r -a shell_conditions <<<"$3"
IFS='|' read -r -a harness_conditions <<<"$5"
passed=() skipped=()

judge() {  # judge CONDITION COMMAND...: the command must fail the program
    local condition=$1 status
    shift
    "$@" >/dev/null 2>&1
    status=$?
    case $status in
    1) ;;
    77) skipped+=("$condition") ;;
    *) passed+=("$condition (status $status)") ;;
    esac
}
for condition in "${shell_conditions[@]}"; do
    judge "cli_test.sh $condition" bash "$cli_test" "$program" "$condition"
done
for condition in "${harness_conditions[@]}"; do
    judge "cli_harness $condition" "$harness" "$program" "$expected" "$condition"
done
if [ ${#passed[@]} -gt 0 ]; then
    echo "FAIL: ${program##*/} was not failed by: ${passed[*]}"
    exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
    echo "SKIP: these conditions cannot be made here: ${skipped[*]}"
    exit 77
fi
echo "${program##*/}: failed by all $((${#shell_conditions[@]} + ${#harness_conditions[@]})) conditions"
