# shellcheck shell=bash disable=SC2154 # .ci/run sets work
gate_format() {
    local files
    needs clang-format clang-format
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
    clang-format --dry-run --Werror -- "${files[@]}" ||
        die "clang-format: the files above are not formatted (clang-format -i FILE formats one)"
    bash .ci/run --list >"$work/gates"
    # shellcheck disable=SC2016 # the backquotes are the guide's own
    sed -n '/`.ci\/run --list` prints them:$/,/^```$/p' CONTRIBUTING.md | sed '1,3d;$d' |
        diff -- "$work/gates" - ||
        die "CONTRIBUTING.md lists other gates than .ci/run --list prints"
    echo "clang-format: ${#files[@]} files formatted; CONTRIBUTING.md lists every gate"
}
