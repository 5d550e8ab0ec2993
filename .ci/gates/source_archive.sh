# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir and take_release the release's paths
# The source archive, unpacked: read-only and alone, it builds and passes its tests, those it cannot
# run left out; beside its archive, it releases the same artifacts.
gate_source_archive() {
    local source unpacked file
    marked_root
    take_release
    source=$(release_artifact "$release/SHA256SUMS" source)
    mkdir -p -- "$gate_dir/alone" "$gate_dir/beside"
    tar -xzf "$release/$source" -C "$gate_dir/alone"
    unpacked=$gate_dir/alone/${source%.tar.gz}
    # Read-only for root too, which would write through mere file modes: a write must fail.
    # shellcheck disable=SC2016 # the inner shell expands its arguments
    quietly source_archive.read_only unshare --mount sh -c 'mount --bind "$1" "$1" &&
        mount -o remount,bind,ro "$1" || exit
        if (: >"$1/written") 2>/dev/null; then echo "$1 is not read-only: a file was written"; exit 1; fi
        cmake -S "$1" -B "$2" -G Ninja && cmake --build "$2" && cd "$2" && ctest --output-on-failure' \
        sh "$unpacked" "$gate_dir/alone-build" ||
        die "$source: the build or its tests failed from a read-only tree with no archive beside it"
    grep -q "left out the release's tests" -- "$gate_dir/source_archive.read_only.log" ||
        die "$source: a tree with no archive beside it did not say that it leaves out the release's tests"
    echo "$source: builds and passes its tests from a read-only tree, with no archive beside it"

    cp -- "$release/$source" "$gate_dir/beside/"
    tar -xzf "$release/$source" -C "$gate_dir/beside"
    unpacked=$gate_dir/beside/${source%.tar.gz}
    (cd -- "$unpacked" && SOURCE_DATE_EPOCH=$(release_epoch) workflow release) ||
        die "the release from the unpacked $source failed"
    for file in SHA256SUMS $(awk '{ print $2 }' "$release/SHA256SUMS"); do
        identical "$release/$file" "$unpacked/build/release/$file" ||
            die "$file differs, released from the unpacked $source"
    done
    echo "released from the unpacked $source, beside it: identical"
}
