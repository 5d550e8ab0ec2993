#!/usr/bin/env bash
# Checks the copyright file of an install or a package for the licences of what is linked into the
# program. A static program holds parts of the GNU C Library and of GCC's C++ runtime, so its file
# must carry, each whole and as this system ships it: glibc's copyright file, the GCC Runtime
# Library Exception from GCC's, and the LGPL 2.1 and GPL 3, as their texts (an install, the
# portable archive) or as Debian's references to /usr/share/common-licenses (the package). A
# dynamic program's file is the program's own licence alone.
# Usage: licences_test.sh COPYRIGHT static-pie|dynamic full|package
set -euo pipefail
copyright=$1 linkage=$2 variant=$3
text=$(cat -- "$copyright")

fail() {
    echo "FAIL [$copyright]: $*"
    exit 1
}

# The lines of FILE from the first matching FROM to the first matching TO after it, as the
# continuation lines of a copyright field: each indented, blank ones as " .".
field_text() {  # field_text FILE [FROM TO]
    awk -v from="${2:-}" -v to="${3:-}" '
        !inside && (from == "" || $0 ~ from) { inside = 1 }
        inside { print /^[ \t]*$/ ? " ." : " " $0 }
        inside && to != "" && $0 ~ to { exit }' "$1"
}

carries() {  # carries WHAT FILE [FROM TO]: the copyright file holds that text of FILE, whole
    local wanted
    [ -s "$2" ] || fail "this system has no $2, to check $1 against"
    wanted=$(field_text "$2" "${3:-}" "${4:-}")
    [[ $text == *"$wanted"* ]] || fail "$1 is not there whole, as $2 has it"
}

licence_paragraphs=$(grep -cE '^License: (LGPL-2\.1-or-later|GPL-3-or-later with GCC-exception-3\.1)$' <<<"$text" || true)
case $linkage in
static-pie)
    [ "$licence_paragraphs" -eq 4 ] || fail "$licence_paragraphs paragraphs name the runtime's licences, not 4"
    carries "glibc's copyright file" /usr/share/doc/libc6/copyright
    gcc_copyright=$(printf '%s\n' /usr/share/doc/gcc-*-base/copyright | sort -V | tail -1)
    carries "the GCC Runtime Library Exception" "$gcc_copyright" '^GCC RUNTIME LIBRARY EXCEPTION$' 'requirements of the license of GCC\.$'
    if [ "$variant" = full ]; then
        carries "the LGPL 2.1" /usr/share/common-licenses/LGPL-2.1
        carries "the GPL 3" /usr/share/common-licenses/GPL-3
    else
        grep -q '/usr/share/common-licenses/LGPL-2\.1\.$' <<<"$text" || fail "no reference to the LGPL 2.1"
        grep -q 'can be found in /usr/share/common-licenses/GPL-3\.$' <<<"$text" || fail "no reference to the GPL 3"
    fi
    ;;
dynamic)
    [ "$licence_paragraphs" -eq 0 ] || fail "the dynamic program's copyright file names the runtime's licences"
    ;;
*)
    fail "no such linkage: $linkage"
    ;;
esac
echo "$copyright: the licences of a $linkage program"
