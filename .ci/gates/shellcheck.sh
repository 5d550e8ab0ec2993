# shellcheck shell=bash
gate_shellcheck() {
    local files
    needs shellcheck shellcheck
    mapfile -t files < <(git ls-files -- '*.sh' .ci/run bench/run)
    shellcheck -x -- "${files[@]}" || die "shellcheck: the findings above"
    echo "shellcheck: ${#files[@]} scripts, no finding"
}
