# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir and the release build's paths
# A release linked dynamically, from the release build's clone: its artifacts pass their tests.
gate_dynamic_release() {
    local dynamic=$gate_dir/dynamic-release linkage segments
    take_release
    { quietly dynamic.configure cmake -S "$release_tree" -B "$dynamic" -G Ninja \
        -DHELLO_FACTORIAL_STATIC=OFF &&
        quietly dynamic.build cmake --build "$dynamic" --target all dist &&
        quietly dynamic.tests ctest --test-dir "$dynamic" --output-on-failure -L dist; } ||
        die "the dynamic release or its artifacts' tests failed"
    linkage=$(record_key "$dynamic/build-record.txt" linkage)
    [ "$linkage" = dynamic ] || die "the dynamic release's build record says linkage=$linkage"
    segments=$(LC_ALL=C readelf -lW -- "$dynamic/hello-factorial")
    [[ $segments == *' INTERP '* ]] || die "the dynamic release's program has no program interpreter"
    echo "the dynamic release: linked dynamically, its artifacts pass their tests"
}
