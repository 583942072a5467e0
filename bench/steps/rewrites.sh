#!/usr/bin/env bash
# The library rewrites through the whole program (menu, lists, file chooser, question, form),
# each beside the floors that any crash-safe rewrite of its library must pay, measured in the same
# rounds: Remove A Font on 7 fonts x 112 blocks x 65,000 bytes (about 51 MB), Add A Font of a
# seventh font to 6 x 112 x 65,000 bytes (about 44 MB, every old block moving 470 bytes) and
# Remove A Font on 7 x 112 blocks of 140 bytes (0.11 MB). Glyphary may take at most 1.10 times
# floor (b) on the two large libraries and 2 times on the small one, whose cost is mostly per
# block; its peak memory must stay under 8 MiB and no larger for 51 MB than for 0.11 MB.
set -euo pipefail

# shellcheck source=bench/steps/rewrite-common.bash
source "$(dirname "${BASH_SOURCE[0]}")/rewrite-common.bash"

make_remove_drive "$work/remove" 112 65000
make_add_drive "$work/add" 112
make_remove_drive "$work/short" 112 140
check_run "$work/remove" "$remove_keys" "QUENDAL "
check_run "$work/add" "$add_keys" "ADDED.FNT QUENDAL "
check_run "$work/short" "$remove_keys" "QUENDAL "

add_case "Remove A Font, 51 MB (784 blocks of 65,000 bytes)" "$work/remove" "$remove_keys" 1.10
add_case "Add A Font, a seventh font to 44 MB (672 blocks of 65,000 bytes)" "$work/add" \
    "$add_keys" 1.10
add_case "Remove A Font, 0.11 MB (784 blocks of 140 bytes)" "$work/short" "$remove_keys" 2.0
measure_rounds
judge_cases 0 2
