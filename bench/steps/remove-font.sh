#!/usr/bin/env bash
# Remove A Font through the whole program (the menu, the Choose a Font list, the question) on a
# library of 7 fonts x 112 blocks x 65,000 bytes (about 51 MB), beside the floor of copying that
# library to a scratch file and back with cp. The time may be at most 3 times the floor's; the
# peak memory must stay under 16 MiB, and a library an eighth of the size must need no less.
set -euo pipefail

step=remove-font
# shellcheck source=bench/steps/rewrite-common.bash
source "$(dirname "${BASH_SOURCE[0]}")/rewrite-common.bash"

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
keys="$work/remove.keys"
printf 'Down\nDown\nEnter\nEnter\nRight\nEnter\nEsc\n' >"$keys"

make_drive "$work/big" 112
make_drive "$work/small" 14
check_run "$work/big" "QUENDAL "
check_run "$work/small" "QUENDAL "

measure_run "$work/big" "Remove A Font, 7 x 112 x 65,000 bytes"
measure_run "$work/small" "Remove A Font, 7 x 14 x 65,000 bytes"
judge_runs "51 MB" "6 MB"
