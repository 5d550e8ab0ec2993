# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# A second release, made from the release build's own commit by another user, with another umask,
# zone, locale and day, in a tmpfs that it alone sees at /tmp.
gate_reproducible() {
    # Takes from the release build: its clone, to make the second from, and all that it made.
    local second=$work/tmpfs/second/clone file
    take_release
    mkdir -- "$work/tmpfs"
    mount -t tmpfs -o mode=0755 tmpfs "$work/tmpfs"
    clone_tree "$release_tree" "$second"
    mkdir -- "$work/tmpfs/home"
    chown -R 65534:65534 -- "$work/tmpfs/second" "$work/tmpfs/home"
    # shellcheck disable=SC2016 # the inner shell expands its arguments
    (cd -- "$second" &&
        quietly reproducible.second unshare --mount sh -c \
            'mount --bind "$1" /tmp && shift && cd /tmp/second/clone && exec "$@"' sh "$work/tmpfs" \
            setpriv --reuid=65534 --regid=65534 --clear-groups \
            env HOME=/tmp/home TMPDIR=/tmp/home TZ=UTC-14 LC_ALL=C.UTF-8 LANG=C.UTF-8 \
            SOURCE_DATE_EPOCH="$(release_epoch)" faketime -f +1d \
            bash -c 'umask 077 && exec cmake --workflow --preset release') ||
        die "the second release failed"
    [ "$(stat -c %u -- "$second/build/release/hello-factorial")" = 65534 ] ||
        die "the second release is not the other user's: it would be compared with the first"
    # That SHA256SUMS holds and lists the three artifacts, the release workflow's own tests have shown.
    for file in hello-factorial SHA256SUMS $(awk '{ print $2 }' "$release/SHA256SUMS"); do
        identical "$release/$file" "$second/build/release/$file" ||
            die "$file differs between the two releases"
    done
    umount -- "$work/tmpfs"
    echo "identical: hello-factorial, SHA256SUMS and the artifacts it lists"
}
