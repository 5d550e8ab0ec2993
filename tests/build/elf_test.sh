#!/usr/bin/env bash
# Checks that the program is the ELF file the build says it is, with the hardening the release
# promises: position-independent (type DYN), GNU_RELRO with BIND_NOW, a non-executable stack, no text
# relocations and no segment both writable and executable. A static PIE also has no program
# interpreter, needs no shared library and, unless stripped, shows the C library's stack protector;
# a dynamic program has an interpreter and its libraries.
# Usage: elf_test.sh --readelf=READELF --program=PROGRAM --linkage=static-pie|dynamic
set -u
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare readelf program linkage
named_args "readelf program linkage" "$@"
# readelf's labels are translated in other locales.
export LC_ALL=C

# Every failure names the program and its linkage.
it="$program ($linkage)"

header=$("$readelf" -hW "$program") || fail "$it: $readelf cannot read the file"
segments=$("$readelf" -lW "$program") || fail "$it: $readelf cannot read the program headers"
dynamic=$("$readelf" -dW "$program") || fail "$it: $readelf cannot read the dynamic section"

grep -Eq '^ *Type: +DYN ' <<<"$header" || fail "$it: not position-independent: $(grep Type: <<<"$header")"

# Type and flags of each program header; the flags are one to three letters of R, W and E.
flags=$(awk '$1 ~ /^[A-Z_]+$/ && $2 ~ /^0x/ { f = ""; for (i = 7; i < NF; i++) f = f $i; print $1, f }' \
    <<<"$segments")
[ -n "$flags" ] || fail "$it: no program headers found"
grep -q '^GNU_RELRO ' <<<"$flags" || fail "$it: no GNU_RELRO segment"
grep -Eq '^GNU_STACK RW?$' <<<"$flags" ||
    fail "$it: the stack is executable or unmarked: $(grep GNU_STACK <<<"$flags")"
if grep -E ' [^ ]*W[^ ]*E' <<<"$flags"; then
    fail "$it: a segment is both writable and executable"
fi

grep -Eq '\((FLAGS|BIND_NOW)\) +.*BIND_NOW|\(BIND_NOW\)|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic" ||
    fail "$it: not bound immediately (no BIND_NOW)"
if grep -E '\(TEXTREL\)|\(FLAGS\) .*TEXTREL' <<<"$dynamic"; then
    fail "$it: text relocations"
fi

case $linkage in
static-pie)
    if grep -q '^INTERP ' <<<"$flags"; then
        fail "$it: has a program interpreter"
    fi
    # The static C library brings its stack protection along; only a file not yet stripped shows it.
    # Read whole, so that no reader quits before readelf is done.
    if ! is_stripped "$program"; then
        grep -Eq ' __stack_chk_fail$' <<<"$(LC_ALL=C "$readelf" -sW "$program")" ||
            fail "$it: no stack protection from the C library"
    fi
    if grep '(NEEDED)' <<<"$dynamic"; then
        fail "$it: needs shared libraries"
    fi
    ;;
dynamic)
    grep -q '^INTERP ' <<<"$flags" || fail "$it: no program interpreter"
    grep -q '(NEEDED)' <<<"$dynamic" || fail "$it: needs no shared library"
    ;;
*)
    usage_error "no such linkage: $linkage"
    ;;
esac
echo "$program: a $linkage ELF with RELRO, BIND_NOW, a non-executable stack, no W+X segment" \
    "and no text relocations"
