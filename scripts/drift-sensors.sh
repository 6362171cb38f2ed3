#!/usr/bin/env bash
# drift-sensors.sh TREE: rewrites every temperature file under TREE/class a few times a
# second with its starting value plus a wobble, by rename so that a reader never meets a
# half-written file, until it is killed. The screenshot scripts run it beside the program
# so that the chart shows lines that move.
set -euo pipefail
files=() bases=()
for f in "$1"/class/thermal/thermal_zone*/temp "$1"/class/hwmon/hwmon*/temp*_input; do
  [[ -e "$f" ]] || continue
  files+=("$f")
  bases+=("$(<"$f")")
done
wobble=(0 2400 3900 1300 -900 3100 600)
step=0
while :; do
  for i in "${!files[@]}"; do
    echo $((bases[i] + wobble[(step + 3 * i) % ${#wobble[@]}])) >"${files[i]}.new"
    mv -f "${files[i]}.new" "${files[i]}"
  done
  step=$((step + 1))
  sleep 0.4
done
