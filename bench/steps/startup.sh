#!/usr/bin/env bash
# Start-up to the first complete main menu and out again by Esc: the whole process, with a key
# script, on the demo drive, beside a C++ hello-world built as Glyphary is built. Glyphary may
# take at most 1.4 times as long, and its peak memory must stay under 8 MiB.
set -euo pipefail

# shellcheck source=bench/steps/rows.bash
source "$(dirname "${BASH_SOURCE[0]}")/rows.bash"
rounds="${BENCH_ROUNDS:-41}"

"$ROOT/scripts/demo-drive" "$work/drive" >/dev/null
drive=(--drive "C=$work/drive")

# The menu is complete when the program first waits for a key: a script with no keys stops it
# there, with the menu on the screen.
: >"$work/none.keys"
status=0
"$GLYPHARY" "${drive[@]}" --keys "$work/none.keys" --screen "$work/menu.txt" || status=$?
if [[ $status -ne 3 ]] || ! grep -q 'Remove All Fonts' "$work/menu.txt"; then
    echo "start-up: the menu did not come up (status $status)" >&2
    exit 1
fi

printf 'Esc\n' >"$work/esc.keys"
row "Start-up to the menu and out (headless)" 1.4 "hello-world"
side "Glyphary" -- "$GLYPHARY" "${drive[@]}" --keys "$work/esc.keys"
side "hello-world" --quiet -- "$tools/hello"
measure_rows
judge_rows
