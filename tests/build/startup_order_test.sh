#!/usr/bin/env bash
# Fails when the start-up layout the build applied has gone stale (it names a function
# that the linked program does not have, after a toolchain change, say: regenerate it with
# link/make_startup_order), or when the program was not linked by lld, which applies it. Exits 2
# when the build applies no layout, with the reason the build recorded, and on a build by another
# compiler than g++.
# Usage: startup_order_test.sh --nm=NM --readelf=READELF --program=PROGRAM --record=BUILD_RECORD
#                              --compiler=COMPILER_ID
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare nm readelf program record compiler
named_args "nm readelf program record compiler" "$@"
source_dir=$(dirname "${BASH_SOURCE[0]}")/../..
export LC_ALL=C

layout=$(record_key "$record" startup_layout)
[ "$layout" != none ] ||
    usage_error "no start-up layout applies: $(record_key "$record" startup_layout_note)"
# The layout names g++'s functions; another compiler names a few of the program's own otherwise.
[ "$compiler" = GNU ] ||
    usage_error "the start-up layout is checked on the g++ build it is made from, not on a $compiler build"
order=$source_dir/$layout
[ -s "$order" ] || fail "$order is empty or missing"
comment=$("$readelf" -p .comment "$program")
grep -q 'Linker: .*LLD' <<<"$comment" ||
    fail "$program was not linked by lld, so $layout did not apply"

make_work_dir
defined=$work/defined
"$nm" --defined-only "$program" | awk '{ print $NF }' | LC_ALL=C sort -u >"$defined"
stale=$(grep -v '^#' "$order" | LC_ALL=C sort -u | LC_ALL=C comm -23 - "$defined")
if [ -n "$stale" ]; then
    fail "$layout names $(wc -l <<<"$stale") symbols that $program does not have;" \
        "run link/make_startup_order:"$'\n'"$(head -20 <<<"$stale")"
fi
echo "$layout: all $(grep -vc '^#' "$order") names are in the program, linked by lld"
