#!/usr/bin/env bash
# changelog.cmake takes a newest CHANGELOG entry for the version, and refuses others, saying what to do.
# Usage: changelog_test.sh --cmake=CMAKE --module=CHANGELOG_CMAKE
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake module
named_args "cmake module" "$@"
export LC_ALL=C
make_work_dir

# CASE|VERSION|DATE|STATUS|WORDS: the newest entry, for 1.2.3, dated after its '>' by DATE, read for
# VERSION: how changelog.cmake ends, and what it says.
mismatch="is 'hello-factorial (1.2.3) unstable; urgency=medium', not one for 1.2.4: set project(VERSION)"
mismatch+=" in CMakeLists.txt, or add a CHANGELOG entry for 1.2.4"
cases=(
    "as_is|1.2.3|  Sat, 19 Dec 2026 06:00:00 +0000|0|"
    "other_version|1.2.4|  Sat, 19 Dec 2026 06:00:00 +0000|1|$mismatch"
    "one_space|1.2.3| Sat, 19 Dec 2026 06:00:00 +0000|1|lacks two spaces before its date: Debian's format"
    "no_date|1.2.3|  Sat, 39 Dec 2026 06:00:00 +0000|1|has no date that date(1) reads"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name version date wanted words <<<"$case"
    printf '%s\n' "hello-factorial (1.2.3) unstable; urgency=medium" "" "  * A change." "" \
        " -- hello-factorial developers <hello-factorial@example.org>$date" "" \
        "hello-factorial (1.2.2) unstable; urgency=medium" "" "  * A change." "" \
        " -- hello-factorial developers <hello-factorial@example.org>  Fri, 18 Dec 2026 06:00:00 +0000" \
        >"$work/$name"
    status=0
    "$cmake" -Dchangelog="$work/$name" -DPROJECT_VERSION="$version" -P "$module" >"$work/$name.log" 2>&1 ||
        status=$?
    if [ "$status" -ne "$wanted" ] || [[ $(unwrapped "$work/$name.log") != *"$words"* ]]; then
        cat -- "$work/$name.log"
        fail "[$name] changelog.cmake exited $status, not $wanted saying: $words"
    fi
    echo "$name: changelog.cmake exited $status"
done
