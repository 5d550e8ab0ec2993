#!/usr/bin/env bash
# hardening.cmake, links_nothing.cmake and output_symbols.cmake pass objects as the build makes
# them and fail each fault they exist to catch, on small objects compiled here.
# Usage: object_checks_judge_test.sh --cmake=CMAKE --cxx=CXX --readelf=READELF --nm=NM --objdump=OBJDUMP
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare cmake cxx readelf nm objdump
named_args "cmake cxx readelf nm objdump" "$@"
make_work_dir
checks=$tests/build

# Each object: NAME, its compile options, and its source; unmarked has IBT without SHSTK.
objects=(
    marked "-fcf-protection" 'int f() { return 1; }'
    unmarked "-fcf-protection=branch" 'int f() { return 1; }'
    pure "" 'int factorial(int n) { return n < 2 ? 1 : n * factorial(n - 1); }'
    calls_out "" 'int helper(int); int factorial(int n) { return helper(n); }'
    syscall "" 'int factorial(int n) { asm volatile("syscall" ::: "rax", "rcx", "r11"); return n; }'
    no_factorial "" 'int product(int n) { return n * n; }'
    output "" '#include <iostream>
void f(); void g() { f(); std::cout << 1; }'
    to_cerr "" '#include <iostream>
void g() { std::cout << 1; std::cerr << 1; }'
    getenv "" '#include <cstdlib>
#include <iostream>
void g() { std::cout << (std::getenv("X") != nullptr); }'
    no_cout "" 'void f(); void g() { f(); }'
)
for ((i = 0; i < ${#objects[@]}; i += 3)); do
    printf '%s\n' "${objects[i + 2]}" >"$work/${objects[i]}.cpp"
    # shellcheck disable=SC2086 # the compile options, split
    "$cxx" -c -O2 ${objects[i + 1]} -o "$work/${objects[i]}.o" "$work/${objects[i]}.cpp" ||
        usage_error "$cxx cannot compile ${objects[i]}.cpp"
done
o=$work ln="-DNM=$nm;-DOBJDUMP=$objdump"
# Each case: NAME, whether the check passes, and the check's arguments before -P and after it.
cases=(
    "hardening_marked pass -DREADELF=$readelf hardening.cmake -- $o/marked.o $o/marked.o $o/marked.o"
    "hardening_unmarked fail -DREADELF=$readelf hardening.cmake -- $o/marked.o $o/unmarked.o $o/marked.o"
    "hardening_two_units fail -DREADELF=$readelf hardening.cmake -- $o/marked.o $o/marked.o"
    "links_nothing_pure pass $ln;-DLIBRARY=$o/pure.o links_nothing.cmake"
    "links_nothing_calls_out fail $ln;-DLIBRARY=$o/calls_out.o links_nothing.cmake"
    "links_nothing_syscall fail $ln;-DLIBRARY=$o/syscall.o links_nothing.cmake"
    "links_nothing_no_factorial fail $ln;-DLIBRARY=$o/no_factorial.o links_nothing.cmake"
    "output_symbols_calls pass -DNM=$nm;-DOBJECT=$o/output.o;-DCALLS=f() output_symbols.cmake"
    "output_symbols_call_missing fail -DNM=$nm;-DOBJECT=$o/output.o;-DCALLS=f()|h() output_symbols.cmake"
    "output_symbols_cerr fail -DNM=$nm;-DOBJECT=$o/to_cerr.o output_symbols.cmake"
    "output_symbols_getenv fail -DNM=$nm;-DOBJECT=$o/getenv.o output_symbols.cmake"
    "output_symbols_no_cout fail -DNM=$nm;-DOBJECT=$o/no_cout.o output_symbols.cmake"
)
for case in "${cases[@]}"; do
    read -r name wanted definitions script arguments <<<"$case"
    IFS=';' read -r -a definitions <<<"$definitions"
    verdict=fail
    # shellcheck disable=SC2086 # the objects, split
    if "$cmake" "${definitions[@]}" -P "$checks/$script" $arguments >"$work/$name.log" 2>&1; then
        verdict=pass
    fi
    [ "$verdict" = "$wanted" ] ||
        note_failure "[$name] $script did $verdict it, not $wanted: $(cat -- "$work/$name.log")"
done
[ "$failures" -ne 0 ] || echo "the object checks judge all ${#cases[@]} cases as they must"
exit "$failures"
