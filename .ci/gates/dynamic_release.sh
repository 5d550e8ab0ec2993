# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# A release linked dynamically, from the release build's clone: its artifacts pass their tests, and
# packaging again later, without SOURCE_DATE_EPOCH, gives the same bytes, dated by the changelog.
gate_dynamic_release() {
    local dynamic=$work/dynamic-release deb linkage segments
    needs readelf binutils
    take_release
    unset SOURCE_DATE_EPOCH
    { quietly dynamic.configure cmake -S "$release_tree" -B "$dynamic" -G Ninja \
        -DHELLO_FACTORIAL_STATIC=OFF &&
        quietly dynamic.build cmake --build "$dynamic" --target all dist &&
        quietly dynamic.tests ctest --test-dir "$dynamic" --output-on-failure -L dist; } ||
        die "the dynamic release or its artifacts' tests failed"
    linkage=$(record_key "$dynamic/build-record.txt" linkage)
    [ "$linkage" = dynamic ] || die "the dynamic release's build record says linkage=$linkage"
    segments=$(LC_ALL=C readelf -lW -- "$dynamic/hello-factorial")
    [[ $segments == *' INTERP '* ]] ||
        die "the dynamic release's program has no program interpreter: it is not linked dynamically"
    deb=$(release_artifact "$release/SHA256SUMS" deb)
    cp -- "$dynamic/$deb" "$work/dynamic-first.deb"
    sleep 1
    touch -- "$dynamic/hello-factorial" "$dynamic/hello-factorial.1.gz"
    quietly dynamic.again cmake --build "$dynamic" --target dist || die "packaging again failed"
    cmp -- "$work/dynamic-first.deb" "$dynamic/$deb" || die "$deb, packaged again later, differs"
    echo "$deb, linked dynamically: its artifacts pass their tests, and it is dated by the changelog"
}
