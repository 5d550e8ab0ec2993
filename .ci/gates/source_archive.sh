# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# The source archive, unpacked: it builds and passes its tests read-only, and it releases the same
# artifacts with the archive beside it. What it releases with no archive or another commit's beside
# it, release.unpacked_tree tests on fixtures.
gate_source_archive() {
    # Takes from the release build: the source archive, and the artifacts to compare with.
    local source tree
    take_release
    source=$(release_artifact "$release/SHA256SUMS" source)
    mkdir -p -- "$work/source"
    cp -- "$release/$source" "$work/source/"
    tar -xzf "$release/$source" -C "$work/source"
    tree=$work/source/${source%.tar.gz}
    [ ! -e "$tree/.git" ] || die "$source holds .git"
    source_read_only "$source" "$tree"
    source_releases_again "$source" "$tree"
}

# source_read_only ARCHIVE TREE: TREE builds and passes its tests read-only, where root would
# write through mere file modes.
source_read_only() {
    # shellcheck disable=SC2016 # the inner shell expands its arguments
    quietly source_archive.build unshare --mount sh -c 'mount --bind "$1" "$1" &&
        mount -o remount,bind,ro "$1" && cmake -S "$1" -B "$2" -G Ninja && cmake --build "$2" &&
        cd "$2" && ctest --output-on-failure -LE dist' sh "$2" "$work/source-build" ||
        die "$1: the build or its tests failed from a read-only tree"
    echo "$1: builds and passes its tests from a read-only tree"
}

# source_releases_again ARCHIVE TREE: released from TREE, with ARCHIVE beside it, the same artifacts.
source_releases_again() {
    local file
    (cd -- "$2" && SOURCE_DATE_EPOCH=$(release_epoch) workflow release) ||
        die "the release from the unpacked $1 failed"
    for file in SHA256SUMS $(awk '{ print $2 }' "$release/SHA256SUMS"); do
        identical "$release/$file" "$2/build/release/$file" ||
            die "$file differs, released from the unpacked $1"
    done
    echo "released from the unpacked $1: identical"
}
