# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# The README's install and uninstall, run as written, to a prefix named with a space and an
# apostrophe, beside a file that such a name split at its space would name.
gate_install() {
    # Takes from the release build: its build directory, which the README installs from.
    local home="$work/it's home" install_command command uninstall_commands
    take_release
    mkdir -p -- "$home/.local/bin" "$home/.local/share/man/man1" "$home/.local/share/doc"
    touch -- "$home/.local/bin/other-program" "$home/.local/share/man/man1/other-program.1.gz" \
        "$work/it's"
    (cd -- "$home" && find . | LC_ALL=C sort) >"$work/home.before"
    install_command=$(grep '^cmake --install build/release --prefix ~/.local' README.md) ||
        die "the README's install is not where it was"
    mapfile -t uninstall_commands < <(sed -n '/to uninstall:$/,/^```$/p' README.md | sed '1d' |
        grep -v -e '^```' -e '^$')
    [ ${#uninstall_commands[@]} -gt 0 ] || die "the README's uninstall is not where it was"
    (cd -- "$release_tree" && HOME=$home bash -euc "$install_command" >/dev/null) ||
        die "the README's install failed"
    [ -x "$home/.local/bin/hello-factorial" ] || die "the README's install did not install the program"
    (cd -- "$release_tree" &&
        quietly install.tests ctest --test-dir build/release --output-on-failure -LE dist) ||
        die "the release's tests failed once it was installed"
    for command in "${uninstall_commands[@]}"; do
        (cd -- "$release_tree" && HOME=$home bash -euc "$command" >/dev/null) ||
            die "the README's uninstall failed: $command"
    done
    (cd -- "$home" && find . | LC_ALL=C sort) | diff -- "$work/home.before" - ||
        die "the README's uninstall did not restore the tree"
    [ -e "$work/it's" ] || die "the README's install or uninstall deleted a file beside the prefix"
    echo "installed, tested, uninstalled: as before"
}
