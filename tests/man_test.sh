#!/usr/bin/env bash
# The manual page passes mandoc's lint and groff's warnings with nothing said, and is dated by the
# newest changelog entry.
# Usage: man_test.sh MANUAL_PAGE CHANGELOG. Exits 77 (skipped) when mandoc or groff is missing.
set -u
page=$1 changelog=$2
for tool in mandoc:mandoc groff:groff-base; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "SKIP: ${tool%%:*} is not installed (Debian package ${tool#*:})"
        exit 77
    fi
done

quiet() {  # quiet COMMAND...: the command succeeds and prints nothing
    local report
    if ! report=$("$@" 2>&1) || [ -n "$report" ]; then
        echo "FAIL: $1: $report"
        exit 1
    fi
}
quiet mandoc -T lint -W warning "$page"
quiet groff -ww -z -man "$page"
# The page names the version this build is.
grep -q "^\.TH HELLO-FACTORIAL 1 .*\"hello-factorial [0-9]" "$page" || { echo "FAIL: no versioned .TH line"; exit 1; }
released=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -1)" +%F)
grep -q "^\.TH HELLO-FACTORIAL 1 $released " "$page" || { echo "FAIL: the page is not dated $released"; exit 1; }
