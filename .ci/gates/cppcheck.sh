# shellcheck shell=bash
gate_cppcheck() {
    local help exhaustive=()
    require_tool cppcheck
    memcheck_build || die "the build failed"
    # Every branch analysed, where this cppcheck takes the option (2.11 and later).
    help=$(cppcheck --help)
    [[ $help != *--check-level=* ]] || exhaustive=(--check-level=exhaustive)
    cppcheck --enable=warning,style,performance,portability --library=googletest --error-exitcode=1 \
        --quiet --inline-suppr "${exhaustive[@]}" --project=build/memcheck/compile_commands.json ||
        die "cppcheck: the findings above"
    echo "cppcheck: no finding"
}
