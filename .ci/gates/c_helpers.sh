# shellcheck shell=bash disable=SC2154 # .ci/run sets work
gate_c_helpers() {
    local helper line_macros
    needs gcc gcc
    # bench/'s C peers take the program's lines from the expected output, as bench/run builds them.
    line_macros=$(output_macros tests/expected_output.txt)
    mapfile -t line_macros <<<"$line_macros"
    for helper in $(git ls-files -- 'bench/*.c'); do
        gcc -std=c11 -O2 -Wall -Wextra -Werror "${line_macros[@]}" -o "$work/$(basename -- "$helper" .c)" \
            "$helper" ||
            die "$helper does not compile warning-free"
        echo "$helper: no warning"
    done
}
