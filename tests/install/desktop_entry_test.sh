#!/usr/bin/env bash
# desktop_entry_test.sh DESKTOP_FILE: the desktop entry passes desktop-file-validate and
# starts the installed program by name with the installed icon.
set -euo pipefail
entry=$1
source "$(dirname "$0")/program_texts.sh"

if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIP: desktop-file-validate not found (Debian package desktop-file-utils)"
  exit 77
fi
# It exits 0 on hints too; any line it prints is a finding.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry"
[[ -z $report ]] || fail "desktop-file-validate: $report"

# Started from a menu nobody types an option, and the machine is a real one: each sensor
# once, under a name that tells it apart.
grep -qx 'Exec=heatstrip --distinct' "$entry" || fail "Exec does not start heatstrip --distinct by name"
grep -qx 'Icon=heatstrip' "$entry" || fail "Icon is not the installed heatstrip icon"
grep -qx 'Terminal=false' "$entry" || fail "Terminal=false is missing"
# The window's WM_CLASS class: docks and taskbars match the running window to the entry.
grep -qx 'StartupWMClass=Heatstrip' "$entry" || fail "StartupWMClass is not the window's class"

finish
