# shellcheck shell=bash
gate_standards() {
    local cxx std dir
    require_tool cmake ninja g++ clang++
    for cxx in g++ clang++; do
        for std in 11 14 17 20 23; do
            dir=build/std-$cxx-$std
            { quietly "std-$cxx-$std.configure" cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
                -DCMAKE_CXX_STANDARD="$std" -DHELLO_FACTORIAL_WARNINGS=ON -DBUILD_TESTING=OFF &&
                quietly "std-$cxx-$std.build" cmake --build "$dir"; } ||
                die "$cxx, C++$std: the build failed"
            bash tests/cli/cli_test.sh --program="$dir/hello-factorial" \
                --expected-output=doc/output.txt --condition=file ||
                die "$cxx, C++$std: wrong output"
            echo "$cxx C++$std: warning-free, the exact output"
        done
    done
}
