#!/usr/bin/env bash
# contact-sheet.sh BINARY OUTDIR: the program's own window in every look, for a person
# to look over. Each of the twelve themes and no theme is photographed with --screenshot
# on 6 and on 32 sensors, with rounding on and off, each run under a private Xvfb with a
# fixture tree (tests/fixtures/sysfs/workstation_32) bind-mounted over /sys/class in a
# private mount namespace. Writes OUTDIR/shots/<zones>-<theme>-<rounding>.png and one
# sheet per zone count and rounding, OUTDIR/sheet-<zones>-<rounding>.png (ImageMagick's
# montage puts them together).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "$1")"
mkdir -p "$2/shots"
out="$(realpath "$2")"
rm -f "$out"/shots/*.png "$out"/sheet-*.png

themes=(none github-dark one-dark dracula monokai tokyo-night catppuccin-mocha nord
        solarized-dark gruvbox-dark github-light catppuccin-latte solarized-light)

source "$here/fixture-photos.sh"
# 32 sensors as the fixture has them; 6 by keeping its first six thermal zones only.
for zones in 6 32; do
  copy_fixture "$zones" workstation_32
done
rm -rf "$trees/6/class/hwmon" "$trees"/6/class/thermal/thermal_zone{6,7,8}
for zones in 6 32; do
  start_drifting "$zones"
done

# One photograph: zones theme rounding ("on" or "off").
shoot() {
  local zones=$1 theme=$2 rounding=$3 args=() vars=()
  [[ $theme != none ]] && args=(--theme "$theme")
  [[ $rounding == off ]] && vars=(QUILLKIT_ROUNDED=0)
  local shot="$out/shots/$zones-$theme-$rounding.png"
  photograph "$zones" "$shot" "${vars[@]}" -- "${args[@]}" >/dev/null 2>&1 || true
  [[ -s $shot ]] || echo "contact-sheet: $zones-$theme-$rounding failed" >&2
}

jobs_at_once=$(nproc)
for zones in 6 32; do
  for rounding in on off; do
    for theme in "${themes[@]}"; do
      while (($(jobs -rp | wc -l) >= jobs_at_once + ${#writers[@]})); do sleep 0.1; done
      shoot "$zones" "$theme" "$rounding" &
    done
  done
done
for pid in $(jobs -rp); do
  [[ " ${writers[*]} " == *" $pid "* ]] || wait "$pid"
done

failed=0
for zones in 6 32; do
  for rounding in on off; do
    shots=()
    for theme in "${themes[@]}"; do
      shot="$out/shots/$zones-$theme-$rounding.png"
      if [[ -s $shot ]]; then shots+=("$shot"); else failed=1; fi
    done
    ((${#shots[@]})) || continue
    sheet="$out/sheet-$zones-rounding-$rounding.png"
    montage -label '%t' -pointsize 16 "${shots[@]}" -tile 4x -geometry 960x680+8+8 \
      -background '#808080' "$sheet"
    echo "$sheet"
  done
done
exit $failed
