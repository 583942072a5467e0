#!/usr/bin/env bash
# The program in a real terminal (a pseudo-terminal that script(1) makes) of 80 x 25 and of
# 10000 x 10000, from start-up to the main menu and out by Esc: the peak memory must stay under
# 8 MiB and must not grow with the terminal's size beyond a small constant.
set -euo pipefail

"$ROOT/scripts/demo-drive" "$BENCH_WORK/drive"
runs=3

# Prints the peak memory in KiB at `rows` x `columns`.
peak() {
    local rows=$1 columns=$2 result="$BENCH_WORK/peak-$1x$2"
    # An Esc each half second ends each run once it waits at the menu, until the measure ends.
    # The measure gives its runs no input, so each run takes the terminal back with exec.
    (trap '' PIPE; while sleep 0.5; do printf '\033' 2>/dev/null || break; done) |
        TERM=xterm-256color LC_ALL=C.UTF-8 script -qefc "stty rows $rows cols $columns && \
            '$BENCH_TOOLS/measure' --runs $runs --name 'the menu at $rows x $columns' \
            --max-rss-mib 8 --result '$result' -- \
            sh -c 'exec \"\$0\" --drive \"C=\$1\" </dev/tty' '$GLYPHARY' '$BENCH_WORK/drive'" \
            /dev/null >"$BENCH_WORK/terminal-$rows.txt" 2>&1 || {
        echo "terminal-size: the run at $rows x $columns failed" >&2
        tr -c '[:print:]\n' ' ' <"$BENCH_WORK/terminal-$rows.txt" | grep -a 'measure\|FAIL\|PASS' >&2
        return 1
    }
    # The measure's own line, out of what the terminal was sent.
    tr -d '\r' <"$BENCH_WORK/terminal-$rows.txt" | grep -ao 'the menu at .*' >&2
    cut -d' ' -f2 "$result"
}

small=$(peak 25 80)
large=$(peak 10000 10000)
growth=$((large - small))
limit=512
echo "peak at 80 x 25: $small KiB; at 10000 x 10000: $large KiB; growth $growth KiB (limit $limit)"
if ((growth > limit)); then
    echo "FAIL: the memory grows with the terminal's size" >&2
    exit 1
fi
echo "PASS"
