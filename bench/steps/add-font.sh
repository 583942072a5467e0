#!/usr/bin/env bash
# Add A Font through the whole program (the menu, the file chooser, the question, the form): a
# 65,000-byte source as a new seventh font of a library of 6 fonts x 112 blocks x 65,000 bytes
# (about 44 MB, every old block moving 470 bytes), beside the floor of copying that library to a
# scratch file and back with cp. The time may be at most 3 times the floor's; the peak memory must
# stay under 16 MiB, and a library an eighth of the size must need no less.
set -euo pipefail

step=add-font
# shellcheck source=bench/steps/rewrite-common.bash
source "$(dirname "${BASH_SOURCE[0]}")/rewrite-common.bash"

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
keys="$work/add.keys"
printf '%s\n' Down Enter Enter Right Enter Down Enter Down Down Enter Down Enter \
    Down Down Down Enter Esc >"$keys"

make_drive "$work/big" 112
make_drive "$work/small" 14
check_run "$work/big" "ADDED.FNT QUENDAL "
check_run "$work/small" "ADDED.FNT QUENDAL "

measure_run "$work/big" "Add A Font, a seventh font to 6 x 112 x 65,000 bytes"
measure_run "$work/small" "Add A Font, a seventh font to 6 x 14 x 65,000 bytes"
judge_runs "44 MB" "6 MB"
