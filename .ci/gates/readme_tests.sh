# shellcheck shell=bash disable=SC2154 # .ci/run sets gate_dir and tree
# The README's build line and test command as a newcomer runs them: only the README's packages, CI
# unset, in a checkout named with a space and an apostrophe. (build.install runs its install.)
gate_readme_tests() {
    local build command preset packages package program line named checkout="$gate_dir/paths/it's checkout"
    export LC_ALL=C
    require_tool cmake ninja g++
    build='cmake --preset release && cmake --build --preset release && build/release/hello-factorial'
    grep -qxF -- "$build" README.md || die "the README's build line is not where it was"
    command=$(sed -n '/^Build and run the tests:/,/^```$/p' README.md | sed -n '/^[^`B]/p')
    [[ $command =~ ^cmake\ --workflow\ --preset\ ([a-z-]+)$ ]] ||
        die "the README's test command is not a workflow, or not where it was: '$command'"
    preset=${BASH_REMATCH[1]}
    # Every program but those of the packages that the contributors' line adds to the README's.
    mapfile -t packages < <(comm -13 <(package_line README.md | tr ' ' '\n' | sort) \
        <(package_line CONTRIBUTING.md | tr ' ' '\n' | sort))
    cp -rs /usr/bin/. "$gate_dir/bin/"
    for package in "${packages[@]}"; do
        for program in $(dpkg -L "$package" | grep '^/usr/bin/'); do
            rm -f -- "$gate_dir/bin/${program##*/}"
        done
    done
    mkdir -p -- "$gate_dir/paths"
    touch -- "$gate_dir/paths/it's"
    clone_tree "$tree" "$checkout"
    cd -- "$checkout" || die "cannot enter $checkout"
    unset CI
    PATH=$gate_dir/bin:/usr/sbin:/sbin
    bash -euc "$build" >"$gate_dir/run.out" 2>&1 || {
        cat -- "$gate_dir/run.out"
        die "the README's build line failed:" "$({ grep -m 1 -i -A 3 error -- "$gate_dir/run.out" ||
            tail -n 1 -- "$gate_dir/run.out"; } | tr -s ' \n' '  ')"
    }
    tail -c "$(wc -c <doc/output.txt)" -- "$gate_dir/run.out" | cmp -- doc/output.txt - ||
        die "the README's build line did not end with the program's output"
    workflow "$preset" ||
        die "the README's test command failed, with only the README's packages: $command"
    [ -e "$gate_dir/paths/it's" ] || die "the README's test command deleted a file beside its checkout"
    # Each test left out names only packages of the contributors' line that the README's lacks.
    grep -- '-- hello-factorial: left out ' "$gate_dir/$preset.configure.$preset.log" >"$gate_dir/left_out" ||
        die "configure left out no test, with only the README's packages"
    while read -r line; do
        [[ $line =~ \(Debian\ packages?\ [a-z0-9.+-]+(,\ [a-z0-9.+-]+)*\)$ ]] ||
            die "configure left out a test without naming its Debian packages: $line"
        # Every reason's packages, where a test lacks more than one thing.
        named=$(grep -oE '\(Debian packages? [^)]*\)' <<<"$line" |
            sed -E 's/^\(Debian packages? //; s/[,)]//g')
        for package in $named; do
            [[ " ${packages[*]} " == *" $package "* ]] ||
                die "configure left out a test naming $package, not a package the README lacks: $line"
        done
    done <"$gate_dir/left_out"
    cat -- "$gate_dir/left_out"
    echo "the README's test command passes with only the README's packages, in $checkout"
}

