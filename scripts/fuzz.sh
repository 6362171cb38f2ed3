#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the libFuzzer targets in build-fuzz/ with clang++-14 and runs each
# for SECONDS on a scratch copy of its seed corpus in fuzz/corpus/, all side by side.
# Exits non-zero when any target crashes, breaks an invariant or fails to run; the input
# that did it is kept in build-fuzz/artifacts/.
set -euo pipefail
seconds=${1:?usage: fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
targets=(fuzz_options fuzz_log_header fuzz_sensor_files fuzz_text_entry fuzz_png)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
  -DHEATSTRIP_FUZZ=ON -DHEATSTRIP_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target/corpus" "$scratch/$target/tmp"
  cp "$root/fuzz/corpus/$target/." "$scratch/$target/corpus/" -R
  (
    cd "$scratch/$target"
    TMPDIR="$scratch/$target/tmp" "$build/fuzz/$target" -max_total_time="$seconds" \
      -use_value_profile=1 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" corpus >log 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$scratch/$target/log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [[ $status -eq 0 ]]; then
    printf '%-18s ok      %s executions\n' "$target" "${executions:-?}"
  else
    failed=1
    printf '%-18s FAILED  (status %d) after %s executions\n' "$target" "$status" "${executions:-?}"
    # The report: the invariant or sanitizer message and the saved input.
    grep -v -e '^#[0-9]' -e '^INFO:' -e '^stat::' "$log" | tail -n 60 | sed 's/^/    /'
  fi
done
exit $failed
