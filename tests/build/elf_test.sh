#!/usr/bin/env bash
# The program is the hardened ELF file of its LINKAGE; a dynamic one is a fault where STATIC_PIE_COMPILER
# (the compiler the build asked for a static PIE) links a static PIE here.
# Usage: elf_test.sh --readelf=READELF --program=PROGRAM --linkage=static-pie|dynamic
#            [--static-pie-compiler=CXX]
set -u
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare readelf program linkage static_pie_compiler
named_args "readelf program linkage static_pie_compiler=" "$@"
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
# The stack among them: an executable one is RWE.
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
    # Functions the C++ runtime holds beside ones the program calls, which only --gc-sections drops;
    # only a file not yet stripped shows them.
    if ! is_stripped "$program"; then
        symbols=$("$readelf" -sW "$program") || fail "$it: $readelf cannot read the symbols"
        if grep -E ' (__cxa_bad_typeid|__cxa_guard_abort)$' <<<"$symbols"; then
            fail "$it: the unused sections of the static libraries were kept (no --gc-sections)"
        fi
    fi
    ;;
dynamic)
    grep -q '^INTERP ' <<<"$flags" || fail "$it: no program interpreter"
    if [ -n "$static_pie_compiler" ] && printf '#include <iostream>\nint main() { std::cout << 1; }\n' |
        "$static_pie_compiler" -x c++ -static-pie -o /dev/null - 2>/dev/null; then
        fail "$it: linked dynamically, where $static_pie_compiler links a static PIE"
    fi
    ;;
*)
    usage_error "no such linkage: $linkage"
    ;;
esac
echo "$program: a $linkage ELF with RELRO, BIND_NOW, a non-executable stack, no W+X segment" \
    "and no text relocations"
