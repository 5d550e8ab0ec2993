# shellcheck shell=bash disable=SC2154 # .ci/run sets work
# The README's build, install and uninstall, run as written in a clone of the tree of its own, to a
# prefix named with a space and an apostrophe, beside a file that such a name split at its space
# would name.
gate_install() {
    local home="$work/it's home" build_command install_command command uninstall_commands
    mkdir -p -- "$home/.local/bin" "$home/.local/share/man/man1" "$home/.local/share/doc"
    touch -- "$home/.local/bin/other-program" "$home/.local/share/man/man1/other-program.1.gz" \
        "$work/it's"
    (cd -- "$home" && find . | LC_ALL=C sort) >"$work/home.before"
    build_command=$(grep '^cmake --preset release && cmake --build --preset release' README.md) ||
        die "the README's build is not where it was"
    install_command=$(grep '^cmake --install build/release --prefix ~/.local' README.md) ||
        die "the README's install is not where it was"
    mapfile -t uninstall_commands < <(sed -n '/to uninstall:$/,/^```$/p' README.md | sed '1d' |
        grep -v -e '^```' -e '^$')
    [ ${#uninstall_commands[@]} -gt 0 ] || die "the README's uninstall is not where it was"
    quietly install.build bash -euc "$build_command" || die "the README's build failed"
    HOME=$home bash -euc "$install_command" >/dev/null || die "the README's install failed"
    "$home/.local/bin/hello-factorial" >"$work/installed.out" ||
        die "the installed program failed"
    cmp -- tests/expected_output.txt "$work/installed.out" || die "the installed program's output differs"
    for command in "${uninstall_commands[@]}"; do
        HOME=$home bash -euc "$command" >/dev/null || die "the README's uninstall failed: $command"
    done
    (cd -- "$home" && find . | LC_ALL=C sort) | diff -- "$work/home.before" - ||
        die "the README's uninstall did not restore the tree"
    [ -e "$work/it's" ] || die "the README's install or uninstall deleted a file beside the prefix"
    echo "built, installed, run and uninstalled as the README says: the prefix is as before"
}
