# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# The portable archive's program alone in an empty root: its exact output, nothing on standard error.
gate_portable_chroot() {
    local portable
    marked_root
    take_release
    portable=$(release_artifact "$release/SHA256SUMS" portable)
    mkdir -- "$work/root"
    tar -xzf "$release/$portable" -C "$work/root" --strip-components=2 -- \
        "${portable%.tar.gz}/bin/hello-factorial"
    chroot "$work/root" /hello-factorial >"$work/chroot.out" 2>"$work/chroot.err" ||
        die "$portable: its program fails alone in an empty root: $(cat -- "$work/chroot.err")"
    cmp -- doc/output.txt "$work/chroot.out" ||
        die "$portable: its program writes other output alone in an empty root"
    [ ! -s "$work/chroot.err" ] ||
        die "$portable: its program writes to standard error: $(cat -- "$work/chroot.err")"
    echo "$portable: its program runs alone"
}
