# shellcheck shell=bash disable=SC2154 # .ci/run sets work and tree
# The README's test command, a workflow, whose steps CI runs one by one, in a checkout named with a
# space and an apostrophe, beside a file that such a name split at its space would name.
gate_readme_tests() {
    local command checkout="$work/paths/it's checkout"
    command=$(sed -n '/^Build and run the tests:/,/^```$/p' README.md | sed -n '/^[^`B]/p')
    [[ $command =~ ^cmake\ --workflow\ --preset\ ([a-z-]+)$ ]] ||
        die "the README's test command is not a workflow, or not where it was: '$command'"
    mkdir -p -- "$work/paths"
    touch -- "$work/paths/it's"
    clone_tree "$tree" "$checkout"
    (cd -- "$checkout" && workflow "${BASH_REMATCH[1]}") || die "the README's test command failed: $command"
    [ -e "$work/paths/it's" ] || die "the README's test command deleted a file beside its checkout"
    echo "the README's test command passes in $checkout"
}
