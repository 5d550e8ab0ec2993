#!/usr/bin/env bash
# elf_test.sh passes small programs linked as the build links, and fails each fault of a link.
# Usage: elf_judge_test.sh --cxx=CXX --readelf=READELF
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare cxx readelf
named_args "cxx readelf" "$@"
make_work_dir
printf '#include <iostream>\nint main() { std::cout << 1 << std::endl; }\n' >"$work/p.cpp"
"$cxx" -c -fPIC -o "$work/p.o" "$work/p.cpp" || usage_error "$cxx cannot compile $work/p.cpp"
# A segment both writable and executable, and a relocation of code.
note='.section .note.GNU-stack,"",@progbits'
printf '%s\n' "$note" '.section .wx,"awx",@progbits' '.byte 0' >"$work/wx.s"
printf '%s\n' "$note" .text '.globl here' 'here: .quad here' >"$work/textrel.s"
# A compiler that links anything but a static PIE.
printf '%s\n' '#!/bin/sh' 'case " $* " in *" -static-pie "*) exit 1 ;; esac' \
    "exec $(printf %q "$cxx") \"\$@\"" >"$work/no_static_pie"
chmod +x -- "$work/no_static_pie"
for object in wx textrel; do
    "$cxx" -c -x assembler -o "$work/$object.o" "$work/$object.s" ||
        usage_error "$cxx cannot assemble $object.s"
done

# judged NAME LINKAGE STATIC_PIE_COMPILER LINK_OPTION...: elf_test.sh's status on p.o linked so.
# shellcheck disable=SC2317,SC2329 # called through in_background
judged() {
    local name=$1 linkage=$2 compiler=$3
    shift 3
    "$cxx" -o "$work/$name" "$work/p.o" "$@" || { echo "cannot link: $*"; return 2; }
    bash "$tests/build/elf_test.sh" --readelf="$readelf" --program="$work/$name" --linkage="$linkage" \
        --static-pie-compiler="$compiler"
}
now=-Wl,-z,relro,-z,now
static="-static-pie $now -Wl,--gc-sections"
# Each case: NAME, the status elf_test.sh must give, the linkage it is told, the compiler that
# asked for a static PIE (none: -), and the link's options.
cases=(
    "static_pie 0 static-pie - $static"
    "dynamic 0 dynamic - -pie $now"
    "dynamic_no_static_pie_here 0 dynamic $work/no_static_pie -pie $now"
    "no_gc_sections 1 static-pie - -static-pie $now"
    "lazy 1 static-pie - -static-pie -Wl,-z,relro -Wl,--gc-sections"
    "no_relro 1 static-pie - -static-pie -Wl,-z,norelro,-z,now -Wl,--gc-sections"
    "exec_stack 1 static-pie - $static -Wl,-z,execstack"
    "not_pie 1 dynamic - -no-pie $now"
    "dynamic_as_static 1 static-pie - -pie $now"
    "static_as_dynamic 1 dynamic - $static"
    "dynamic_lazy 1 dynamic - -pie -Wl,-z,relro"
    "dynamic_fallback 1 dynamic $cxx -pie $now"
    "shared_object 1 dynamic - -shared $now"
    "w_and_x 1 dynamic - -pie $now $work/wx.o"
    "text_relocations 1 dynamic - -pie $now $work/textrel.o"
)
for case in "${cases[@]}"; do
    read -r name status linkage compiler options <<<"$case"
    [ "$compiler" != - ] || compiler=
    # shellcheck disable=SC2086 # the link's options, split
    in_background "$name" judged "$name" "$linkage" "$compiler" $options
done
wait
for case in "${cases[@]}"; do
    read -r name status _ <<<"$case"
    [ "$(cat -- "$work/$name.status")" = "$status" ] ||
        note_failure "[$name] elf_test.sh exits $(cat -- "$work/$name.status"), not $status:" \
            "$(cat -- "$work/$name.out")"
done
[ "$failures" -ne 0 ] || echo "elf_test.sh judges all ${#cases[@]} links as it must"
exit "$failures"
