# shellcheck shell=bash disable=SC2154 # .ci/run sets work and the release build's paths
# The start-up layout gate: the check, in three parts, on the release; then the controls that show
# each part can fail; then a layout made on another CPU folded with this one's run.

# Each part exits as the tools do: 0 holds, 1 does not, 2 cannot tell.
# layout_applied BUILD_DIR LAYOUT: the link of BUILD_DIR's program passes LAYOUT and drops what it
# does not use.
layout_applied() {
    local link_command option
    link_command=$(ninja -C "$1" -t commands hello-factorial | tail -n 1) ||
        { echo "ninja cannot read the build in $1"; return 2; }
    [ -n "$link_command" ] || { echo "the build in $1 has no link of hello-factorial"; return 2; }
    for option in "--symbol-ordering-file=$2" --gc-sections; do
        # The option's own end: a space, a quote or a comma.
        [[ "$link_command " == *"$option"[\ \"\',]* ]] ||
            { echo "the link of $1/hello-factorial does not pass $option: $link_command"; return 1; }
    done
}
# layout_covers LAYOUT PROGRAM: LAYOUT names what a run of PROGRAM executes on this CPU.
layout_covers() { link/make_startup_order --check "$1" "$2"; }
# layout_saves PROGRAM WITHOUT: PROGRAM faults fewer pages than WITHOUT, the same build with an empty
# layout, run beside it from the same file system.
layout_saves() { bench/run --page-faults "$1" "$2"; }
# layout_holds BUILD_DIR LAYOUT WITHOUT: all three, the first that does not hold deciding.
layout_holds() {
    layout_applied "$1" "$2" && layout_covers "$2" "$1/hello-factorial" &&
        layout_saves "$1/hello-factorial" "$3"
}

gate_layout() {
    # Takes from the release build: its program, build record and link, and the layout it applied.
    local layout
    take_release
    layout=$(record_key "$release/build-record.txt" startup_layout)
    [ "$layout" != none ] ||
        die "the release applies no start-up layout: $(record_key "$release/build-record.txt" \
            startup_layout_note)"
    layout=$release_tree/$layout
    layout_control_builds "$layout"
    quietly layout.check layout_holds "$release" "$layout" "$work/none/hello-factorial" ||
        die "the start-up layout does not hold: run link/make_startup_order and commit the result"
    echo "the start-up layout holds: the link applies it, it names what a run executes here," \
        "and it saves page faults"
    layout_controls "$layout"
    layout_fold "$layout"
}

# layout_control_builds LAYOUT: the controls' layouts, and the builds of the release with them:
# none, empty; under, naming just under 90 % of the functions a run executes; other_cpu, made on a
# CPU of another vendor, without the code glibc runs for this one's. And over, naming just over 90 %,
# which needs no build of its own.
layout_control_builds() {
    local variant run_names under
    : >"$work/none.order"
    link/make_startup_order --run "$release/hello-factorial" >"$work/run.names"
    run_names=$(wc -l <"$work/run.names")
    under=$((run_names - (9 * run_names + 9) / 10 + 1))
    tail -n "$under" -- "$work/run.names" | grep -vxF -f - -- "$1" >"$work/under.order"
    tail -n "$((under - 1))" -- "$work/run.names" | grep -vxF -f - -- "$1" >"$work/over.order"
    link/make_startup_order --other-vendor <"$1" >"$work/other_cpu.order"
    for variant in none under other_cpu; do
        { quietly "layout.$variant.configure" cmake -S "$release_tree" -B "$work/$variant" -G Ninja \
            -DBUILD_TESTING=OFF -DHELLO_FACTORIAL_STARTUP_ORDER="$work/$variant.order" &&
            quietly "layout.$variant.build" cmake --build "$work/$variant"; } ||
            die "the build with the $variant layout failed"
    done
}

# layout_controls LAYOUT: each part fails its own control, called alone, and passes the others'.
layout_controls() {
    local none=$work/none/hello-factorial
    control pass "all three parts, on a layout made on another CPU" \
        layout_holds "$work/other_cpu" "$work/other_cpu.order" "$none"
    control miss "the applied part, on the release and a layout it does not link with" \
        layout_applied "$release" "$work/under.order"
    control pass "the applied part, on the build with the layout naming under 90 %" \
        layout_applied "$work/under" "$work/under.order"
    control pass "the coverage part, on the build with an empty layout" layout_covers "$1" "$none"
    control miss "the coverage part, on a layout naming under 90 % of a run" \
        layout_covers "$work/under.order" "$work/under/hello-factorial"
    control miss "all three parts, on a layout naming under 90 % of a run" \
        layout_holds "$work/under" "$work/under.order" "$none"
    control pass "the coverage part, on a layout naming over 90 % of a run" \
        layout_covers "$work/over.order" "$release/hello-factorial"
    control miss "the page-fault part, on the build with an empty layout" layout_saves "$none" "$none"
}

# layout_fold LAYOUT: folding this CPU's run into the other CPU's layout gives back every name of
# LAYOUT, and folding it again changes nothing. In a clone of its own, whose layout it rewrites.
layout_fold() {
    local fold=$work/fold
    clone_tree "$release_tree" "$fold"
    cp -- "$work/other_cpu.order" "$fold/${1#"$release_tree/"}"
    (cd -- "$fold" && quietly layout.fold link/make_startup_order "$release/hello-factorial") ||
        die "folding this CPU's run into another's layout failed"
    cp -- "$fold/${1#"$release_tree/"}" "$work/folded.order"
    (cd -- "$fold" && quietly layout.fold_again link/make_startup_order "$release/hello-factorial") ||
        die "folding this CPU's run a second time failed"
    LC_ALL=C sort -- "$1" >"$work/committed.names"
    LC_ALL=C sort -- "$work/folded.order" | LC_ALL=C comm -23 -- "$work/committed.names" - \
        >"$work/lost.names"
    [ ! -s "$work/lost.names" ] || {
        cat -- "$work/lost.names"
        die "folding this CPU's run into another's layout lost the names above"
    }
    cmp -- "$work/folded.order" "$fold/${1#"$release_tree/"}" ||
        die "folding the same run twice gave two layouts"
    echo "this CPU's run folded into another CPU's layout: every name back, and the same file again"
}
