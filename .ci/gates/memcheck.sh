# shellcheck shell=bash
gate_memcheck() {
    local program
    require_tool valgrind
    memcheck_build || die "the build failed"
    for program in build/memcheck/hello-factorial build/memcheck/tests/unit/unit_tests; do
        valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
            --errors-for-leak-kinds=definite,indirect "$program" >/dev/null ||
            die "valgrind found the errors above in $program"
        echo "$program: clean"
    done
}
