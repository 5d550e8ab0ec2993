#!/usr/bin/env bash
# The manual page passes mandoc's lint and groff's warnings with nothing said.
# Usage: man_test.sh MANUAL_PAGE. Exits 77 (skipped) when mandoc or groff is missing.
set -u
page=$1
for tool in mandoc:mandoc groff:groff; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "SKIP: ${tool%%:*} is not installed (Debian package ${tool#*:})"
        exit 77
    fi
done
status=0
report=$(mandoc -T lint -W warning "$page" 2>&1) || status=1
if [ -n "$report" ] || [ $status -ne 0 ]; then
    echo "FAIL: mandoc: $report"
    exit 1
fi
report=$(groff -ww -z -man "$page" 2>&1) || status=1
if [ -n "$report" ] || [ $status -ne 0 ]; then
    echo "FAIL: groff: $report"
    exit 1
fi
# The page names the version this build is.
grep -q "^\.TH HELLO-FACTORIAL 1 .*\"hello-factorial [0-9]" "$page" || { echo "FAIL: no versioned .TH line"; exit 1; }
