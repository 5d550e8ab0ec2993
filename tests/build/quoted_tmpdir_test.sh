#!/usr/bin/env bash
# Configure stops, naming TMPDIR, where TMPDIR holds a quote; with one it would find no GoogleTest.
# Usage: quoted_tmpdir_test.sh --cmake=CMAKE --source=SOURCE_DIR
set -u
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake source
named_args "cmake source" "$@"
make_work_dir
for quote in "'" '"'; do
    tmpdir="$work/a${quote}b"
    mkdir -- "$tmpdir" || usage_error "cannot make $tmpdir"
    if env -u CI TMPDIR="$tmpdir" "$cmake" -S "$source" -B "$work/build" >"$work/log" 2>&1; then
        fail "configure passed with TMPDIR=$tmpdir"
    fi
    [[ $(unwrapped "$work/log") == *"TMPDIR"*"$tmpdir"* ]] ||
        fail "configure with TMPDIR=$tmpdir did not say why it stopped: $(cat -- "$work/log")"
    rm -rf -- "$work/build"
done
echo "configure refuses a TMPDIR holding a quote, naming it"
