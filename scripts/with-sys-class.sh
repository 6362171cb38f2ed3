#!/usr/bin/env bash
# with-sys-class.sh TREE COMMAND...: runs COMMAND with TREE/class bind-mounted over
# /sys/class in a mount namespace of its own: a plain one as root, otherwise one inside a
# user namespace whose root the caller becomes, as the tests' fixture mounts do. unshare
# makes the namespace's mounts private, so nothing outside it sees the bind mount.
set -euo pipefail
tree=${1:?usage: with-sys-class.sh TREE COMMAND...}
shift
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(--map-root-user)
exec unshare "${as_root[@]}" --mount \
  sh -c 'mount --bind "$1" /sys/class && shift && exec "$@"' \
  sh "$tree/class" "$@"
