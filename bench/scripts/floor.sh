#!/usr/bin/env bash
# floor.sh BUILD_DIR [PROGRAM]: heatstrip (BUILD_DIR's, or PROGRAM, another build of it) beside the bare Xlib window (bench/bare_window.cpp) on one
# X server and one fixture tree of 32 sensors, in the same run: start-up, CPU in the first
# 5 s, peak memory at 5 s and after a hover, example data and a self-test, the peak of a
# --screenshot run, and the hover's cost (pointer across the chart at 60 Hz for 5 s,
# program + X server), for no theme and every theme with rounding on and off. Runs under
# the X server named by DISPLAY and WITH_XVFB_PID (bench.sh starts it with with-xvfb.sh).
# FLOOR_RUNS (default 3) sets the runs per median; FLOOR_THEMES (default: all) the themes.
# Every program starts without address randomisation: where the libraries land changes
# which of their pages the kernel maps around each first touch, by up to 0.2 MB a run.
set -euo pipefail
build=$(cd "$1" && pwd)
program=$(realpath "${2:-$build/heatstrip}")
bare="$build/bench/bare_window"
proc="$build/bench/proc_bench"
runs=${FLOOR_RUNS:-3}
: "${WITH_XVFB_PID:?floor.sh runs under with-xvfb.sh}"
figures=${HEATSTRIP_BENCH_FIGURES:-$(mktemp)}
export HEATSTRIP_BENCH_FIGURES="$figures"

if [[ -n ${FLOOR_THEMES:-} ]]; then
  read -r -a themes <<<"$FLOOR_THEMES"
else
  mapfile -t themes < <("$program" --theme | awk '/^  / { print $1 }')
fi

# label rounding command...: every figure of one look. The rounding goes through the
# environment proc_bench passes on, so that no `env` adds an exec to the start-up.
measure() {
  local label=$1 rounding=$2
  shift 2
  local beside=()
  [[ $label != bare ]] && beside=(--beside-bare "$bare")
  QUILLKIT_ROUNDED=$rounding "$proc" floor --fixed-addresses "${beside[@]}" --runs "$runs" --seconds 5 --rate 60 --sensors 32 --label "floor-$label" "$@" >/dev/null
  if [[ $label != bare ]]; then
    QUILLKIT_ROUNDED=$rounding "$proc" screenshot --fixed-addresses --runs "$runs" --sensors 32 --label "floor-$label" "$@" >/dev/null ||
      echo "floor.sh: the screenshot of $label failed" >&2
  fi
}

looks=(bare none)
measure bare on --bare -- "$bare"
measure none on -- "$program"
for theme in "${themes[@]}"; do
  measure "$theme" on -- "$program" --theme "$theme"
  measure "$theme-unrounded" off -- "$program" --theme "$theme"
  looks+=("$theme" "$theme-unrounded")
done

echo "== heatstrip beside the bare Xlib window (32 sensors, one X server, fixed addresses, medians of $runs runs) =="
awk -v order="${looks[*]}" '
$1 ~ /^proc\.floor-/ { split($1, k, "."); v[substr(k[2], 7), k[4]] = $2 }
function f(x, d) { return (x == "" || x == "nan") ? "n/a" : sprintf("%." d "f", x) }
function ratio(x, base) { return (x == "" || base == "" || base == 0 || x == "nan" || base == "nan") ? "n/a" : sprintf("%.2fx", x / base) }
function beside(l, figure, x, base) { return (v[l, figure] == "" || v[l, figure] == "nan") ? ratio(x, base) : sprintf("%.2fx", v[l, figure]) }
function delta(x, base) { return (x == "" || base == "" || x == "nan" || base == "nan") ? "n/a" : sprintf("%+.2f", x - base) }
BEGIN {
  printf "%-26s %15s %9s %9s %16s %16s %24s\n", "look", "mapped ms", "CPU@5s", "RSS@5s", "peak MB", "screenshot MB", "hover ms prog+server"
}
END {
  n = split(order, looks, " ")
  b = "bare"
  for (i = 1; i <= n; i++) {
    l = looks[i]
    mapped = f(v[l, "mapped_ms"], 2) (l == b ? "" : " " beside(l, "mapped_vs_bare", v[l, "mapped_ms"], v[b, "mapped_ms"]))
    peak = f(v[l, "peak_mb"], 2) (l == b ? "" : " " delta(v[l, "peak_mb"], v[b, "peak_mb"]))
    shot = (l == b) ? "-" : f(v[l, "shot_peak_mb"], 2) " " delta(v[l, "shot_peak_mb"], v[b, "peak_mb"])
    hover = f(v[l, "hover_program_ms"], 0) "+" f(v[l, "hover_server_ms"], 0) (l == b ? "" : " " beside(l, "hover_vs_bare", v[l, "hover_ms"], v[b, "hover_ms"]))
    printf "%-26s %15s %9s %9s %16s %16s %24s\n", (l == b ? "bare Xlib window" : l == "none" ? "no theme" : l),
           mapped, f(v[l, "cpu5_ms"], 1), f(v[l, "rss5_mb"], 2), peak, shot, hover
  }
  printf "(mapped and hover: x the bare window run just before each run, median; peak and screenshot: MB over the bare window'"'"'s peak)\n"
}' "$figures"
