#!/usr/bin/env bash
# Start-up to the first complete main menu and out again by Esc: the whole process, with a key
# script, on the demo drive. The peak memory must stay under 8 MiB.
set -euo pipefail

"$ROOT/scripts/demo-drive" "$BENCH_WORK/drive"
drive=(--drive "C=$BENCH_WORK/drive")

# The menu is complete when the program first waits for a key: a script with no keys stops it
# there, with the menu on the screen.
: >"$BENCH_WORK/none.keys"
status=0
"$GLYPHARY" "${drive[@]}" --keys "$BENCH_WORK/none.keys" --screen "$BENCH_WORK/menu.txt" || status=$?
if [[ $status -ne 3 ]] || ! grep -q 'Remove All Fonts' "$BENCH_WORK/menu.txt"; then
    echo "start-up: the menu did not come up (status $status)" >&2
    exit 1
fi

printf 'Esc\n' >"$BENCH_WORK/esc.keys"
"$BENCH_TOOLS/measure" --name "start-up to the menu and out" --runs 21 --max-rss-mib 8 -- \
    "$GLYPHARY" "${drive[@]}" --keys "$BENCH_WORK/esc.keys"
