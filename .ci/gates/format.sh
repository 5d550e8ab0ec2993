# shellcheck shell=bash
gate_format() {
    local files
    require_tool clang-format
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
    clang-format --dry-run --Werror -- "${files[@]}" ||
        die "clang-format: the files above are not formatted (clang-format -i FILE formats one)"
    echo "clang-format: ${#files[@]} files formatted"
}
