# shellcheck shell=bash
# Sourced by the test scripts: named_args "NAME..." ARGUMENT... sets each variable NAME from an
# argument --NAME=VALUE (with "-" for "_" in NAME), and exits 2, a usage error that no test
# outcome gives, on an argument it does not know or a NAME that none gives.
named_args() {
    local names=" $1 " argument name
    shift
    for argument in "$@"; do
        name=${argument%%=*}
        name=${name#--}
        name=${name//-/_}
        if [[ $argument != --*=* || $names != *" $name "* ]]; then
            echo "${0##*/}: unknown argument: $argument (takes --NAME=VALUE for: ${names//_/-})" >&2
            exit 2
        fi
        printf -v "$name" '%s' "${argument#*=}"
    done
    for name in $names; do
        [ -n "${!name+set}" ] || { echo "${0##*/}: --${name//_/-}=VALUE is missing" >&2; exit 2; }
    done
}
