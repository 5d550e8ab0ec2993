# shellcheck shell=bash
gate_shellcheck() {
    local files
    mapfile -t files < <(git ls-files -- '*.sh' .ci/run bench/run link/make_startup_order)
    shellcheck -x -- "${files[@]}" || die "shellcheck: the findings above"
    echo "shellcheck: ${#files[@]} scripts, no finding"
}
