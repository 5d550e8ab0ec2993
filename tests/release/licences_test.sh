#!/usr/bin/env bash
# Checks a copyright file: machine-readable, no paragraph or licence twice, and for a static program
# each runtime's licence whole, with the source dpkg says it comes from.
# Usage: licences_test.sh --copyright=FILE --build=BUILD_DIR --variant=full|package
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare copyright build variant
named_args "copyright build variant" "$@"
recorded() { record_key "$build/build-record.txt" "$1"; }
linkage=$(recorded linkage)

LC_ALL=C awk '
    function bad(why) { printf "line %d: %s\n", NR, why; if (++failed == 5) exit 1 }
    NR == 1 && !/^Format: / { bad("the first paragraph does not open with Format") }
    /^$/ { if (blank) bad("a second blank line"); blank = 1; delete fields; next }
    /^[ \t]+$/ { bad("a continuation line of blanks only, not \" .\"") }
    /^[ \t]/ { if (blank) bad("a paragraph opens with a continuation line"); blank = 0; next }
    /^[!-9;-~][!-9;-~]*:/ {
        name = tolower(substr($0, 1, index($0, ":") - 1))
        if (name in fields) bad("a second " name " field in the paragraph")
        fields[name] = 1; blank = 0; next
    }
    { bad("neither a field nor a continuation line") }
    END { if (failed) exit 1; if (blank) bad("a blank line at the end"); exit failed > 0 }' "$copyright" ||
    fail "$copyright is not machine-readable copyright"
# A paragraph is the text between blank lines; a License paragraph of its own opens with License.
LC_ALL=C awk -v RS= '
    $0 in seen { printf "paragraph %d repeats paragraph %d\n", NR, seen[$0]; failed = 1 }
    { seen[$0] = NR }
    /^License:/ {
        name = $0
        sub(/\n.*/, "", name)
        sub(/^License:[ \t]*/, "", name)
        sub(/[ \t]+$/, "", name)
        if (name in licence) {
            printf "paragraphs %d and %d both give the licence %s\n", licence[name], NR, name
            failed = 1
        }
        licence[name] = NR
    }
    END { exit failed }' "$copyright" || fail "$copyright repeats a paragraph or a licence"

# paragraph NAME LINE...: sets NAME to the one paragraph that holds each LINE as a line of its own.
paragraph() {
    local found
    found=$(WANTED=$(printf '%s\n' "${@:2}") LC_ALL=C awk -v RS= '
        BEGIN { wanted = split(ENVIRON["WANTED"], lines, "\n") }
        {
            for (i = 1; i <= wanted; i++) if (index("\n" $0 "\n", "\n" lines[i] "\n") == 0) next
            matches++; text = $0
        }
        END { if (matches == 1) print text; else print matches + 0 }' "$copyright")
    [[ $found == *$'\n'* ]] || fail "$copyright: $found paragraphs hold the lines: ${*:2}"
    printf -v "$1" '%s' "$found"
}

# The lines of FILE from the first matching FROM to the first matching TO after it, as the
# continuation lines of a copyright field: each indented, blank ones as " .".
field_text() {  # field_text FILE [FROM TO]
    awk -v from="${2:-}" -v to="${3:-}" '
        !inside && (from == "" || $0 ~ from) { inside = 1 }
        inside { print /^[ \t]*$/ ? " ." : " " $0 }
        inside && to != "" && $0 ~ to { exit }' "$1"
}

carries() {  # carries PARAGRAPH WHAT FILE [FROM TO]: PARAGRAPH holds that text of FILE, whole
    local wanted
    [ -s "$3" ] || fail "$copyright: this system has no $3, to check $2 against"
    wanted=$(field_text "$3" "${4:-}" "${5:-}")
    [[ $1 == *"$wanted"* ]] || fail "$copyright: $2 is not there whole, as $3 has it"
}

# built_from NAME LIBRARY...: sets NAME to the line naming the source that dpkg says the compiler's
# LIBRARY comes from, the same for each.
built_from() {
    local cxx library path package source sources=()
    cxx=$(recorded cxx_compiler)
    for library in "${@:2}"; do
        path=$(realpath -- "$("$cxx" -print-file-name="$library")")
        package=$(LC_ALL=C dpkg-query -S -- "$path" 2>/dev/null |
            sed -n 's/^\([^ ,]*\): \/.*/\1/p' | sed -n 1p)
        source=
        if [ -n "$package" ]; then
            source=$(dpkg-query -W -f '${source:Package}, version ${source:Version}' -- "$package")
        fi
        sources+=("${source:-unknown}")
    done
    [ "$(printf '%s\n' "${sources[@]}" | sort -u | wc -l)" -eq 1 ] ||
        fail "$copyright: ${*:2} come from different sources: ${sources[*]}"
    [ "${sources[0]}" != unknown ] || fail "$copyright: dpkg does not know where $2 comes from"
    printf -v "$1" '%s' " built from the Debian source package ${sources[0]}."
}

files=(Files: '*/bin/hello-factorial')
lgpl='License: LGPL-2.1-or-later'
gpl='License: GPL-3-or-later with GCC-exception-3.1'
case $linkage in
static-pie)
    declare glibc_source glibc_files gcc_source gcc_files lgpl_text gpl_text
    built_from glibc_source libc.a
    paragraph glibc_files "${files[*]}" "$lgpl" "$glibc_source"
    carries "$glibc_files" "glibc's copyright file" /usr/share/doc/libc6/copyright
    built_from gcc_source libstdc++.a libgcc.a
    paragraph gcc_files "${files[*]}" "$gpl" "$gcc_source"
    [[ $gcc_files == *'libstdc++ and libgcc'* ]] ||
        fail "$copyright: GCC's paragraph does not name its libraries"
    paragraph lgpl_text "$lgpl" \
        ' This library is free software; you can redistribute it and/or modify it under'
    paragraph gpl_text "$gpl" ' These libraries are free software; you can redistribute them and/or modify'
    gcc_copyright=$(printf '%s\n' /usr/share/doc/gcc-*-base/copyright | sort -V | tail -1)
    carries "$gpl_text" "the GCC Runtime Library Exception" "$gcc_copyright" \
        '^GCC RUNTIME LIBRARY EXCEPTION$' 'requirements of the license of GCC\.$'
    if [ "$variant" = full ]; then
        carries "$lgpl_text" "the LGPL 2.1" /usr/share/common-licenses/LGPL-2.1
        carries "$gpl_text" "the GPL 3" /usr/share/common-licenses/GPL-3
    else
        [[ $lgpl_text == *' /usr/share/common-licenses/LGPL-2.1.' ]] ||
            fail "$copyright: no reference to the LGPL 2.1"
        [[ $gpl_text == *' can be found in /usr/share/common-licenses/GPL-3.'$'\n'* ]] ||
            fail "$copyright: no reference to the GPL 3"
    fi
    ;;
dynamic)
    if grep -F -x -e "$lgpl" -e "$gpl" -- "$copyright"; then
        fail "$copyright: the dynamic program's copyright file names the runtime's licences"
    fi
    ;;
*)
    fail "$copyright: no such linkage: $linkage"
    ;;
esac
echo "$copyright: the machine-readable copyright of a $linkage program"
