#!/bin/sh
# The program with the fault its link's name says: faulty_signal, faulty_stderr, faulty_exit_1,
# faulty_output (its first byte wrong, and nothing else), or faulty_cannot_start, which says so on
# standard error and exits 126 as a shell does.
if [ "${0##*/}" = faulty_cannot_start ]; then
    echo "bash: $0: Argument list too long" >&2
    exit 126
fi
if [ "${0##*/}" = faulty_output ]; then
    # Silent and exiting 0 where the output cannot be written: only the output is wrong.
    sed '1s/^./#/' -- "$(dirname -- "$0")/output.txt" 2>/dev/null
    exit 0
fi
cat -- "$(dirname -- "$0")/output.txt"
case ${0##*/} in
faulty_signal) kill -s KILL $$ ;;
faulty_stderr) echo "a word on standard error" >&2 ;;
*) exit 1 ;;
esac
