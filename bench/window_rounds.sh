#!/usr/bin/env bash
# Compares builds on the window's open as bench/run.sh measures it (bench_window until the first
# paint, beside `halvoren-json-cli stats` of the same build), in alternated rounds: on a machine
# whose speed drifts, only figures taken side by side in the same minute can be compared.
#
#   bench/window_rounds.sh ROUNDS FILE BUILD...
#
# BUILD is a build folder with bench/bench_window, bench/bench_proc and src/cli/halvoren-json-cli
# (a Release build with -DHALVOREN_BENCH=ON and the Qt layer). Each round runs every build once,
# the tool and then the window, in an order that turns by one build every round. Prints one line
# per round, then per build the median of the rounds' window ÷ tool ratios with their range, and
# the median times, and for every build after the first its window's time less the first's in
# the same round.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: bench/window_rounds.sh ROUNDS FILE BUILD..." >&2
    exit 2
fi
rounds="$1"
file="$2"
shift 2
builds=("$@")
count=${#builds[@]}

once() { # BUILD COMMAND... -> milliseconds of one run
    "$1/bench/bench_proc" 1 /dev/null -- "${@:2}" 2>/dev/null | cut -f1
}

declare -A ratios windows tools
for ((r = 0; r < rounds; ++r)); do
    line="round $((r + 1)):"
    for ((k = 0; k < count; ++k)); do
        b=$(((k + r) % count))
        build="${builds[$b]}"
        tool="$(once "$build" "$build/src/cli/halvoren-json-cli" stats "$file")"
        window="$(once "$build" env QT_QPA_PLATFORM=offscreen "$build/bench/bench_window" "$file")"
        ratio="$(awk -v w="$window" -v t="$tool" 'BEGIN { printf "%.3f", w / t }')"
        ratios[$b]+="$ratio "
        windows[$b]+="$window "
        tools[$b]+="$tool "
        line+=" [$b] $window/$tool=$ratio"
    done
    echo "$line"
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f-%.3f)", m, v[1], v[NR] }'; }
for ((b = 0; b < count; ++b)); do
    echo "[$b] ${builds[$b]}: window/tool $(median <<<"${ratios[$b]}"), window ms" \
        "$(median <<<"${windows[$b]}"), tool ms $(median <<<"${tools[$b]}")"
done
# Two runs a few seconds apart drift far less than runs minutes apart: the window's time of a
# build minus that of the first build in the same round shows a change more surely than the
# ratios do, when the tool is the same in both.
for ((b = 1; b < count; ++b)); do
    paste -d' ' <(tr ' ' '\n' <<<"${windows[$b]}") <(tr ' ' '\n' <<<"${windows[0]}") |
        awk 'NF == 2 { print $1 - $2 }' | sort -g | awk -v b="$b" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "[%d] - [0], window ms in the same round: median %+.1f, quartiles %+.1f to %+.1f\n",
            b, m, v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
done
