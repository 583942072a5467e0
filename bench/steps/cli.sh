#!/usr/bin/env bash
# The command line on many libraries and on a large one. check of 1,000 small libraries (3 fonts
# of 4 blocks of 140 bytes each) in one run, beside cat of the same files to /dev/null: check
# starts one program and walks every library's headers through the DOS layer where cat only
# copies the bytes, so it may take at most 5 times as long. list --json of the 51 MB library
# (7 fonts x 112 blocks x 65,000 bytes) reads only headers: at most 0.25 s, peak memory under
# 8 MiB.
set -euo pipefail

tools="$BENCH_TOOLS"
work="$BENCH_WORK"

mkdir -p "$work/many"
libraries=()
for ((i = 1; i <= 1000; ++i)); do
    libraries+=("$work/many/lib$i.fnt")
    "$tools/make_library" "${libraries[-1]}" 3 4 140
done
if [[ "$("$GLYPHARY" check "${libraries[@]}" | grep -c ': sound$')" != 1000 ]]; then
    echo "check: not every library was found sound" >&2
    exit 1
fi
"$tools/measure" --name "check of 1,000 small libraries, one run" --runs 11 \
    --max-rss-mib 8 --result "$work/check.result" -- \
    sh -c '"$0" check "$@" >/dev/null' "$GLYPHARY" "${libraries[@]}"
"$tools/measure" --name "cat of the same files to /dev/null" --runs 11 \
    --result "$work/cat.result" -- sh -c 'cat "$@" >/dev/null' sh "${libraries[@]}"
ratio_ok=0
awk -v check="$(cut -d' ' -f1 "$work/check.result")" -v cat="$(cut -d' ' -f1 "$work/cat.result")" \
    'BEGIN { ratio = check / cat; pass = ratio <= 5
             printf "check / cat %.2f (at most 5)  %s\n", ratio, pass ? "PASS" : "FAIL"
             exit pass ? 0 : 1 }' || ratio_ok=1

"$tools/make_library" "$work/big.fnt" 7 112 65000
"$GLYPHARY" list --json "$work/big.fnt" >"$work/big.json"
if [[ "$(grep -c '"style"' "$work/big.json")" != 784 ]]; then
    echo "list --json: not every block was listed" >&2
    exit 1
fi
"$tools/measure" --name "list --json of 51 MB (784 blocks)" --runs 11 --max-rss-mib 8 \
    --result "$work/list.result" -- sh -c '"$0" list --json "$1" >/dev/null' "$GLYPHARY" \
    "$work/big.fnt"
list_ok=0
awk -v seconds="$(cut -d' ' -f1 "$work/list.result")" \
    'BEGIN { pass = seconds <= 0.25
             printf "list --json of 51 MB %.1f ms (at most 250)  %s\n", seconds * 1000, pass ? "PASS" : "FAIL"
             exit pass ? 0 : 1 }' || list_ok=1
exit $((ratio_ok | list_ok))
