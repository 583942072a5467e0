# What the benchmarks of the library rewrites share. Sourced by their steps; its name does not
# end in ".sh", so scripts/bench does not run it as a step of its own.
#
# A step makes drive folders, each beside a pristine library ($drive.pristine) and the library its
# command must leave ($drive.expected), checks each command once with check_run, registers it with
# add_case, and then calls measure_rounds and judge_cases.

tools="$BENCH_TOOLS"
work="$BENCH_WORK"
rounds=21

# Makes drive folder $1 with a library of 7 fonts of $2 blocks of $3 bytes, the library as it must
# be after Remove A Font ($1.expected) and a pristine copy to put back before each run.
make_remove_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 7 "$2" "$3"
    # The list opens on font 1, its first size and first style: block 0 of font 1, the first block.
    "$tools/make_library" "$1.expected" 7 "$2" "$3" --skip 1:0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Makes drive folder $1 with a library of 6 fonts of $2 blocks of 65,000 bytes, the source
# ADDED.FNT (the first entry the file chooser lists on C:\), the library as it must be after adding
# it as a new font ($1.expected) and a pristine copy to put back before each run.
make_add_drive() {
    mkdir -p "$1/QUENDAL"
    "$tools/make_library" "$1.pristine" 6 "$2" 65000
    head -c 65000 /dev/urandom >"$1/ADDED.FNT"
    "$tools/add_expected" "$1.pristine" "$1/ADDED.FNT" "$1.expected" ADDED 0 0 0
    cp "$1.pristine" "$1/QUENDAL/FONTS.FNT"
}

# Remove A Font (menu item 3), Continue on the list as it opens, " Yes", then Esc out.
remove_keys="$work/remove.keys"
printf '%s\n' Down Down Enter Enter Right Enter Esc >"$remove_keys"
# Add A Font (menu item 2): ADDED.FNT, New Font, the name as it starts, 8 points, Proportional
# Yes, Normal, Continue; then Esc out.
add_keys="$work/add.keys"
printf '%s\n' Down Enter Enter Right Enter Down Enter Down Down Enter Down Enter \
    Down Down Down Enter Esc >"$add_keys"

# Runs Glyphary once with the key script $2 on drive $1 and checks the library it leaves; the
# drive's root must hold exactly the entries $3 (each followed by a blank, in `ls` order) and
# QUENDAL the library alone.
check_run() {
    "$GLYPHARY" --drive "C=$1" --keys "$2"
    if ! cmp -s "$1/QUENDAL/FONTS.FNT" "$1.expected"; then
        echo "$1: the library is not the expected one" >&2
        exit 1
    fi
    if [[ "$(ls -A "$1" | tr '\n' ' ')" != "$3" || "$(ls -A "$1/QUENDAL")" != FONTS.FNT ]]; then
        echo "$1: files left behind" >&2
        exit 1
    fi
}

# The measured cases, in the order of each round: the name, the drive, the key script and the
# most that Glyphary may take as a multiple of floor (b).
case_names=()
case_drives=()
case_keys=()
case_limits=()

# Registers the case named $1: Glyphary with the key script $3 on drive $2, beside its two floors
# on the same library, with at most $4 times floor (b).
add_case() {
    case_names+=("$1")
    case_drives+=("$2")
    case_keys+=("$3")
    case_limits+=("$4")
}

# Runs command "$@" once, with the library of drive $1 put back untouched, clean on the disk and
# with nothing else of a rewrite beside it; appends "SECONDS PEAK_KIB" to file $2.
measure_once() {
    local drive="$1" runs="$2"
    shift 2
    local before="cp --reflink=never '$drive.pristine' '$drive/QUENDAL/FONTS.FNT'"
    before+=" && rm -f '$drive/TMP.ZUV' '$drive/QUENDAL/NEW.FNT'"
    before+=" && sync -f '$drive/QUENDAL/FONTS.FNT'"
    "$tools/measure" --name "$runs" --runs 1 --result "$work/once.result" --before "$before" \
        -- "$@" >/dev/null
    cat "$work/once.result" >>"$runs"
}

# Runs every case and its floors once a round, interleaved, so that whatever else the machine is
# doing weighs on them alike: (a) two plain copies, the library to the scratch file and that to a
# new file; (b) the same, then the new file flushed, renamed over the library and the folder
# flushed.
measure_rounds() {
    local round i drive library
    for ((round = 1; round <= rounds; ++round)); do
        for i in "${!case_names[@]}"; do
            drive="${case_drives[i]}"
            library="$drive/QUENDAL/FONTS.FNT"
            measure_once "$drive" "$work/$i.glyphary" \
                "$GLYPHARY" --drive "C=$drive" --keys "${case_keys[i]}"
            measure_once "$drive" "$work/$i.a" \
                "$tools/copy_floor" "$library" "$drive/TMP.ZUV" "$drive/QUENDAL/NEW.FNT"
            measure_once "$drive" "$work/$i.b" \
                "$tools/copy_floor" "$library" "$drive/TMP.ZUV" "$drive/QUENDAL/NEW.FNT" --commit
        done
    done
}

# "MEDIAN LEAST MOST PEAK_KIB" of the runs in file $1, times in milliseconds.
summary() {
    sort -n "$1" | awk '{ t[NR] = $1 * 1000; if ($2 > peak) peak = $2 }
        END {
            median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            print median, t[1], t[NR], peak
        }'
}

# Prints every case beside its floors and fails when Glyphary takes more than its limit times
# floor (b), when a run of it peaks at 8 MiB or more, or when the peak of case $1 (a large
# library) passes that of case $2 (the same blocks, small) by more than 1 MiB.
judge_cases() {
    local failed=0 i line
    local -a peaks g a b
    echo "medians of $rounds interleaved rounds (least-most); (a) two plain copies;"
    echo "(b) two copies, flush of the new file, rename, flush of the folder"
    for i in "${!case_names[@]}"; do
        read -r -a g <<<"$(summary "$work/$i.glyphary")"
        read -r -a a <<<"$(summary "$work/$i.a")"
        read -r -a b <<<"$(summary "$work/$i.b")"
        peaks[i]="${g[3]}"
        line="$(awk -v name="${case_names[i]}" -v limit="${case_limits[i]}" \
            -v gm="${g[0]}" -v gl="${g[1]}" -v gh="${g[2]}" -v peak="${g[3]}" \
            -v am="${a[0]}" -v al="${a[1]}" -v ah="${a[2]}" \
            -v bm="${b[0]}" -v bl="${b[1]}" -v bh="${b[2]}" 'BEGIN {
            ratio = gm / bm
            pass = ratio <= limit && peak < 8 * 1024
            printf "%s\n", name
            printf "  Glyphary %.1f ms (%.1f-%.1f), peak memory %.2f MiB (under 8)\n", gm, gl, gh, peak / 1024
            printf "  floor (a) %.1f ms (%.1f-%.1f), floor (b) %.1f ms (%.1f-%.1f)\n", am, al, ah, bm, bl, bh
            printf "  Glyphary / (a) %.2f, Glyphary / (b) %.2f (at most %.2f)  %s\n", gm / am, ratio, limit, pass ? "PASS" : "FAIL"
            exit pass ? 0 : 1
        }')" || failed=1
        echo "$line"
    done
    if ((peaks[$1] > peaks[$2] + 1024)); then
        echo "memory grows with the library: ${peaks[$1]} KiB against ${peaks[$2]} KiB" >&2
        failed=1
    fi
    return "$failed"
}
