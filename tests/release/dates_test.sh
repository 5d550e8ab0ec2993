#!/usr/bin/env bash
# The artifacts made again by dist.cmake are owned by root at 0644 and 0755 and dated the release,
# by the changelog or SOURCE_DATE_EPOCH, whatever the umask and the clock.
# Usage: dates_test.sh --cmake=CMAKE --settings=DIST_SETTINGS --dist=DIST_CMAKE --changelog=CHANGELOG
#            --source-dir=SOURCE_DIR
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare cmake settings dist changelog source_dir
named_args "cmake settings dist changelog source_dir" "$@"
export LC_ALL=C TZ=UTC
require_tool dpkg-parsechangelog faketime
make_work_dir

# ar_members DEB: each ar member's name and time, as its 60-byte header holds them.
ar_members() {
    local size offset=8 header member_size
    size=$(stat -c %s -- "$1")
    while [ "$offset" -lt "$size" ]; do
        header=$(dd if="$1" bs=60 count=1 skip="$offset" iflag=skip_bytes status=none)
        echo "${header:0:16} ${header:16:12}"
        member_size=${header:48:10}
        member_size=${member_size// /}
        offset=$((offset + 60 + member_size + member_size % 2))
    done
}

# entries WHAT ARCHIVE [TAR_OPTION...]: the tar ARCHIVE ("-": standard input) checked, named WHAT:
# owner, mode and time of every entry, and their order, by name in each directory.
entries() {
    local listing
    listing=$(tar -tv --full-time --utc --numeric-owner "${@:3}" -f "$2")
    awk '{ print $NF }' <<<"$listing" | tr / '\001' | LC_ALL=C sort -c ||
        fail "$1: the entries are not in the order of their names"
    awk -v what="$1" -v at="$(date -d "@$epoch" '+%F %T')" '
            $1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/ || $2 != "0/0" || $4 " " $5 != at {
                print "FAIL: " what ": not owned by root at 0644 or 0755 and dated " at ": " $0
                bad = 1
            }
            END { exit bad }' <<<"$listing"
}

gzip_untimed() {  # gzip_untimed FILE: the gzip header carries no time
    [ "$(od -An -tu4 -j4 -N4 -- "$1" | tr -d ' ')" = 0 ] || fail "$1 carries a time in its gzip header"
}

# made NAME UMASK [SOURCE_DATE_EPOCH]: the artifacts made again in work/NAME, checked against epoch;
# with SOURCE_DATE_EPOCH, on a clock two days fast.
made() {
    local out=$work/$1 deb portable source
    mkdir -- "$out"
    if [ $# -eq 3 ]; then
        (umask "$2" && SOURCE_DATE_EPOCH=$3 exec faketime -f +2d "$cmake" -DSETTINGS="$settings" \
            -DOUT_DIR="$out" -P "$dist") >"$out.log" 2>&1 || { cat -- "$out.log"; fail "dist.cmake failed"; }
    else
        (umask "$2" && exec env -u SOURCE_DATE_EPOCH "$cmake" -DSETTINGS="$settings" -DOUT_DIR="$out" \
            -P "$dist") >"$out.log" 2>&1 || { cat -- "$out.log"; fail "dist.cmake failed"; }
    fi
    deb=$out/$(release_artifact "$out/SHA256SUMS" deb)
    portable=$out/$(release_artifact "$out/SHA256SUMS" portable)
    source=$out/$(release_artifact "$out/SHA256SUMS" source)
    ar_members "$deb" | awk -v epoch="$epoch" -v deb="$deb" '
        $2 != epoch { print "FAIL: " deb ": the member " $1 " is dated " $2 ", not " epoch; bad = 1 }
        END { exit bad || NR != 3 }'
    dpkg-deb --ctrl-tarfile "$deb" | entries "$deb, control" -
    dpkg-deb --fsys-tarfile "$deb" | entries "$deb, data" -
    gzip_untimed "$portable"
    entries "$portable" "$portable" -z
    if [ -e "$source_dir/.git" ]; then
        gzip_untimed "$source"
        entries "$source" "$source" -z
    else
        cmp -- "$source_dir/../${source##*/}" "$source" || fail "$source is not the archive beside the tree"
    fi
    echo "made again under the umask $2, dated $(date -d "@$epoch" '+%F %T'):" \
        "${deb##*/}, ${portable##*/}, ${source##*/}"
}

epoch=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
[[ $epoch =~ ^[0-9]+$ ]] || usage_error "no date in the newest entry of $changelog"
made changelog 002
# A day and a second before: another day, and another time of day.
epoch=$((epoch - 86401))
made source_date_epoch 077 "$epoch"
