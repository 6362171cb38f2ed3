#!/usr/bin/env bash
# peers.sh BUILD_DIR: installs the peer monitors when missing (Debian packages) and runs
# them and heatstrip side by side on one private Xvfb per program and the same fixture
# tree, then prints the comparison. BENCH_IDLE_SECONDS and BENCH_RUNS as in bench.sh.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
xvfb="$here/../../scripts/with-xvfb.sh"
idle_seconds=${BENCH_IDLE_SECONDS:-30}
runs=${BENCH_RUNS:-5}
proc="$build/bench/proc_bench"

# package:command
peers=("conky-std:conky" "xsensors:xsensors" "gkrellm:gkrellm" "psensor:psensor")
missing=()
for peer in "${peers[@]}"; do
  command -v "${peer#*:}" >/dev/null || missing+=("${peer%%:*}")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "installing the peers: ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

export HEATSTRIP_BENCH_FIGURES="$build/peer-figures.txt"
: >"$HEATSTRIP_BENCH_FIGURES"
# Each peer keeps its settings in a throw-away home.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for entry in "heatstrip:$build/heatstrip" "${peers[@]}"; do
  label=${entry%%:*}
  [[ $label == *-std ]] && label=${label%-std}
  command=${entry#*:}
  echo "== $label =="
  HOME="$home" "$xvfb" "$proc" startup --runs "$runs" --sensors 32 --label "$label" -- "$command" || true
  HOME="$home" "$xvfb" "$proc" idle --seconds "$idle_seconds" --sensors 32 --label "$label" -- "$command" || true
done

echo
echo "== side by side (32 sensors, medians of $runs runs; idle over ${idle_seconds} s) =="
awk '{ split($1, k, "."); name = k[2]; fig = k[4]; v[name, fig] = $2; seen[name] = 1 }
END {
  printf "%-10s %12s %12s %12s %14s %10s\n", "program", "mapped ms", "paint ms", "RSS@5s MB", "CPU first 5s", "idle %"
  n = split("heatstrip conky xsensors gkrellm psensor", order, " ")
  for (i = 1; i <= n; i++) {
    p = order[i]; if (!(p in seen)) continue
    printf "%-10s %12.1f %12.1f %12.2f %11.1f ms %10.3f\n", p, v[p, "mapped_ms"], v[p, "paint_ms"],
           v[p, "rss5_mb"], v[p, "cpu5_ms"], v[p, "idle_pct"]
  }
}' "$HEATSTRIP_BENCH_FIGURES"
