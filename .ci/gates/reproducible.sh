# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir and take_release the release's paths
# A second release of the release build's commit, by another user with another umask, zone, locale
# and day, in a tmpfs only it sees at /tmp: the same bytes.
gate_reproducible() {
    local file
    marked_root
    require_tool faketime setpriv
    take_release
    mkdir -- "$gate_dir/tmpfs" "$gate_dir/second"
    quietly reproducible.second unshare --mount bash -c "$(declare -f second_release)
        second_release \"\$@\"" bash "$gate_dir" "$release_tree" "$(release_epoch)" ||
        die "the second release failed"
    [ "$(stat -c %u -- "$gate_dir/second/hello-factorial")" = 65534 ] ||
        die "the second release is not the other user's: it would be compared with the first"
    # That SHA256SUMS holds and lists the three artifacts, the release workflow's own tests have shown.
    for file in hello-factorial SHA256SUMS $(awk '{ print $2 }' "$release/SHA256SUMS"); do
        identical "$release/$file" "$gate_dir/second/$file" || die "$file differs between the two releases"
    done
    echo "identical: hello-factorial, SHA256SUMS and the artifacts it lists"
}

# second_release GATE_DIR RELEASE_TREE EPOCH: in a mount namespace, the release workflow of a clone of
# RELEASE_TREE by user 65534 in a tmpfs at /tmp; its build copied to GATE_DIR/second.
second_release() {
    local tmpfs=$1/tmpfs
    mount -t tmpfs -o mode=0755 tmpfs "$tmpfs"
    mount -t tmpfs tmpfs /dev/shm
    git clone -q -- "$2" "$tmpfs/second"
    mkdir -- "$tmpfs/home"
    chown -R 65534:65534 -- "$tmpfs/second" "$tmpfs/home"
    # shellcheck disable=SC2016 # the inner shells expand their own
    unshare --mount sh -c 'mount --bind "$1" /tmp && shift && cd /tmp/second && exec "$@"' sh "$tmpfs" \
        setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME=/tmp/home TMPDIR=/tmp/home TZ=UTC-14 LC_ALL=C.UTF-8 LANG=C.UTF-8 SOURCE_DATE_EPOCH="$3" \
        faketime -f +1d bash -c "umask 077 && source shell/helpers.sh && source .ci/lib.sh &&
            gate_dir=/tmp/home && workflow release" || return
    cp -a -- "$tmpfs/second/build/release/." "$1/second/"
}
