# shellcheck shell=bash disable=SC2154 # .ci/run sets work
gate_c_helpers() {
    local helper
    for helper in bench/*.c link/*.c; do
        gcc -std=c11 -O2 -Wall -Wextra -Werror -o "$work/$(basename -- "$helper" .c)" "$helper" ||
            die "$helper does not compile warning-free"
        echo "$helper: no warning"
    done
}
