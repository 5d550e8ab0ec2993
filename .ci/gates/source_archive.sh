# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
gate_source_archive() {
    # Takes from the release build: the source archive, and the artifacts to compare with.
    local source tree file
    take_release
    source=$(awk '{ print $2 }' "$release/SHA256SUMS" | grep -v -e "$deb_pattern" -e "$portable_pattern")
    mkdir -p -- "$work/source"
    cp -- "$release/$source" "$work/source/"
    tar -xzf "$release/$source" -C "$work/source"
    tree=$work/source/${source%.tar.gz}
    [ ! -e "$tree/.git" ] || die "$source holds .git"
    # Read-only: root would write through mere file modes.
    # shellcheck disable=SC2016 # the inner shell expands its arguments
    quietly source_archive.build unshare --mount sh -c 'mount --bind "$1" "$1" &&
        mount -o remount,bind,ro "$1" && cmake -S "$1" -B "$2" -G Ninja && cmake --build "$2" &&
        cd "$2" && ctest --output-on-failure -LE dist' sh "$tree" "$work/source-build" ||
        die "$source: the build or its tests failed from a read-only tree"
    echo "$source: builds and passes its tests from a read-only tree"
    # Released from the unpacked tree, with the archive beside it: the same artifacts.
    (cd -- "$tree" && SOURCE_DATE_EPOCH=$(release_epoch) workflow release) ||
        die "the release from the unpacked $source failed"
    for file in SHA256SUMS $(awk '{ print $2 }' "$release/SHA256SUMS"); do
        identical "$release/$file" "$tree/build/release/$file" ||
            die "$file differs, released from the unpacked $source"
    done
    echo "released from the unpacked $source: identical"
    rm -- "$work/source/$source"
    rm -f -- "$tree/build/release/SHA256SUMS"
    if (cd -- "$tree" && cmake --build build/release --target dist) >"$work/no-archive.log" 2>&1; then
        die "a release from an unpacked tree without its archive succeeded"
    fi
    # CMake wraps its messages.
    [[ $(tr -s ' \n' ' ' <"$work/no-archive.log") == *'is unpacked from the source archive of commit'* ]] ||
        { cat -- "$work/no-archive.log"; die "without its archive, the release failed for another reason"; }
    echo "without the archive beside it, the release says so"
}
