# shellcheck shell=bash
# The README's test command is a workflow, whose steps CI runs one by one.
gate_readme_tests() {
    local command
    command=$(sed -n '/^Build and run the tests:/,/^```$/p' README.md | sed -n '/^[^`B]/p')
    [[ $command =~ ^cmake\ --workflow\ --preset\ ([a-z-]+)$ ]] ||
        die "the README's test command is not a workflow, or not where it was: '$command'"
    workflow "${BASH_REMATCH[1]}" || die "the README's test command failed: $command"
}
