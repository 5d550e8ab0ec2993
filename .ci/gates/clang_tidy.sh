# shellcheck shell=bash
gate_clang_tidy() {
    local files
    require_tool clang-tidy
    memcheck_build || die "the build failed"
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tests/*.cpp')
    # No "--" before the files: clang-tidy takes what follows it for compiler options. Its log, kept
    # unless it finds something, counts the warnings it leaves out, in headers not the project's.
    quietly clang_tidy clang-tidy -p build/memcheck --quiet "${files[@]}" ||
        die "clang-tidy: the findings above"
    echo "clang-tidy: ${#files[@]} files, no finding"
}
