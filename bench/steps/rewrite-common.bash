# What the benchmarks of the library rewrites share. Sourced by their steps; its name does not
# end in ".sh", so scripts/bench does not run it as a step of its own.
#
# A step sets `step` (its name, for messages) and `keys` (the key script of its command), makes
# the drive folders $work/big and $work/small, each beside a pristine library ($drive.pristine)
# and the library the command must leave ($drive.expected), and then calls the routines below.
# shellcheck disable=SC2154  # step and keys come from the step

tools="$BENCH_TOOLS"
work="$BENCH_WORK"
runs=5

# Runs the command once on drive $1 and checks the library it leaves; the drive's root must hold
# exactly the entries $2 (each followed by a blank, in `ls` order) and QUENDAL the library alone.
check_run() {
    "$GLYPHARY" --drive "C=$1" --keys "$keys"
    if ! cmp -s "$1/QUENDAL/FONTS.FNT" "$1.expected"; then
        echo "$step: the library on $1 is not the expected one" >&2
        exit 1
    fi
    if [[ "$(ls -A "$1" | tr '\n' ' ')" != "$2" || "$(ls -A "$1/QUENDAL")" != FONTS.FNT ]]; then
        echo "$step: files left behind on $1" >&2
        exit 1
    fi
}

# Measures the command on drive $1 under the name $2, with the pristine library put back before
# each run; the result goes to $1.result.
measure_run() {
    "$tools/measure" --name "$2" --runs "$runs" --max-rss-mib 16 --result "$1.result" \
        --before "cp '$1.pristine' '$1/QUENDAL/FONTS.FNT'" -- \
        "$GLYPHARY" --drive "C=$1" --keys "$keys"
}

# Measures the floor, copying the big library to a scratch file and back with cp, and judges the
# runs against it: the big one at most 3 times the floor, and its peak memory flat, no more than
# the small one's and 1 MiB. $1 and $2 name the two libraries' sizes in the report.
judge_runs() {
    cp "$work/big.pristine" "$work/big/QUENDAL/FONTS.FNT"
    "$tools/measure" --name "cp floor: the library to a scratch file and back" --runs "$runs" \
        --result "$work/floor.result" -- \
        sh -c "cp '$work/big/QUENDAL/FONTS.FNT' '$work/big/TMP.ZUV' && cp '$work/big/TMP.ZUV' '$work/big/QUENDAL/FONTS.FNT'"

    local big_seconds big_kib small_kib floor_seconds
    read -r big_seconds big_kib <"$work/big.result"
    read -r _ small_kib <"$work/small.result"
    read -r floor_seconds _ <"$work/floor.result"
    awk -v t="$big_seconds" -v f="$floor_seconds" -v big="$big_kib" -v small="$small_kib" \
        -v step="$step" -v bigSize="$1" -v smallSize="$2" 'BEGIN {
        ratio = t / f
        printf "ratio to the cp floor: %.2f (at most 3)\n", ratio
        printf "peak memory: %.2f MiB for %s, %.2f MiB for %s (under 16, flat)\n", big / 1024, bigSize, small / 1024, smallSize
        failed = 0
        if (ratio > 3) { print step ": slower than 3 times the floor" > "/dev/stderr"; failed = 1 }
        if (big > small + 1024) { print step ": memory grows with the library" > "/dev/stderr"; failed = 1 }
        exit failed
    }'
}
