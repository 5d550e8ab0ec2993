# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
gate_dynamic_release() {
    # Takes from the release build: its clone, to build from, and the package's name.
    local dynamic=$work/dynamic-release deb
    take_release
    # Without SOURCE_DATE_EPOCH, the package is dated by the changelog.
    unset SOURCE_DATE_EPOCH
    { quietly dynamic.configure cmake -S "$release_tree" -B "$dynamic" -G Ninja \
        -DHELLO_FACTORIAL_STATIC=OFF &&
        quietly dynamic.build cmake --build "$dynamic" --target all dist &&
        quietly dynamic.tests ctest --test-dir "$dynamic" --output-on-failure -L dist; } ||
        die "the dynamic release or its artifacts' tests failed"
    # Packaging again later, from files touched since, gives the same bytes.
    deb=$(release_artifact "$release/SHA256SUMS" deb)
    cp -- "$dynamic/$deb" "$work/dynamic-first.deb"
    sleep 1
    touch -- "$dynamic/hello-factorial" "$dynamic/hello-factorial.1.gz"
    quietly dynamic.again cmake --build "$dynamic" --target dist || die "packaging again failed"
    cmp -- "$work/dynamic-first.deb" "$dynamic/$deb" || die "$deb, packaged again later, differs"
    echo "$deb, linked dynamically: its artifacts pass their tests, and it is dated by the changelog"
}
