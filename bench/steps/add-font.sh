#!/usr/bin/env bash
# Add A Font through the whole program (the menu, the file chooser, the question, the form): a
# 65,000-byte source as a new seventh font of a library of 6 fonts x 112 blocks x 65,000 bytes
# (about 44 MB, every old block moving 470 bytes), beside the floor of copying that library to a
# scratch file and back with cp. The time may be at most 3 times the floor's; the peak memory must
# stay under 16 MiB, and a library an eighth of the size must need no less.
set -euo pipefail

tools="$BENCH_TOOLS"
work="$BENCH_WORK"
runs=5

# Makes drive folder $1 with a library of 6 fonts of $2 blocks, the source ADDED.FNT (the first
# entry the file chooser lists on C:\), the library as it must be after the add ($1.expected) and
# a pristine copy to put back before each run ($1.pristine).
make_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 6 "$2" 65000
    head -c 65000 /dev/urandom >"$1/ADDED.FNT"
    "$tools/add_expected" "$1.pristine" "$1/ADDED.FNT" "$1.expected" ADDED 0 0 0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Add A Font (menu item 2): ADDED.FNT, New Font, the name as it starts, 8 points, Proportional
# Yes, Normal, Continue; then Esc out.
printf '%s\n' Down Enter Enter Right Enter Down Enter Down Down Enter Down Enter \
    Down Down Down Enter Esc >"$work/add.keys"

# Runs the add once on drive $1 and checks the library it leaves.
check_add() {
    "$GLYPHARY" --drive "C=$1" --keys "$work/add.keys"
    if ! cmp -s "$1/QUENDAL/FONTS.FNT" "$1.expected"; then
        echo "add-font: the library on $1 is not the expected one" >&2
        exit 1
    fi
    if [[ "$(ls -A "$1" | tr '\n' ' ')" != "ADDED.FNT QUENDAL " ||
        "$(ls -A "$1/QUENDAL")" != FONTS.FNT ]]; then
        echo "add-font: files left behind on $1" >&2
        exit 1
    fi
}

# Measures the add on drive $1 under the name $2; the result goes to $1.result.
measure_add() {
    "$tools/measure" --name "$2" --runs "$runs" --max-rss-mib 16 --result "$1.result" \
        --before "cp '$1.pristine' '$1/QUENDAL/FONTS.FNT'" -- \
        "$GLYPHARY" --drive "C=$1" --keys "$work/add.keys"
}

make_drive "$work/big" 112
make_drive "$work/small" 14
check_add "$work/big"
check_add "$work/small"

measure_add "$work/big" "Add A Font, a seventh font to 6 x 112 x 65,000 bytes"
measure_add "$work/small" "Add A Font, a seventh font to 6 x 14 x 65,000 bytes"
cp "$work/big.pristine" "$work/big/QUENDAL/FONTS.FNT"
"$tools/measure" --name "cp floor: the library to a scratch file and back" --runs "$runs" \
    --result "$work/floor.result" -- \
    sh -c "cp '$work/big/QUENDAL/FONTS.FNT' '$work/big/TMP.ZUV' && cp '$work/big/TMP.ZUV' '$work/big/QUENDAL/FONTS.FNT'"

read -r big_seconds big_kib <"$work/big.result"
read -r small_seconds small_kib <"$work/small.result"
read -r floor_seconds _ <"$work/floor.result"
awk -v t="$big_seconds" -v f="$floor_seconds" -v big="$big_kib" -v small="$small_kib" 'BEGIN {
    ratio = t / f
    printf "ratio to the cp floor: %.2f (at most 3)\n", ratio
    printf "peak memory: %.2f MiB for 44 MB, %.2f MiB for 6 MB (under 16, flat)\n", big / 1024, small / 1024
    failed = 0
    if (ratio > 3) { print "add-font: slower than 3 times the floor" > "/dev/stderr"; failed = 1 }
    if (big > small + 1024) { print "add-font: memory grows with the library" > "/dev/stderr"; failed = 1 }
    exit failed
}'
