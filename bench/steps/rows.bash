# What the benchmarks' steps share: rows, each a command of Glyphary's beside the floor it is
# judged against (and any other command it is shown beside), measured in rounds. In every round
# each command of each row runs once, Glyphary's and its floors' one after the other, in an order
# that turns round every other round, so that whatever else the machine does weighs on them
# alike; each is judged by its median. Sourced by the steps; its name does not end in ".sh", so
# scripts/bench does not run it as a step of its own.
#
#   row "NAME" LIMIT FLOOR [ROUNDS]
#       a row: Glyphary's median may be at most LIMIT times that of the side labelled FLOOR
#       ("-" for a row only shown), over ROUNDS rounds (by default $rounds)
#   side "LABEL" [--before SH] [--status S] [--quiet] -- COMMAND [ARGUMENT]...
#       a side of the last row, measured as bench/measure measures it; the first is Glyphary's,
#       whose peak memory must stay under 8 MiB
#   measure_rows    # every round
#   judge_rows      # prints every row; fails when any passes its limit

tools="$BENCH_TOOLS"
work="$BENCH_WORK"
rounds="${BENCH_ROUNDS:-11}"
max_rss_mib=8

row_names=()
row_limits=()
row_floors=()
row_rounds=()
row_sides=()    # each row's sides, as their numbers separated by blanks
side_labels=()
side_words=()   # each side's measure options and command, quoted for eval

row() {
    row_names+=("$1")
    row_limits+=("$2")
    row_floors+=("$3")
    row_rounds+=("${4:-$rounds}")
    row_sides+=("")
}

side() {
    local label="$1" words
    shift
    words="$(printf '%q ' "$@")"
    side_labels+=("$label")
    side_words+=("$words")
    local last=$((${#row_names[@]} - 1))
    row_sides[last]+="$((${#side_labels[@]} - 1)) "
}

# Runs side $1 once, appending "SECONDS PEAK_KIB" to its file of runs.
measure_side() {
    local s="$1"
    local -a words
    eval "words=(${side_words[s]})"
    if ! "$tools/measure" --name "${side_labels[s]}" --runs 1 --result "$work/once.result" \
        "${words[@]}" >/dev/null; then
        echo "${side_labels[s]}: the run failed" >&2
        return 1
    fi
    cat "$work/once.result" >>"$work/side-$s.runs"
}

measure_rows() {
    local round r s
    local -a sides
    rm -f "$work"/side-*.runs
    for ((round = 1; round <= rounds; ++round)); do
        for r in "${!row_names[@]}"; do
            ((round <= row_rounds[r])) || continue
            read -r -a sides <<<"${row_sides[r]}"
            if ((round % 2 == 0)); then
                for ((s = ${#sides[@]} - 1; s >= 0; --s)); do measure_side "${sides[s]}"; done
            else
                for s in "${sides[@]}"; do measure_side "$s"; done
            fi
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

judge_rows() {
    local failed=0 r s floor glyphary
    local -a sides v
    echo "medians of interleaved rounds (least-most)"
    for r in "${!row_names[@]}"; do
        read -r -a sides <<<"${row_sides[r]}"
        echo "${row_names[r]} (${row_rounds[r]} rounds)"
        glyphary="${sides[0]}"
        floor=""
        for s in "${sides[@]}"; do
            read -r -a v <<<"$(summary "$work/side-$s.runs")"
            printf '  %-44s %9.1f ms (%.1f-%.1f)' "${side_labels[s]}" "${v[0]}" "${v[1]}" "${v[2]}"
            if [[ "$s" == "$glyphary" ]]; then
                printf ', peak memory %.2f MiB' "$(awk -v k="${v[3]}" 'BEGIN { print k / 1024 }')"
                if ((v[3] >= max_rss_mib * 1024)); then
                    printf '  FAIL (under %d MiB)' "$max_rss_mib"
                    failed=1
                fi
            fi
            printf '\n'
            [[ "${side_labels[s]}" == "${row_floors[r]}" ]] && floor="$s"
        done
        if [[ -z "$floor" ]]; then
            echo "  no side is labelled ${row_floors[r]}" >&2
            failed=1
            continue
        fi
        awk -v g="$(summary "$work/side-$glyphary.runs" | cut -d' ' -f1)" \
            -v f="$(summary "$work/side-$floor.runs" | cut -d' ' -f1)" \
            -v limit="${row_limits[r]}" -v gl="${side_labels[glyphary]}" \
            -v fl="${side_labels[floor]}" 'BEGIN {
                ratio = g / f
                if (limit == "-") { printf "  %s / %s %.2f  (shown only)\n", gl, fl, ratio; exit 0 }
                pass = ratio <= limit
                printf "  %s / %s %.2f (at most %.2f)  %s\n", gl, fl, ratio, limit, pass ? "PASS" : "FAIL"
                exit pass ? 0 : 1
            }' || failed=1
    done
    return "$failed"
}
