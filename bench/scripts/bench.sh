#!/usr/bin/env bash
# bench.sh BUILD_DIR: every figure of `make bench`, then the summary against the targets.
# The whole-process figures run on a private Xvfb. BENCH_IDLE_SECONDS (default 30) sets
# the length of each idle measurement, BENCH_RUNS (default 5) the runs per median;
# FLOOR_RUNS and FLOOR_THEMES shorten the side-by-side with the bare window (floor.sh).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
xvfb="$here/../../scripts/with-xvfb.sh"
idle_seconds=${BENCH_IDLE_SECONDS:-30}
runs=${BENCH_RUNS:-5}
export HEATSTRIP_BENCH_FIGURES="$build/bench-figures.txt"
: >"$HEATSTRIP_BENCH_FIGURES"
program="$build/heatstrip"
proc="$build/bench/proc_bench"

echo "== 1, 2: start-up and memory at 5 s (median of $runs runs) =="
"$xvfb" "$proc" startup --runs "$runs" --sensors 0 --label heatstrip -- "$program"
"$xvfb" "$proc" startup --runs "$runs" --sensors 32 --label heatstrip -- "$program"
"$xvfb" "$proc" startup --runs "$runs" --sensors 256 --label heatstrip-distinct -- "$program" --distinct
echo "== 2: memory after 1,000 repaints and after a soak =="
"$xvfb" "$proc" memory --sensors 32 --label heatstrip -- "$program"
echo "== 3: idle cost (${idle_seconds} s each, once) =="
"$xvfb" "$proc" idle --seconds "$idle_seconds" --live --sensors 32 --label heatstrip -- "$program"
echo "== 4, 5: repaint and Expose (Google Benchmark, median of 5 repetitions) =="
"$build/bench/window_bench"
"$build/bench/window_bench" --theme github-dark
"$build/bench/window_bench" --theme github-dark --zones 6
"$build/bench/window_bench" --theme github-dark --zones 32
"$build/bench/window_bench" --theme github-dark --zones 256
echo "== 6: pointer storm (median of $runs runs) =="
"$xvfb" "$proc" storm --runs "$runs" --sensors 32 --label heatstrip -- "$program"
"$xvfb" "$proc" storm --runs "$runs" --sensors 32 --label heatstrip-dark -- "$program" --theme github-dark
echo "== 9: hover over the chart at 60 Hz for 5 s, heatstrip + X server (median of $runs runs) =="
hover=("$proc" hover --runs "$runs" --seconds 5 --rate 60 --sensors 6)
"$xvfb" "${hover[@]}" --label hover-plain -- "$program"
"$xvfb" "${hover[@]}" --label hover-nord -- "$program" --theme nord
"$xvfb" "${hover[@]}" --label hover-github-light -- "$program" --theme github-light
"$xvfb" "${hover[@]}" --label hover-nord-unrounded -- env QUILLKIT_ROUNDED=off "$program" --theme nord
echo "== 10: beside the bare Xlib window, every look (one X server) =="
"$xvfb" "$here/floor.sh" "$build"
echo "== 7: sampling =="
"$build/bench/sampling_bench"
echo "== a day of a watch: memory and CPU per reading against a run's =="
"$build/bench/watch_bench"
echo "== a watch's chart over a span of 10 min and of 24 h, in the window =="
"$build/bench/window_bench" --theme github-dark --watch-spans
echo "== 8: PNG =="
"$build/bench/png_bench"
echo "== one slow sensor file: how long an Expose waits =="
"$xvfb" "$build/bench/slow_sensor_bench" --seconds 5 -- "$program"
echo "== the toolkit's render kernels =="
"$build/bench/render_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

peers=()
[[ -s "$build/peer-figures.txt" ]] && peers=("$build/peer-figures.txt")
"$here/summary.sh" "$HEATSTRIP_BENCH_FIGURES" "${peers[@]}"
