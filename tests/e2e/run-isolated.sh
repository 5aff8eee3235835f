#!/bin/sh
# Runs one end-to-end test program in a network namespace of its own (so its
# servers can all use port 1500 while other programs run at the same time) and
# on a virtual X screen of its own.
#
#   run-isolated.sh PROGRAM [ARGS...]
#
# Where unshare -n is not permitted, the program shares the machine's network;
# the build then serialises these programs (CTest resource lock "port1500").
set -eu

screen="-screen 0 1280x1024x24"

if [ "${TOBREL_E2E_IN_NETNS:-}" = 1 ]; then
  ip link set lo up
  exec xvfb-run -a -s "$screen" "$@"
fi

if unshare -n true 2>/dev/null; then
  TOBREL_E2E_IN_NETNS=1 exec unshare -n "$0" "$@"
fi

echo "run-isolated: no network namespace (unshare -n not permitted); using the machine's port 1500" >&2
exec xvfb-run -a -s "$screen" "$@"
