#!/usr/bin/env bash
# Remove A Font through the whole program (the menu, the Choose a Font list, the question) on a
# library of 7 fonts x 112 blocks x 65,000 bytes (about 51 MB), beside the floor of copying that
# library to a scratch file and back with cp. The time may be at most 3 times the floor's; the
# peak memory must stay under 16 MiB, and a library an eighth of the size must need no less.
set -euo pipefail

tools="$BENCH_TOOLS"
work="$BENCH_WORK"
runs=5

# Makes drive folder $1 with a library of $2 blocks per font, the library as it must be after the
# removal ($1.expected), and a pristine copy to put back before each run ($1.pristine).
make_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 7 "$2" 65000
    # The list opens on font 1, its first size and first style: block 0 of font 1, the first block.
    "$tools/make_library" "$1.expected" 7 "$2" 65000 --skip 1:0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Remove A Font (menu item 3), Continue on the list as it opens, " Yes", then Esc out.
printf 'Down\nDown\nEnter\nEnter\nRight\nEnter\nEsc\n' >"$work/remove.keys"

# Runs the removal once on drive $1 and checks the library it leaves.
check_removal() {
    "$GLYPHARY" --drive "C=$1" --keys "$work/remove.keys"
    if ! cmp -s "$1/QUENDAL/FONTS.FNT" "$1.expected"; then
        echo "remove-font: the library on $1 is not the expected one" >&2
        exit 1
    fi
    if [[ "$(ls -A "$1" | tr '\n' ' ')" != "QUENDAL " || "$(ls -A "$1/QUENDAL")" != FONTS.FNT ]]; then
        echo "remove-font: files left behind on $1" >&2
        exit 1
    fi
}

# Measures the removal on drive $1 under the name $2; the result goes to $1.result.
measure_removal() {
    "$tools/measure" --name "$2" --runs "$runs" --max-rss-mib 16 --result "$1.result" \
        --before "cp '$1.pristine' '$1/QUENDAL/FONTS.FNT'" -- \
        "$GLYPHARY" --drive "C=$1" --keys "$work/remove.keys"
}

make_drive "$work/big" 112
make_drive "$work/small" 14
check_removal "$work/big"
check_removal "$work/small"

measure_removal "$work/big" "Remove A Font, 7 x 112 x 65,000 bytes"
measure_removal "$work/small" "Remove A Font, 7 x 14 x 65,000 bytes"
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
    printf "peak memory: %.2f MiB for 51 MB, %.2f MiB for 6 MB (under 16, flat)\n", big / 1024, small / 1024
    failed = 0
    if (ratio > 3) { print "remove-font: slower than 3 times the floor" > "/dev/stderr"; failed = 1 }
    if (big > small + 1024) { print "remove-font: memory grows with the library" > "/dev/stderr"; failed = 1 }
    exit failed
}'
