# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir and the release build's paths
# The portable archive's program alone in an empty root: its exact output, nothing on standard error.
gate_portable_chroot() {
    local portable
    marked_root
    take_release
    portable=$(release_artifact "$release/SHA256SUMS" portable)
    mkdir -- "$gate_dir/root"
    tar -xzf "$release/$portable" -C "$gate_dir/root" --strip-components=2 -- \
        "${portable%.tar.gz}/bin/hello-factorial"
    chroot "$gate_dir/root" /hello-factorial >"$gate_dir/chroot.out" 2>"$gate_dir/chroot.err" ||
        die "$portable: its program fails alone in an empty root: $(cat -- "$gate_dir/chroot.err")"
    cmp -- doc/output.txt "$gate_dir/chroot.out" ||
        die "$portable: its program writes other output alone in an empty root"
    [ ! -s "$gate_dir/chroot.err" ] ||
        die "$portable: its program writes to standard error: $(cat -- "$gate_dir/chroot.err")"
    echo "$portable: its program runs alone"
}
