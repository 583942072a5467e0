#!/usr/bin/env bash
# The library rewrites through the whole program (menu, lists, file chooser, question, form),
# each beside the floors that any crash-safe rewrite of its library must pay: (a) two plain
# copies, the library to the scratch file and that to a new file; (b) the same, then the new file
# flushed, renamed over the library and the folder flushed. Remove A Font on 7 fonts x 112 blocks
# x 65,000 bytes (about 51 MB) and Add A Font of a seventh font to 6 x 112 x 65,000 bytes (about
# 44 MB, every old block moving 470 bytes) may take at most 1.10 times floor (b), Remove A Font
# on 7 x 112 blocks of 140 bytes (0.11 MB) 1.5 times (on a quiet machine: its floor is a few
# milliseconds, and start-up is most of it). Peak memory stays under 8 MiB and no larger for
# 51 MB than for 0.11 MB.
set -euo pipefail

# shellcheck source=bench/steps/rows.bash
source "$(dirname "${BASH_SOURCE[0]}")/rows.bash"

# Makes drive folder $1 with a library of 7 fonts of $2 blocks of $3 bytes, the library as it must
# be after Remove A Font ($1.expected) and a pristine copy to put back before each run.
make_remove_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 7 "$2" "$3"
    # The list opens on font 1, its first size and first style: block 0 of font 1, the first block.
    "$tools/make_library" "$1.expected" 7 "$2" "$3" --skip 1:0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Makes drive folder $1 with a library of 6 fonts of $2 blocks of 65,000 bytes, the source
# ADDED.FNT (the first entry the file chooser lists on C:\), the library as it must be after adding
# it as a new font ($1.expected) and a pristine copy to put back before each run.
make_add_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 6 "$2" 65000
    head -c 65000 /dev/urandom >"$1/ADDED.FNT"
    "$tools/add_expected" "$1.pristine" "$1/ADDED.FNT" "$1.expected" ADDED 0 0 0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Remove A Font (menu item 3), Continue on the list as it opens, " Yes", then Esc out.
remove_keys="$work/remove.keys"
printf '%s\n' Down Down Enter Enter Right Enter Esc >"$remove_keys"
# Add A Font (menu item 2): ADDED.FNT, New Font, the name as it starts, 8 points, Proportional
# Yes, Normal, Continue; then Esc out.
add_keys="$work/add.keys"
printf '%s\n' Down Enter Enter Right Enter Down Enter Down Down Enter Down Enter \
    Down Down Down Enter Esc >"$add_keys"

# Runs Glyphary once with the key script $2 on drive $1 and checks the library it leaves; the
# drive's root must hold exactly the entries $3 (each followed by a blank, in `ls` order) and
# QUENDAL the library alone.
check_run() {
    "$GLYPHARY" --drive "C=$1" --keys "$2"
    if ! cmp -s "$1/QUENDAL/FONTS.FNT" "$1.expected"; then
        echo "$1: the library is not the expected one" >&2
        exit 1
    fi
    if [[ "$(ls -A "$1" | tr '\n' ' ')" != "$3" || "$(ls -A "$1/QUENDAL")" != FONTS.FNT ]]; then
        echo "$1: files left behind" >&2
        exit 1
    fi
}

# The row named $1: Glyphary with the key script $3 on drive $2 beside the two floors on the same
# library, each with the library put back untouched, on the disk and alone; at most $4 times (b).
add_case() {
    local drive="$2" library="$2/QUENDAL/FONTS.FNT"
    local before="cp --reflink=never '$drive.pristine' '$library'"
    before+=" && rm -f '$drive/TMP.ZUV' '$drive/QUENDAL/NEW.FNT' && sync -f '$library'"
    row "$1" "$4" "(b)"
    side "Glyphary" --before "$before" -- "$GLYPHARY" --drive "C=$drive" --keys "$3"
    side "(a)" --before "$before" -- "$tools/copy_floor" "$library" "$drive/TMP.ZUV" \
        "$drive/QUENDAL/NEW.FNT"
    side "(b)" --before "$before" -- "$tools/copy_floor" "$library" "$drive/TMP.ZUV" \
        "$drive/QUENDAL/NEW.FNT" --commit
}

make_remove_drive "$work/remove" 112 65000
make_add_drive "$work/add" 112
make_remove_drive "$work/short" 112 140
check_run "$work/remove" "$remove_keys" "QUENDAL "
check_run "$work/add" "$add_keys" "ADDED.FNT QUENDAL "
check_run "$work/short" "$remove_keys" "QUENDAL "

add_case "Remove A Font, 51 MB (784 blocks of 65,000 bytes)" "$work/remove" "$remove_keys" 1.10
add_case "Add A Font, a seventh font to 44 MB (672 blocks of 65,000 bytes)" "$work/add" \
    "$add_keys" 1.10
add_case "Remove A Font, 0.11 MB (784 blocks of 140 bytes)" "$work/short" "$remove_keys" 1.5
measure_rows
failed=0
judge_rows || failed=1

# The Glyphary sides are 0, 3 and 6: the first case's peak against the last's.
large="$(summary "$work/side-0.runs" | cut -d' ' -f4)"
small="$(summary "$work/side-6.runs" | cut -d' ' -f4)"
if ((large > small + 1024)); then
    echo "memory grows with the library: $large KiB against $small KiB  FAIL" >&2
    failed=1
fi
exit "$failed"
