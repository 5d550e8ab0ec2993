# shellcheck shell=bash disable=SC2154 # .ci/run sets work, tree and releases
# Every gate again, in a fresh minimal root of each release in `releases`, which first installs the
# contributors' guide's package line as it stands, as root.
gate_roots() {
    local suite root install_line failed=()
    [ ${#releases[@]} -gt 0 ] || die "the list releases at the top of .ci/run names no Debian release"
    install_line=$(package_line)
    for suite in "${releases[@]}"; do
        root=$work/root-$suite
        if ! quietly "mmdebstrap-$suite" mmdebstrap --variant=minbase "$suite" "$root"; then
            echo ".ci/run: mmdebstrap could not make a $suite root from the package archive" >&2
            failed+=("$suite")
            continue
        fi
        cp -- /etc/resolv.conf "$root/etc/resolv.conf"
        # APT takes the line as a user at its prompt would: yes.
        echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90assume-yes"
        clone_tree "$tree" "$root/src"
        echo "$suite, as root, without sudo: ${install_line//sudo /}"
        # The root is a mount point of its own, so that the run inside makes its own namespace, and
        # the gates theirs, there.
        # shellcheck disable=SC2016 # the inner shell expands its arguments
        if unshare --mount --propagation private sh -c 'mount --bind "$1" "$1" &&
            mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount -t tmpfs tmpfs "$1/tmp" &&
            exec chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
                DEBIAN_FRONTEND=noninteractive HELLO_FACTORIAL_CI_ROOT="$3" \
                bash -c "{ $2; } >/var/log/ci-install.log 2>&1 ||
                    { cat /var/log/ci-install.log; exit 1; }; cd /src && bash .ci/run"' \
            sh "$root" "${install_line//sudo /}" "$suite" </dev/null; then
            echo "$suite: every gate passed"
        else
            failed+=("$suite")
        fi
    done
    [ ${#failed[@]} -eq 0 ] || die "failed in the fresh root of: ${failed[*]}"
    echo "every gate passed in a fresh root of: ${releases[*]}"
}
