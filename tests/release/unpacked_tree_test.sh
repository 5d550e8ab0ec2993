#!/usr/bin/env bash
# A tree unpacked from a source archive releases that archive, lying beside it, and no other:
# dist.cmake, with the build's settings and a fixture tree for the source, must refuse no archive
# beside it, or one that holds another commit's packaging/source_commit, or none, making no
# artifacts; and must release one of the tree's own commit as it is, but for a missing tool, which
# it names with its Debian package before it makes anything.
# Usage: unpacked_tree_test.sh --cmake=CMAKE --settings=DIST_SETTINGS --dist=DIST_CMAKE
#            --build=BUILD_DIR. Exits 2 before the dist target has run.
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake settings dist build
named_args "cmake settings dist build" "$@"
export LC_ALL=C
[ -e "$build/SHA256SUMS" ] || usage_error "no release artifacts in $build: build the dist target first"
source_name=$(release_artifact "$build/SHA256SUMS" source)
source_name=${source_name%.tar.gz}
make_work_dir

tree_commit=0123456789abcdef0123456789abcdef01234567
other_commit=89abcdef0123456789abcdef0123456789abcdef
# CASE ARCHIVED_COMMIT STATUS [SETTING]: what the archive beside the tree holds ("none": no
# source_commit; "absent": there is no archive), how dist.cmake must end, and a setting given it.
cases=(
    "no_archive absent 1"
    "another_commit $other_commit 1"
    "no_commit none 1"
    "its_commit $tree_commit 0"
    "no_tar $tree_commit 1 -DTAR=no-such-tar"
)
for case in "${cases[@]}"; do
    read -r name archived wanted setting <<<"$case"
    fixture=$work/$name
    mkdir -p -- "$fixture/tree/packaging" "$fixture/archive/$source_name/packaging" "$fixture/out"
    echo "$tree_commit" >"$fixture/tree/packaging/source_commit"
    case $archived in
    none | absent) ;;
    *) echo "$archived" >"$fixture/archive/$source_name/packaging/source_commit" ;;
    esac
    [ "$archived" = absent ] ||
        tar -czf "$fixture/$source_name.tar.gz" -C "$fixture/archive" -- "$source_name"
    status=0
    "$cmake" -DSETTINGS="$settings" -DSOURCE_DIR="$fixture/tree" -DOUT_DIR="$fixture/out" ${setting:+"$setting"} \
        -P "$dist" >"$fixture/log" 2>&1 || status=$?
    if [ "$status" -ne "$wanted" ]; then
        cat -- "$fixture/log"
        fail "[$name] dist.cmake exited $status, not $wanted"
    fi
    if [ "$wanted" -ne 0 ] && [ -n "$(find "$fixture/out" -type f)" ]; then
        fail "[$name] refused, yet it made artifacts:"$'\n'"$(find "$fixture/out" -type f)"
    fi
    if [ "$name" = no_tar ] &&
        [[ $(unwrapped "$fixture/log") != *'the release needs no-such-tar, which is not installed'* ]]; then
        cat -- "$fixture/log"
        fail "[$name] dist.cmake did not name the missing tool"
    fi
    if [ "$wanted" -eq 0 ]; then
        cmp -- "$fixture/$source_name.tar.gz" "$fixture/out/$source_name.tar.gz" ||
            fail "[$name] the source archive released is not the one beside the tree"
        grep -qF -- " $source_name.tar.gz" "$fixture/out/SHA256SUMS" ||
            fail "[$name] SHA256SUMS does not list $source_name.tar.gz"
    fi
    echo "$name: dist.cmake exited $status"
done

# A git checkout with uncommitted changes to tracked files releases nothing: its source archive,
# made from HEAD, would not hold them.
fixture=$work/uncommitted
mkdir -p -- "$fixture/tree/packaging" "$fixture/out"
echo "$tree_commit" >"$fixture/tree/packaging/source_commit"
git -C "$fixture/tree" init -q
git -C "$fixture/tree" add -A
git -C "$fixture/tree" -c user.name=t -c user.email=t@localhost commit -q -m fixture
echo changed >>"$fixture/tree/packaging/source_commit"
if "$cmake" -DSETTINGS="$settings" -DSOURCE_DIR="$fixture/tree" -DOUT_DIR="$fixture/out" -P "$dist" \
    >"$fixture/log" 2>&1; then
    fail "[uncommitted] dist.cmake released a checkout with uncommitted changes"
fi
[[ $(unwrapped "$fixture/log") == *'has uncommitted changes to tracked files'* ]] ||
    { cat -- "$fixture/log"; fail "[uncommitted] dist.cmake did not say why it refused"; }
[ -z "$(find "$fixture/out" -type f)" ] || fail "[uncommitted] refused, yet it made artifacts"
echo "uncommitted: refused"
