#!/usr/bin/env bash
# Every condition of cli_test.sh and the harness fails the faulty PROGRAM, quoting what it said on
# standard error, but those BLIND to its fault, which pass it; and passes the CONTROL. Each counted.
# Usage: judges_test.sh --program=FAULTY_PROGRAM --control=PROGRAM --harness=CLI_HARNESS
#            --expected-output=EXPECTED_OUTPUT [--blind=CONDITION,...]
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare program control harness expected_output blind
named_args "program control harness expected_output blind=" "$@"
runnable "$program"
runnable "$control"
runnable "$harness"
cli_test=$tests/cli/cli_test.sh
expected=$expected_output
readable "$expected"
make_work_dir
shell_list=$(bash "$cli_test" --list) || usage_error "cli_test.sh cannot list its conditions"
harness_list=$("$harness" --list) || usage_error "$harness cannot list its conditions"
mapfile -t shell_conditions <<<"$shell_list"
mapfile -t harness_conditions <<<"$harness_list"
said=$("$program" 2>&1 >/dev/null </dev/null | head -1)

# start RUN COMMAND...: runs COMMAND in the background, as RUN.
runs=()
start() {
    runs+=("$1")
    shift
    in_background "${#runs[@]}" "$@"
}
# count FIRST LAST: sorts runs FIRST to LAST (from 1) as judged (failed, exit 1), unmade (the
# condition cannot be made, exit 2, with the judge's reason) or passed (any other status); and
# lists as unquoted those judged whose FAIL message, from its first line on, does not quote what the
# stand-in said.
count() {
    local i status
    passed=() unmade=() unquoted=() judged=0
    for ((i = $1; i <= $2; i++)); do
        status=$(cat -- "$work/$i.status") || usage_error "no status for ${runs[i - 1]}"
        case $status in
        1)
            judged=$((judged + 1))
            if [ -n "$said" ] && ! sed -n '/^FAIL/,$p' -- "$work/$i.out" | grep -qF -- "$said"; then
                unquoted+=("${runs[i - 1]}: $(grep -m 1 '^FAIL' -- "$work/$i.out")")
            fi
            ;;
        2) unmade+=("${runs[i - 1]}: $(head -1 -- "$work/$i.out")") ;;
        *) passed+=("${runs[i - 1]} (status $status)") ;;
        esac
    done
}
# cannot_judge: exits 2 naming the conditions that cannot be made here, if any.
cannot_judge() {
    local list
    if [ ${#unmade[@]} -gt 0 ]; then
        printf -v list '%s; ' "${unmade[@]}"
        usage_error "these conditions cannot be made here: ${list%; }"
    fi
}

start "cli_test.sh file" bash "$cli_test" --program="$control" --expected-output="$expected" --condition=file
start "cli_harness file_size_zero" "$harness" "$control" "$expected" file_size_zero
# blind_run RUN CONDITION: RUN is to pass the stand-in where CONDITION is blind to its fault.
blind_runs=()
blind_run() {
    if [[ ",$blind," == *",$2,"* ]]; then
        blind_runs+=("$1 (status 0)")
    fi
}
for condition in "${shell_conditions[@]}"; do
    start "cli_test.sh $condition" bash "$cli_test" --program="$program" --expected-output="$expected" \
        --condition="$condition"
    blind_run "cli_test.sh $condition" "$condition"
done
for condition in "${harness_conditions[@]}"; do
    start "cli_harness $condition" "$harness" "$program" "$expected" "$condition"
    blind_run "cli_harness $condition" "$condition"
done
IFS=, read -r -a blind_names <<<"$blind"
[ "${#blind_names[@]}" -eq "${#blind_runs[@]}" ] ||
    usage_error "--blind=$blind names conditions that are not listed"
wait
count 1 2
cannot_judge
# The control: a count that took a pass for a failure would pass every stand-in. Both with status
# 0: a judge that exits otherwise is broken, whatever it judged.
if [ "$judged" -ne 0 ] || [ "${passed[*]}" != "${runs[0]} (status 0) ${runs[1]} (status 0)" ]; then
    fail "the control ${control##*/} is not passed by both judges, and not counted as passed:" \
        "$judged judged, passed by: ${passed[*]}; they say:"$'\n'"$(cat -- "$work/1.out" "$work/2.out")"
fi
count 3 "${#runs[@]}"
if [ "${passed[*]}" != "${blind_runs[*]}" ]; then
    fail "${program##*/} was passed by: ${passed[*]:-none}; of these, only those blind to its fault may:" \
        "${blind_runs[*]:-none}"
fi
cannot_judge
if [ ${#unquoted[@]} -gt 0 ]; then
    printf -v list '%s\n' "${unquoted[@]}"
    fail "these FAIL messages do not quote what ${program##*/} said, \"$said\":"$'\n'"${list%$'\n'}"
fi
echo "${program##*/}: failed by all $judged conditions that can see its fault"
