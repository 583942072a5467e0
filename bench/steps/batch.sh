#!/usr/bin/env bash
# add --batch of 673 sources of 4,000 bytes into a new library in one run, beside floor (b) of the
# library it makes (two plain copies of it, then the new file flushed, renamed and its folder
# flushed): at most 3 times as long. 673 is the most blocks adds can bring into one library: six
# fonts of 14 sizes x 8 styles, and a seventh font of one block, since a library of 7 fonts takes
# no more. Shown beside it: the same library built by 673 single adds, one run each. Peak memory
# stays under 8 MiB.
set -euo pipefail

# shellcheck source=bench/steps/rows.bash
source "$(dirname "${BASH_SOURCE[0]}")/rows.bash"

sizes=(8 9 10 12 14 16 18 24 30 36 48 60 72 96)
styles=(normal bold italic bold+italic underline bold+underline italic+underline
    bold+italic+underline)
mkdir -p "$work/sources"
manifest="$work/manifest.tsv"
singles="$work/singles.sh"
: >"$manifest"
printf 'set -e\n' >"$singles"
n=0
for f in 1 2 3 4 5 6 7; do
    for size in "${sizes[@]}"; do
        for style in "${styles[@]}"; do
            ((f < 7 || n < 6 * 112)) || break 3
            n=$((n + 1))
            source="$work/sources/s$n.fnt"
            head -c 4000 /dev/urandom >"$source"
            printf '%s\tFont %s\t%s\t%s\n' "$source" "$f" "$size" "$style" >>"$manifest"
            printf '"$1" add "$2" %q --name %q --size %s --style %s\n' "$source" "Font $f" \
                "$size" "$style" >>"$singles"
        done
    done
done
"$GLYPHARY" create "$work/empty.fnt" --proportional

# The batch and the single adds make the same library, byte for byte.
cp "$work/empty.fnt" "$work/batch.fnt"
"$GLYPHARY" add "$work/batch.fnt" --batch "$manifest"
cp "$work/empty.fnt" "$work/singles.fnt"
bash "$singles" "$GLYPHARY" "$work/singles.fnt"
if ! cmp -s "$work/batch.fnt" "$work/singles.fnt"; then
    echo "add --batch: the library is not the one single adds make" >&2
    exit 1
fi
cp "$work/batch.fnt" "$work/result.pristine"

fresh="cp '$work/empty.fnt' '$work/batch.fnt' && sync -f '$work'"
result="cp --reflink=never '$work/result.pristine' '$work/result.fnt'"
result+=" && rm -f '$work/scratch' '$work/new.fnt' && sync -f '$work'"
row "add --batch of 673 sources into a new library" 3 "(b) of the result"
side "Glyphary" --before "$fresh" -- "$GLYPHARY" add "$work/batch.fnt" --batch "$manifest"
side "(b) of the result" --before "$result" -- \
    "$tools/copy_floor" "$work/result.fnt" "$work/scratch" "$work/new.fnt" --commit
# The single adds take seconds a round: three rounds show what the batch saves.
row "673 single adds into a new library, beside the batch" - "add --batch" 3
side "673 single adds" --before "cp '$work/empty.fnt' '$work/singles.fnt' && sync -f '$work'" \
    -- bash "$singles" "$GLYPHARY" "$work/singles.fnt"
side "add --batch" --before "$fresh" -- "$GLYPHARY" add "$work/batch.fnt" --batch "$manifest"
measure_rows
judge_rows
