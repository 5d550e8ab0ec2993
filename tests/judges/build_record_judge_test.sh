#!/usr/bin/env bash
# build_record.cmake passes a record of the form CMakeLists.txt writes, and fails every other.
# Usage: build_record_judge_test.sh --cmake=CMAKE
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare cmake
named_args "cmake" "$@"
make_work_dir
good=$'linkage=static-pie\ncxx_compiler=/usr/bin/c++'
# Each case: NAME, whether the check passes it, and the record.
cases=(
    good pass "$good"
    dynamic pass $'linkage=dynamic\ncxx_compiler=/usr/bin/c++'
    no_linkage fail 'cxx_compiler=/usr/bin/c++'
    two_linkages fail "$good"$'\nlinkage=dynamic'
    other_linkage fail $'linkage=static\ncxx_compiler=/usr/bin/c++'
    relative_compiler fail $'linkage=static-pie\ncxx_compiler=c++'
    semicolon fail $'linkage=static-pie\ncxx_compiler=/usr/bin/c++;x'
    extra_line fail "$good"$'\nlinker=default'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    record=$work/${cases[i]}
    printf '%s\n' "${cases[i + 2]}" >"$record"
    verdict=fail
    if "$cmake" -DRECORD="$record" -P "$tests/build/build_record.cmake" >"$record.log" 2>&1; then
        verdict=pass
    fi
    [ "$verdict" = "${cases[i + 1]}" ] ||
        note_failure "[${cases[i]}] the check did $verdict it, not ${cases[i + 1]}: $(cat -- "$record.log")"
done
[ "$failures" -ne 0 ] || echo "build_record.cmake judges all $((${#cases[@]} / 3)) records as it must"
exit "$failures"
