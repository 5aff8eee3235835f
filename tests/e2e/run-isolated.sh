#!/bin/sh
# Runs one end-to-end test program in a network namespace of its own (so its
# servers can all use port 1500 while other programs run at the same time) and
# on a virtual X screen of its own.
#
#   run-isolated.sh PROGRAM [ARGS...]
#
# Where unshare -n is not permitted, the program shares the machine's network;
# the build then serialises these programs (CTest resource lock "port1500").
#
# The screen is an Xvfb on a display number that this script makes sure of:
# xvfb-run -a looks for a free number and starts the server afterwards, so two
# programs starting at the same moment can pick the same number, and one of
# them then has no display at all. Here a server that loses the race for a
# number (its lock file is taken) ends at once and the next number is tried;
# the number counts as ours once the lock file names our server's process.
set -eu

# Takes a display number and the pid of its Xvfb; true once that server
# answers and holds the display's lock.
screen_ready() {
  [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$1-lock")" = "$2" ] &&
    DISPLAY=":$1" XAUTHORITY= xdotool getdisplaygeometry >/dev/null 2>&1
}

# Runs the command on a private Xvfb screen; returns its exit status.
run_on_private_screen() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/run-isolated-XXXXXX")
  xvfb=""
  trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
  trap 'exit 143' TERM INT HUP
  number=$((100 + $$ % 400))
  tries=0
  while :; do
    tries=$((tries + 1))
    if [ "$tries" -gt 64 ]; then
      echo "run-isolated: no Xvfb screen could be started:" >&2
      cat "$scratch/xvfb.log" >&2
      return 1
    fi
    if [ -e "/tmp/.X$number-lock" ]; then
      number=$((number + 1))
      continue
    fi
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    xvfb=$!
    waited=0
    while kill -0 "$xvfb" 2>/dev/null && [ "$waited" -lt 300 ] && ! screen_ready "$number" "$xvfb"; do
      sleep 0.05
      waited=$((waited + 1))
    done
    if screen_ready "$number" "$xvfb"; then break; fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    number=$((number + 1))
  done
  DISPLAY=":$number"
  export DISPLAY
  unset XAUTHORITY
  status=0
  "$@" || status=$?
  return "$status"
}

if [ "${TOBREL_E2E_IN_NETNS:-}" = 1 ]; then
  ip link set lo up
  run_on_private_screen "$@"
  exit $?
fi

if unshare -n true 2>/dev/null; then
  TOBREL_E2E_IN_NETNS=1 exec unshare -n "$0" "$@"
fi

echo "run-isolated: no network namespace (unshare -n not permitted); using the machine's port 1500" >&2
run_on_private_screen "$@"
