#!/bin/sh
# Stands in for the program with one fault, named by the link it is run through: it writes the
# right lines (output.txt, beside the link), then dies by a signal (faulty_signal), writes to standard
# error (faulty_stderr) or exits 1 (faulty_exit_1); or it cannot start at all, saying so on
# standard error and exiting 126 as a shell does (faulty_cannot_start). Every judge of a run must
# fail it, and quote on its FAIL line what it said on standard error.
if [ "${0##*/}" = faulty_cannot_start ]; then
    echo "bash: $0: Argument list too long" >&2
    exit 126
fi
cat -- "$(dirname -- "$0")/output.txt"
case ${0##*/} in
faulty_signal) kill -s KILL $$ ;;
faulty_stderr) echo "a word on standard error" >&2 ;;
*) exit 1 ;;
esac
