#!/usr/bin/env bash
# drift-sensors.sh TREE [swing]: rewrites every temperature file under TREE/class a few
# times a second with its starting value plus a wobble, by rename so that a reader never
# meets a half-written file, until it is killed. The screenshot scripts run it beside the
# program so that the chart shows lines that move. With `swing` each reading swings
# slowly up and down by 2.5 C instead, ten writes a second, a swing in 48 writes: what a
# watch on a clock 60 times as fast shows as temperatures over minutes.
set -euo pipefail
files=() bases=()
for f in "$1"/class/thermal/thermal_zone*/temp "$1"/class/hwmon/hwmon*/temp*_input; do
  [[ -e "$f" ]] || continue
  files+=("$f")
  bases+=("$(<"$f")")
done
wobble=(0 2400 3900 1300 -900 3100 600)
pause=0.4 phase=3
if [[ ${2:-} == swing ]]; then
  wobble=(0 326 647 957 1250 1522 1768 1983 2165 2310 2415 2479 2500 2479 2415 2310 2165 1983 1768 1522 1250 957 647 326 0 -326 -647 -957 -1250 -1522 -1768 -1983 -2165 -2310 -2415 -2479 -2500 -2479 -2415 -2310 -2165 -1983 -1768 -1522 -1250 -957 -647 -326)
  pause=0.1 phase=7
fi
step=0
while :; do
  for i in "${!files[@]}"; do
    echo $((bases[i] + wobble[(step + phase * i) % ${#wobble[@]}])) >"${files[i]}.new"
    mv -f "${files[i]}.new" "${files[i]}"
  done
  step=$((step + 1))
  sleep $pause
done
