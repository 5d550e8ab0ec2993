#!/usr/bin/env bash
# The shell helpers judged on fixtures: each fails what it must and passes what it must, and none
# that returns leaves its caller a variable, new or changed, beyond those it says it sets. Each case
# runs in a subshell of its own, so that a helper's exit ends only the case.
# Usage: helpers_test.sh
set -u
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
[ $# -eq 0 ] || usage_error "takes no arguments"
make_work_dir
[[ -n ${work:-} && -d $work ]] || usage_error "make_work_dir made no work directory"

# Fixtures.
mkdir -- "$work/dir"
printf 'text\n' >"$work/file"
printf '#!/bin/sh\n' >"$work/script"
chmod +x -- "$work/script"
objcopy --add-symbol probe=0 -- "$(type -P true)" "$work/unstripped" ||
    usage_error "objcopy cannot give a copy of true a symbol table"
strip -o "$work/stripped" -- "$work/unstripped" || usage_error "strip cannot strip $work/unstripped"
printf 'linkage=static-pie\nlinkage_note=a=b\n' >"$work/record"
printf '%s\n' '0a  hello-factorial_1.0_amd64.deb' '0b *hello-factorial-1.0-x86_64-linux.tar.gz' \
    '0c  hello-factorial-1.0.tar.gz' >"$work/sums"
printf '%s\n' '0a  hello-factorial_1.0_amd64.deb' '0b  hello-factorial_1.1_amd64.deb' >"$work/two_debs"
printf '%s\n' '0c  hello-factorial-1.0.tar.gz' >"$work/source_only"
printf '%s\n' 'say "hi" \ now?' 'bye' >"$work/lines"
printf '%s\n' '# TOOL PACKAGE' 'no-such-tool a-package' 'other-tool b-package' >"$work/tools"

# prints OUT ERR STATUS: OUT on standard output and ERR on standard error, each unless empty, and
# exits STATUS: what expect_status judges.
prints() {
    [ -z "$1" ] || echo "$1"
    [ -z "$2" ] || echo "$2" >&2
    return "$3"
}
# with_environment NAME=VALUE COMMAND...: COMMAND with NAME exported, as the environment gives it.
with_environment() {
    export "${1?}"
    "${@:2}"
}
# with_tools TABLE COMMAND...: COMMAND with TABLE as the table of tools.
with_tools() {
    local helpers_tools=$1
    "${@:2}"
}
# background_ran: in_background's output and status files, once it is done.
background_ran() {
    in_background ran prints out err 3
    wait
    echo "$(<"$work/ran.out") $(<"$work/ran.status")"
}
# work_dir_lifetime: make_work_dir and at_exit in a subshell of their own: the exit commands run,
# with their arguments as given, while the directory is there; then it is gone.
work_dir_lifetime() {
    local said made
    said=$(
        make_work_dir
        at_exit ls -d -- "$work"
        at_exit printf '[%s]\n' 'two words'
        echo "$work"
    )
    made=${said%%$'\n'*}
    [[ $made == "${TMPDIR:-/tmp}"/* && ! -e $made ]] || echo "left behind: $made"
    echo "${said//"$made"/WORK}"
}

# self NAME STATUS SETS SAYS COMMAND...: a case. COMMAND, calling a helper, is to exit STATUS. At
# status 2 it says SAYS (a glob) on standard error and nothing on standard output; otherwise SAYS on
# standard output, followed by NAME=VALUE for each variable of SETS, and nothing on standard error.
# Where it returns, its caller's variables but SETS are as they were, as declare -p shows them
# before and after. The cases run at once, once all are known, each in a subshell with a work
# directory of its own.
names=() wants=() sets=() sayings=() commands=()
self() {
    local command
    printf -v command '%q ' "${@:5}"
    names+=("$1") wants+=("$2") sets+=("$3") sayings+=("$4") commands+=("$command")
}

# judge_cases: runs the cases and says FAIL for each that goes otherwise. Its verdicts take none of
# the helpers, which are what is judged.
judge_cases() {
    local i at status stream other text wrong=0 pids=() dirs=()
    for i in "${!names[@]}"; do
        dirs+=("$work/case$i")
    done
    mkdir -- "${dirs[@]}" || usage_error "cannot make the cases' directories in $work"
    for i in "${!names[@]}"; do
        at=$work/case$i
        (
            # shellcheck disable=SC2086 # a list of names
            unset -v ${sets[i]}
            # "_", the last word of the command before, is the same at each.
            : same
            declare -p >"$at/before"
            # In the case's own work directory, for the helpers that write there.
            work=$at eval "${commands[i]}"
            # Kept where declare -p does not look.
            set -- "$?"
            for self_name in ${sets[i]}; do
                printf '%s=%s\n' "$self_name" "${!self_name-(unset)}"
            done
            # shellcheck disable=SC2086
            unset -v self_name ${sets[i]}
            : same
            declare -p >"$at/after"
            exit "$1"
        ) >"$at/out" 2>"$at/err" &
        pids+=("$!")
    done
    for i in "${!names[@]}"; do
        at=$work/case$i status=0
        wait "${pids[i]}" || status=$?
        if [ "${wants[i]}" -eq 2 ]; then
            stream=err other=out
        else
            stream=out other=err
        fi
        text=$(<"$at/$stream")
        # shellcheck disable=SC2053 # SAYS is a glob
        if [ "$status" -ne "${wants[i]}" ]; then
            echo "FAIL: [${names[i]}] exit status $status, not ${wants[i]}: $(<"$at/out") $(<"$at/err")"
            wrong=1
        elif [[ $text != ${sayings[i]} ]]; then
            echo "FAIL: [${names[i]}] said on standard $stream: $text"$'\n'"not: ${sayings[i]}"
            wrong=1
        elif [ -s "$at/$other" ]; then
            echo "FAIL: [${names[i]}] said on standard $other: $(<"$at/$other")"
            wrong=1
        elif [ -e "$at/after" ] && [ "$(<"$at/before")" != "$(<"$at/after")" ]; then
            echo "FAIL: [${names[i]}] changed its caller's variables (< before, > after):"
            diff -- "$at/before" "$at/after"
            wrong=1
        fi
    done
    [ "$wrong" -eq 0 ] || exit 1
    echo "the helpers judge, and keep to themselves, as they say: ${#names[@]} cases"
}

# Each case: NAME, STATUS, the variables it may set, what it says (a glob), and the command.
self expect_status.passes 0 "out err" $'out=o\nerr=e' expect_status 3 prints o e 3
self expect_status.higher 1 "out err" 'FAIL: * exited 2, not 1:*' expect_status 1 prints '' e 2
self expect_status.lower 1 "out err" 'FAIL: * exited 1, not 2:*' expect_status 2 prints '' e 1
self expect_status.zero 1 "out err" 'FAIL: * exited 0, not 1:*' expect_status 1 prints o '' 0
self expect_status.not_zero 1 "out err" 'FAIL: * exited 1, not 0:*' expect_status 0 prints o '' 1
self expect_status.usage 0 "out err" $'out=\nerr=why' expect_status 2 prints '' why 2
self expect_status.usage_output 1 "out err" 'FAIL: * exited 2 printing o, why*' expect_status 2 prints o why 2
self expect_status.usage_silent 1 "out err" 'FAIL: * exited 2 saying nothing on standard error*' \
    expect_status 2 prints '' '' 2

self readable.file 0 "" "" readable "$work/file" "$work/script"
self readable.directory 2 "" "helpers_test.sh: cannot read $work/dir" readable "$work/dir"
self readable.missing 2 "" "helpers_test.sh: cannot read $work/missing" readable "$work/missing"
self readable.second_missing 2 "" "helpers_test.sh: cannot read $work/missing" \
    readable "$work/file" "$work/missing"

self runnable.program 0 "" "" runnable "$work/script"
self runnable.directory 2 "" "helpers_test.sh: cannot run $work/dir: *" runnable "$work/dir"
self runnable.not_executable 2 "" "helpers_test.sh: cannot run $work/file: *" runnable "$work/file"
self runnable.missing 2 "" "helpers_test.sh: cannot run $work/missing: *" runnable "$work/missing"

self release_artifact.deb 0 "" hello-factorial_1.0_amd64.deb release_artifact "$work/sums" deb
self release_artifact.portable 0 "" hello-factorial-1.0-x86_64-linux.tar.gz \
    release_artifact "$work/sums" portable
self release_artifact.source 0 "" hello-factorial-1.0.tar.gz release_artifact "$work/sums" source
self release_artifact.two 2 "" "helpers_test.sh: $work/two_debs lists 2 artifacts of the kind deb, not one" \
    release_artifact "$work/two_debs" deb
self release_artifact.none 2 "" \
    "helpers_test.sh: $work/source_only lists 0 artifacts of the kind portable, not one" \
    release_artifact "$work/source_only" portable
self release_artifact.unknown_kind 2 "" "helpers_test.sh: no such kind of release artifact: rpm *" \
    release_artifact "$work/sums" rpm
self release_artifact.no_sums 2 "" "helpers_test.sh: cannot read $work/missing" \
    release_artifact "$work/missing" deb

self is_stripped.stripped 0 "" "" is_stripped "$work/stripped"
self is_stripped.unstripped 1 "" "" is_stripped "$work/unstripped"
self is_stripped.not_elf 2 "" "*helpers_test.sh: readelf cannot read $work/file" is_stripped "$work/file"

self record_key.value 0 "" static-pie record_key "$work/record" linkage
self record_key.value_with_equals 0 "" a=b record_key "$work/record" linkage_note
self record_key.prefix_of_a_key 0 "" "" record_key "$work/record" link
self record_key.missing_file 2 "" "helpers_test.sh: cannot read $work/missing" \
    record_key "$work/missing" linkage

self named_args.given 0 "program dynamic_program" $'program=p\ndynamic_program=d' \
    named_args "program dynamic_program" --dynamic-program=d --program=p
self named_args.values_kept_whole 0 "a b" $'a=x=y z\nb=' named_args "a b" "--a=x=y z" --b=
self named_args.default 0 "mode" mode=slow named_args "mode=slow"
self named_args.default_overridden 0 "mode" mode=fast named_args "mode=slow" --mode=fast
self named_args.helpers_own_names 0 "name argument takes names" \
    $'name=1\nargument=2\ntakes=3\nnames=4' \
    named_args "name argument takes names" --name=1 --argument=2 --takes=3 --names=4
self named_args.helpers_own_prefix 2 "" "helpers_test.sh: named_args cannot take helpers_work" \
    named_args "helpers_work" --helpers-work=w
self named_args.unknown 2 "" \
    "helpers_test.sh: unknown argument: --bogus=1 (takes --NAME=VALUE for: program)" \
    named_args "program" --program=p --bogus=1
self named_args.no_value 2 "" "helpers_test.sh: unknown argument: --program *" named_args "program" --program
self named_args.not_an_option 2 "" "helpers_test.sh: unknown argument: p *" named_args "program" p
self named_args.not_a_name 2 "" "helpers_test.sh: unknown argument: --a b=x *" \
    named_args "a b" --a=1 --b=2 "--a b=x"
self named_args.missing 2 "" "helpers_test.sh: --dynamic-program=VALUE is missing" \
    named_args "program dynamic_program" --program=p
self named_args.not_from_environment 2 "program" "helpers_test.sh: --program=VALUE is missing" \
    with_environment program=from_environment named_args "program"
self named_args.default_not_from_environment 0 "mode" mode=slow \
    with_environment mode=from_environment named_args "mode=slow"

self fail 1 "" "FAIL: it broke" fail it broke
self note_failure 0 "failures" $'FAIL: it broke\nfailures=1' note_failure it broke
self usage_error 2 "" "helpers_test.sh: it cannot" usage_error it cannot
self require_tool.installed 0 "" "" with_tools "$work/tools" require_tool sh
self require_tool.missing 2 "" "helpers_test.sh: missing no-such-tool (Debian package a-package),\
 other-tool (Debian package b-package)" \
    with_tools "$work/tools" require_tool sh no-such-tool other-tool
self require_tool.unknown 2 "" "helpers_test.sh: $work/tools names no Debian package for unknown-tool" \
    with_tools "$work/tools" require_tool unknown-tool
self in_background 0 "" $'out\nerr 3' background_ran
self make_work_dir 0 "" $'WORK\nWORK\n\\[two words]' work_dir_lifetime
# Escaped for the glob: the macros' backslashes, quotes and question marks.
self output_macros 0 "" \
    '-DHELLO_FACTORIAL_LINE_1="say \\"hi\\" \\\\ now\\\?\\n"'$'\n''-DHELLO_FACTORIAL_LINE_2="bye\\n"' \
    output_macros "$work/lines"

judge_cases
