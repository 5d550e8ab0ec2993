#!/usr/bin/env bash
# The licences test passes COPYRIGHT as it is and fails it with a paragraph or a licence given twice.
# Usage: licences_judge_test.sh --copyright=COPYRIGHT
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare copyright
named_args "copyright" "$@"
export LC_ALL=C
make_work_dir
mkdir -- "$work/build"
echo linkage=dynamic >"$work/build/build-record.txt"

# judged NAME STATUS: the licences test's status on work/NAME is STATUS.
judged() {
    local status=0
    bash "$tests/release/licences_test.sh" --copyright="$work/$1" --build="$work/build" --variant=full \
        >"$work/$1.log" 2>&1 || status=$?
    if [ "$status" -ne "$2" ]; then
        cat -- "$work/$1.log"
        fail "the licences test exits $status, not $2, on $1"
    fi
}

cp -- "$copyright" "$work/as_is"
judged as_is 0
paragraphs=$(awk -v RS= 'END { print NR }' "$copyright")
[ "$paragraphs" -ge 3 ] || usage_error "$copyright has $paragraphs paragraphs, too few to judge by"
for i in $(seq "$paragraphs"); do
    awk -v RS= -v i="$i" '{ print (NR > 1 ? "\n" : "") $0; if (NR == i) repeated = $0 }
        END { print "\n" repeated }' "$copyright" >"$work/repeated_$i"
    judged "repeated_$i" 1
done
# The first License paragraph of its own again, with other text.
awk -v RS= '{ print (NR > 1 ? "\n" : "") $0 } /^License:/ && !again { again = $0 }
    END { print "\n" again "\n ." "\n Other terms." }' "$copyright" >"$work/licence_again"
judged licence_again 1
echo "the licences test passes $copyright, and fails it with a paragraph or a licence given twice"
