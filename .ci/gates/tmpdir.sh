# shellcheck shell=bash disable=SC2154 # .ci/run sets work
gate_tmpdir() {
    local dir
    any_checkout
    dir=$any_checkout_dir/build/dev
    find / -maxdepth 1 | LC_ALL=C sort >"$work/root.before"
    if TMPDIR=/nonexistent ctest --test-dir "$dir" -LE dist >"$work/tmpdir.log" 2>&1; then
        die "the tests passed with TMPDIR pointing nowhere"
    fi
    find / -maxdepth 1 | LC_ALL=C sort | diff -- "$work/root.before" - ||
        die "a test run with TMPDIR pointing nowhere wrote at /"
    [ -e "$work/paths/it's" ] || die "a test run deleted a file beside its checkout"
    cut -d: -f2- -- "$dir/Testing/Temporary/LastTestsFailed.log" >"$work/failed"
    LC_ALL=C ctest --test-dir "$dir" -N -L work_dir -LE dist | sed -n 's/^ *Test *#[0-9]*: //p' \
        >"$work/work_dir"
    [ -s "$work/work_dir" ] || die "no test has the label work_dir"
    tmpdir_verdict "$work/work_dir" "$work/failed" || {
        cat -- "$work/tmpdir.log"
        die "with TMPDIR pointing nowhere, other tests failed than those labelled work_dir"
    }
    echo "with TMPDIR pointing nowhere, the $(wc -l <"$work/failed") tests that make a work directory" \
        "fail, as they should, and the rest pass; nothing outside their directories is touched"
}

# tmpdir_verdict LABELLED FAILED: the tests of LABELLED (those labelled work_dir) that are not in
# FAILED, and those of FAILED that are not in LABELLED, one a line; fails when there is any.
tmpdir_verdict() {
    local wrong
    wrong=$(LC_ALL=C comm -23 <(LC_ALL=C sort -- "$1") <(LC_ALL=C sort -- "$2") |
        sed 's/^/passed without a work directory: /'
        LC_ALL=C comm -13 <(LC_ALL=C sort -- "$1") <(LC_ALL=C sort -- "$2") |
        sed 's/^/failed, though it makes none: /')
    [ -z "$wrong" ] || { echo "$wrong"; return 1; }
}
