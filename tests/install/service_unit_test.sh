#!/usr/bin/env bash
# service_unit_test.sh BUILD_DIR: the Prometheus service as `cmake --install` puts it is
# one systemd takes without a complaint (`systemd-analyze verify`: its directives, the
# program it starts, the manual page it names), runs the command the README gives, and
# is not enabled by the install. Exit 77 where systemd-analyze is missing.
set -euo pipefail
build=$1
source "$(dirname "$0")/program_texts.sh"
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze not installed (package systemd)"; exit 77; }

# Installed straight into a scratch prefix, so that the unit's ExecStart names a program
# that is there.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
unit=$prefix/lib/systemd/system/heatstrip-prometheus.service

verdict=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) ||
  fail "systemd-analyze verify failed: $verdict"
[[ -z $verdict ]] || fail "systemd-analyze verify complained: $verdict"

command="$prefix/bin/heatstrip --watch --console --distinct --every 15 --prom-file /var/lib/prometheus/node-exporter/heatstrip.prom"
[[ $(sed -n 's/^ExecStart=//p' "$unit") == "$command" ]] || fail "ExecStart is not '$command'"
grep -qx 'ReadWritePaths=/var/lib/prometheus/node-exporter' "$unit" || fail "the textfile directory is not writable"
for directive in NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes PrivateNetwork=yes \
  RestrictAddressFamilies=AF_UNIX; do
  grep -qx "$directive" "$unit" || fail "the unit lacks $directive"
done
[[ -z $(find "$prefix" -path '*.wants*') ]] || fail "the install enables the service"
finish
