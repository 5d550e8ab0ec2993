# shellcheck shell=bash
gate_shellcheck() {
    local files
    require_tool shellcheck
    mapfile -t files < <(git ls-files -- '*.sh' .ci/run bench/run)
    shellcheck -x -- "${files[@]}" || die "shellcheck: the findings above"
    echo "shellcheck: ${#files[@]} scripts, no finding"
}
