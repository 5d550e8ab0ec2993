#!/usr/bin/env bash
# Fails when link/startup.order has gone stale: it names a function or object that the linked
# program no longer has (after a toolchain change, say). Regenerate it with link/make_startup_order.
# Usage: startup_order_test.sh NM PROGRAM ORDER
set -euo pipefail
nm=$1 program=$2 order=$3

[ -s "$order" ] || { echo "FAIL: $order is empty"; exit 1; }
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
"$nm" --defined-only "$program" | awk '{ print $NF }' | LC_ALL=C sort -u >"$defined"
stale=$(LC_ALL=C sort -u "$order" | LC_ALL=C comm -23 - "$defined")
if [ -n "$stale" ]; then
    echo "FAIL: $order names $(wc -l <<<"$stale") symbols that $program does not have; run link/make_startup_order:"
    head -20 <<<"$stale"
    exit 1
fi
echo "$order: all $(wc -l <"$order") names are in the program"
