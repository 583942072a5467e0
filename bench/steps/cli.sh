#!/usr/bin/env bash
# The command line's read commands on many libraries and on a large one, and a refused add:
#   check of 1,000 small libraries (3 fonts of 4 blocks of 140 bytes) in one run, beside cat of
#     the same files: at most 1.3 times as long;
#   check and list --json of 10,000 of them, beside cat: shown;
#   add to a library that holds 7 fonts (7 x 112 blocks of 65,000 bytes, about 51 MB), refused
#     before anything is copied, beside check of the same library: at most 1.5 times as long;
#   list --json of that library, which reads only headers: at most 0.25 s.
# Every run of Glyphary's peaks under 8 MiB.
set -euo pipefail

# shellcheck source=bench/steps/rows.bash
source "$(dirname "${BASH_SOURCE[0]}")/rows.bash"

"$tools/make_library" "$work/small.fnt" 3 4 140
mkdir -p "$work/many"
"$tools/copies" "$work/small.fnt" "$work/many" 10000
thousand=()
tenthousand=()
for ((i = 1; i <= 10000; ++i)); do
    tenthousand+=("$work/many/lib$i.fnt")
    ((i <= 1000)) && thousand+=("$work/many/lib$i.fnt")
done
if [[ "$("$GLYPHARY" check "${thousand[@]}" | grep -c ': sound$')" != 1000 ]]; then
    echo "check: not every library was found sound" >&2
    exit 1
fi

"$tools/make_library" "$work/big.fnt" 7 112 65000
head -c 65000 /dev/urandom >"$work/source.fnt"
refused=0
"$GLYPHARY" add "$work/big.fnt" "$work/source.fnt" --name New --size 12 2>"$work/add.err" ||
    refused=$?
if [[ $refused -ne 1 ]] || ! grep -q 'Holds 7 Fonts' "$work/add.err"; then
    echo "add: a library of 7 fonts was not refused (status $refused)" >&2
    exit 1
fi
"$GLYPHARY" list --json "$work/big.fnt" >"$work/big.json"
if [[ "$(grep -c '"style"' "$work/big.json")" != 784 ]]; then
    echo "list --json: not every block was listed" >&2
    exit 1
fi

row "check of 1,000 small libraries, one run" 1.3 "cat"
side "Glyphary" --quiet -- "$GLYPHARY" check "${thousand[@]}"
side "cat" --quiet -- cat "${thousand[@]}"
row "check of 10,000 small libraries, one run" - "cat"
side "Glyphary" --quiet -- "$GLYPHARY" check "${tenthousand[@]}"
side "cat" --quiet -- cat "${tenthousand[@]}"
row "list --json of 10,000 small libraries, one run" - "cat"
side "Glyphary" --quiet -- "$GLYPHARY" list --json "${tenthousand[@]}"
side "cat" --quiet -- cat "${tenthousand[@]}"
row "add to a library that holds 7 fonts (51 MB), refused" 1.5 "check of it"
side "Glyphary" --quiet --status 1 -- \
    "$GLYPHARY" add "$work/big.fnt" "$work/source.fnt" --name New --size 12
side "check of it" --quiet -- "$GLYPHARY" check "$work/big.fnt"
measure_rows
rows_ok=0
judge_rows || rows_ok=1

"$tools/measure" --name "list --json of 51 MB (784 blocks)" --runs 11 --max-rss-mib 8 --quiet \
    --result "$work/list.result" -- "$GLYPHARY" list --json "$work/big.fnt"
list_ok=0
awk -v seconds="$(cut -d' ' -f1 "$work/list.result")" \
    'BEGIN { pass = seconds <= 0.25
             printf "list --json of 51 MB %.1f ms (at most 250)  %s\n", seconds * 1000, pass ? "PASS" : "FAIL"
             exit pass ? 0 : 1 }' || list_ok=1
exit $((rows_ok | list_ok))
