#!/usr/bin/env bash
# Each script with a skip path takes it where what it needs is missing, and says why, naming it:
# a missing tool (named by a variable, as a test can), a build without a start-up layout or without
# release artifacts, and elf_test.sh given a dynamic program where a static PIE was asked for.
# Usage: skip_paths_test.sh --readelf=READELF --program=PROGRAM --dynamic-program=DYNAMIC_PROGRAM
#                           --harness=CLI_HARNESS --manual=MANUAL_PAGE
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare readelf program dynamic_program harness manual
named_args "readelf program dynamic_program harness manual" "$@"
make_work_dir

# expect_skip WORD COMMAND...: COMMAND, run at once beside the others, is to exit 77 with a
# "SKIP: " line naming WORD.
words=() commands=()
expect_skip() {
    words+=("$1")
    shift
    commands+=("$*")
    in_background "${#words[@]}" "$@"
}

missing=$work/not-installed
for condition in pipe_writes reads_nothing; do
    expect_skip strace env HELLO_FACTORIAL_STRACE="$missing" \
        bash "$tests/cli/cli_test.sh" --program="$program" --condition="$condition"
done
expect_skip strace env HELLO_FACTORIAL_STRACE="$missing" bash "$tests/judges/judges_test.sh" \
    --program="$tests/judges/faulty_program.sh" --control="$program" --harness="$harness"
expect_skip mandoc env HELLO_FACTORIAL_MANDOC="$missing" \
    bash "$tests/build/man_test.sh" --manual="$manual" --changelog="$tests/../CHANGELOG" \
    --expected-output="$tests/expected_output.txt"
expect_skip 'linked the program dynamically' bash "$tests/build/elf_test.sh" --readelf="$readelf" \
    --program="$dynamic_program" --linkage=dynamic --static-requested=ON
printf 'startup_layout=none\nstartup_layout_note=the reason given\n' >"$work/build-record.txt"
expect_skip 'the reason given' bash "$tests/build/startup_order_test.sh" --nm=nm --readelf="$readelf" \
    --program="$program" --record="$work/build-record.txt" --compiler=GNU
mkdir "$work/no-artifacts"
expect_skip 'no release artifacts' bash "$tests/release/artifacts_test.sh" --build="$work/no-artifacts"
expect_skip 'no release artifacts' bash "$tests/release/unpacked_tree_test.sh" --cmake=cmake \
    --settings="$work/none" --dist="$work/none" --build="$work/no-artifacts"

wait
failures=0
for i in "${!words[@]}"; do
    status=$(cat -- "$work/$((i + 1)).status") || usage_error "no status for ${commands[i]}"
    if [ "$status" -ne 77 ] || ! grep -q -- "^SKIP: .*${words[i]}" "$work/$((i + 1)).out"; then
        echo "FAIL: ${commands[i]}: status $status, expected 77 and a SKIP line naming ${words[i]}:"
        sed 's/^/    /' -- "$work/$((i + 1)).out"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "every skip path skips, and says why"
