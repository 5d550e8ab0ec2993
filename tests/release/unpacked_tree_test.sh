#!/usr/bin/env bash
# What dist.cmake releases from fixture trees for the source, and what it refuses.
# Usage: unpacked_tree_test.sh --cmake=CMAKE --settings=DIST_SETTINGS --dist=DIST_CMAKE --build=BUILD_DIR
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare cmake settings dist build
named_args "cmake settings dist build" "$@"
export LC_ALL=C
[ -e "$build/SHA256SUMS" ] || usage_error "no release artifacts in $build: build the dist target first"
source_name=$(release_artifact "$build/SHA256SUMS" source)
source_name=${source_name%.tar.gz}
mapfile -t artifacts < <(awk '{ print $2 } END { print "SHA256SUMS" }' "$build/SHA256SUMS")
make_work_dir

# released NAME STATUS WORDS [ARGUMENT...]: dist.cmake, given work/NAME/tree for the source and
# ARGUMENTs (dist_path for the PATH), exits STATUS saying WORDS, into work/NAME/out, which holds an
# earlier release's artifacts and staging. Failing, it leaves no SHA256SUMS and none of them;
# releasing, the artifacts alone.
released() {
    local fixture=$work/$1 out=$work/$1/out status=0 artifact
    mkdir -p -- "$out/dist/deb/usr"
    for artifact in "${artifacts[@]}" dist/deb/usr/stale; do
        echo stale >"$out/$artifact"
    done
    PATH=${dist_path:-$PATH} "$cmake" -DSETTINGS="$settings" -DSOURCE_DIR="$fixture/tree" \
        -DOUT_DIR="$out" "${@:4}" -P "$dist" >"$fixture/log" 2>&1 || status=$?
    if [ "$status" -ne "$2" ] || [[ $(unwrapped "$fixture/log") != *"$3"* ]]; then
        cat -- "$fixture/log"
        fail "[$1] dist.cmake exited $status, not $2 saying: $3"
    fi
    if [ "$2" -ne 0 ] &&
        { [ -e "$out/SHA256SUMS" ] || (cd -- "$out" && grep -qsx stale -- "${artifacts[@]}"); }; then
        fail "[$1] failed, yet it left SHA256SUMS or an earlier release's files"
    fi
    if [ "$2" -eq 0 ]; then
        (cd -- "$out" && sha256sum --strict --quiet -c SHA256SUMS) || fail "[$1] SHA256SUMS does not hold"
        (cd -- "$out" && find . -mindepth 1 | cut -c3- | sort) >"$fixture/left"
        diff <(printf '%s\n' "${artifacts[@]}" | sort) "$fixture/left" ||
            fail "[$1] left other files than the artifacts and SHA256SUMS"
        ! dpkg-deb -c "$out/$(release_artifact "$out/SHA256SUMS" deb)" | grep -q stale ||
            fail "[$1] packaged what an earlier release staged"
    fi
    if grep -qs '/dist/\(deb\|portable\)/' -- "$build/install_manifest.txt"; then
        fail "[$1] staging replaced install_manifest.txt, which the README's uninstall reads"
    fi
    echo "$1: dist.cmake exited $status"
}
# checkout NAME: work/NAME/tree, a git checkout of one commit.
checkout() {
    local tree=$work/$1/tree
    mkdir -p -- "$tree/packaging"
    echo "$tree_commit" >"$tree/packaging/source_commit"
    git -C "$tree" init -q
    git -C "$tree" add -A
    git -C "$tree" -c user.name=t -c user.email=t@localhost commit -q -m fixture
}

# A tree unpacked from a source archive releases that archive, lying beside it, and no other.
# CASE|ARCHIVED_COMMIT|STATUS|WORDS: what the archive beside the tree holds ("none": no
# source_commit; "absent": there is no archive; "unpacked_from_none": neither is the tree).
tree_commit=0123456789abcdef0123456789abcdef01234567
other_commit=89abcdef0123456789abcdef0123456789abcdef
cases=(
    "no_archive|absent|1|is unpacked from the source archive of commit $tree_commit: put that archive at"
    "another_commit|$other_commit|1|is not the source archive of commit $tree_commit"
    "no_commit|none|1|is not the source archive of commit $tree_commit"
    "not_unpacked|unpacked_from_none|1|is neither a git checkout nor unpacked from a source archive"
    "its_commit|$tree_commit|0|release artifacts in"
)
# shellcheck disable=SC2016 # the placeholder, as git tracks it
unfilled='$Format:%H$'
for case in "${cases[@]}"; do
    IFS='|' read -r name archived wanted words <<<"$case"
    fixture=$work/$name
    mkdir -p -- "$fixture/tree/packaging" "$fixture/archive/$source_name/packaging"
    echo "$tree_commit" >"$fixture/tree/packaging/source_commit"
    case $archived in
    none | absent) ;;
    # What git archive has not filled in: a tree that came from no archive.
    unpacked_from_none) echo "$unfilled" >"$fixture/tree/packaging/source_commit" ;;
    *) echo "$archived" >"$fixture/archive/$source_name/packaging/source_commit" ;;
    esac
    [ "$archived" = absent ] ||
        tar -czf "$fixture/$source_name.tar.gz" -C "$fixture/archive" -- "$source_name"
    released "$name" "$wanted" "$words"
    if [ "$wanted" -eq 0 ]; then
        cmp -- "$fixture/$source_name.tar.gz" "$fixture/out/$source_name.tar.gz" ||
            fail "[$name] the source archive released is not the one beside the tree"
    fi
done

# Missing tools are named in one line, each with its Debian package, git only for a checkout.
# CASE|MISSING: a PATH without dpkg-deb, strip and git.
named='dpkg-deb (Debian package dpkg), strip (Debian package binutils)'
cases=(
    "unpacked_no_tools|$named "
    "checkout_no_tools|$named, git (Debian package git) "
)
mkdir -- "$work/path"
for tool in dpkg-gencontrol tar gzip; do
    ln -s -- "$(command -v "$tool")" "$work/path/$tool"
done
for case in "${cases[@]}"; do
    IFS='|' read -r name missing <<<"$case"
    mkdir -p -- "$work/$name/tree"
    [[ $name != checkout_* ]] || mkdir -- "$work/$name/tree/.git"
    dist_path=$work/path released "$name" 1 "the release needs what is not installed: $missing"
done

# A tool that fails stops the release, saying which. CASE|TOOL|ARGUMENT|WORDS|SETTING: TOOL fails
# when given ARGUMENT, and prints nothing.
cases=(
    "git_archive_fails|git|archive|git archive failed to give the tree of HEAD"
    "gzip_fails|gzip|-9|tar or gzip failed to make $source_name.tar.gz"
    "dpkg_gencontrol_fails|dpkg-gencontrol|-O|dpkg-gencontrol failed"
    "dpkg_deb_fails|dpkg-deb|--build|failed: dpkg-deb"
    "dpkg_shlibdeps_fails|dpkg-shlibdeps|-O|dpkg-shlibdeps found no dependencies|-DLINKAGE=dynamic"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name tool argument words setting <<<"$case"
    checkout "$name"
    mkdir -- "$work/$name/path"
    # shellcheck disable=SC2016 # the stand-in expands them
    printf '#!/bin/sh\nfor a; do [ "$a" != %q ] || exit 1; done\nexec %q "$@"\n' \
        "$argument" "$(command -v "$tool")" >"$work/$name/path/$tool"
    chmod +x -- "$work/$name/path/$tool"
    dist_path=$work/$name/path:$PATH released "$name" 1 "$words" ${setting:+"$setting"}
done

# A git checkout with uncommitted changes releases nothing: its source archive, made from HEAD,
# would not hold them. Its own repository is read, not the clean one that the caller's git
# variables name. CASE|CHANGE: how the checkout differs from HEAD.
cases=(
    "unstaged|echo changed >>packaging/source_commit"
    "staged|echo changed >>packaging/source_commit && git add packaging/source_commit"
)
checkout clean
for case in "${cases[@]}"; do
    IFS='|' read -r name change <<<"$case"
    checkout "$name"
    (cd -- "$work/$name/tree" && eval "$change")
    GIT_DIR=$work/clean/tree/.git GIT_WORK_TREE=$work/clean/tree GIT_INDEX_FILE=$work/clean/tree/.git/index \
        released "$name" 1 'has uncommitted changes to tracked files'
done
