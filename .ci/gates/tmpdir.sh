# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir
# With TMPDIR unusable, each test labelled work_dir fails, every other test passes, none writes at /.
gate_tmpdir() {
    local name names passed=()
    workflow dev || die "the dev workflow failed"
    find / -maxdepth 1 | LC_ALL=C sort >"$gate_dir/root.before"
    TMPDIR=/nonexistent quietly tmpdir.others ctest --test-dir build/dev -LE '^(work_dir|dist)$' ||
        die "with TMPDIR pointing nowhere, tests failed that make no work directory"
    mapfile -t names < <(LC_ALL=C ctest --test-dir build/dev -N -L '^work_dir$' -LE '^dist$' |
        LC_ALL=C sed -n 's/^ *Test *#[0-9]*: //p')
    [ ${#names[@]} -gt 0 ] || die "no test has the label work_dir"
    for name in "${names[@]}"; do
        # The names are FOLDER.NAME, of letters, digits and underscores.
        if TMPDIR=/nonexistent ctest --test-dir build/dev -R "^${name//./\\.}\$" >/dev/null 2>&1; then
            passed+=("$name")
        fi
    done
    [ ${#passed[@]} -eq 0 ] || die "with TMPDIR pointing nowhere, these tests passed: ${passed[*]}"
    find / -maxdepth 1 | LC_ALL=C sort | diff -- "$gate_dir/root.before" - ||
        die "a test run with TMPDIR pointing nowhere wrote at /"
    echo "with TMPDIR pointing nowhere, the ${#names[@]} tests that make a work directory fail, as" \
        "they should, and the rest pass; nothing is written at /"
}
