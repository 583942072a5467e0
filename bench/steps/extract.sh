#!/usr/bin/env bash
# extract of every block of a library of 7 fonts x 112 blocks, of 140 bytes and of 65,000 bytes,
# beside cp -r of a folder of the same files: extract also puts each file on the disk before it
# takes its name, so it may take at most 4 times as long for the small blocks and 2 times for
# the large ones. Its peak memory must stay under 8 MiB.
set -euo pipefail

# shellcheck source=bench/steps/rows.bash
source "$(dirname "${BASH_SOURCE[0]}")/rows.bash"

# Library $1 of 784 blocks of $2 bytes, and the folder $1.files of what extract makes of it.
make_case() {
    "$tools/make_library" "$1.fnt" 7 112 "$2"
    mkdir -p "$1.files"
    "$GLYPHARY" extract "$1.fnt" --into "$1.files" >/dev/null
    if [[ "$(find "$1.files" -type f | wc -l)" != 784 ]]; then
        echo "extract: not every block of $1.fnt was written" >&2
        exit 1
    fi
}

# The row of library $1: extract into a new folder, and cp -r of its files into one, each with
# what a run before it left taken away and on the disk.
add_row() {
    local name="$1" case="$2" limit="$3"
    row "$name" "$limit" "cp -r"
    side "Glyphary" --quiet --before "rm -rf '$case.out' && mkdir '$case.out' && sync -f '$work'" \
        -- "$GLYPHARY" extract "$case.fnt" --into "$case.out"
    side "cp -r" --before "rm -rf '$case.copy' && sync -f '$work'" \
        -- cp -r "$case.files" "$case.copy"
}

make_case "$work/small" 140
make_case "$work/large" 65000
add_row "extract of 784 blocks of 140 bytes" "$work/small" 4
add_row "extract of 784 blocks of 65,000 bytes" "$work/large" 2
measure_rows
judge_rows
