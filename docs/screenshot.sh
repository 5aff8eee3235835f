#!/bin/sh
# Makes docs/screenshot.png: the window that examples/python/todo.py builds,
# with three tasks added by a scripted user and the second one selected.
#
#   docs/screenshot.sh [BUILD_DIR]     (default: build; builds tobrel there)
#
# The server runs in a network namespace of its own (so port 1500 may be in
# use elsewhere) on a private Xvfb screen without a window manager, where the
# window's client area stands at exactly 682,115, 320 by 240 pixels; that
# region of the screen is the picture. Needs unshare (root), xvfb-run,
# xdotool, ImageMagick and python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

if [ "${TOBREL_SHOT_STAGE:-}" = "" ]; then
  if [ ! -f "$build/build.ninja" ]; then cmake -S "$root" -B "$build" -G Ninja; fi
  cmake --build "$build" --target tobrel
  TOBREL_SHOT_STAGE=netns exec unshare -n "$0" "$build"
fi

if [ "$TOBREL_SHOT_STAGE" = "netns" ]; then
  ip link set lo up
  TOBREL_SHOT_STAGE=screen exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

# On the private screen from here on.
work=$(mktemp -d)
server_pid=""
example_pid=""
cleanup() {
  [ -n "$example_pid" ] && kill "$example_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screenshot.sh: $*" >&2
  for f in "$work"/server/tobrel.log "$work"/example.out "$work"/example.err; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

# Waits up to 10 s until the file holds a line that matches.
wait_for() {
  i=0
  until grep -q -- "$2" "$1" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 200 ] || fail "waited in vain for '$2' in $1"
    sleep 0.05
  done
}

mkdir -p "$work/server" "$work/runtime"
chmod 700 "$work/runtime"
(cd "$work/server" && QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
  exec "$build/tobrel" >"$work/server.out" 2>"$work/server.err") &
server_pid=$!
wait_for "$work/server/tobrel.log" "Server listening"

python3 "$root/examples/python/todo.py" >"$work/example.out" 2>"$work/example.err" &
example_pid=$!
wait_for "$work/example.out" "^ready"

# The layout of todo.py, in client-area coordinates.
click() { xdotool mousemove $((682 + $1)) $((115 + $2)) sleep 0.05 click 1; }
add_task() {
  click 60 20 # the edit field
  xdotool type --delay 20 "$1"
  click 265 20 # Add
  wait_for "$work/example.out" "^list:.*$1\$"
}
add_task "buy milk"
add_task "call the plumber"
add_task "water the plants"
click 60 69 # the second entry of the list
wait_for "$work/server/tobrel.log" "Clicked on ListBox3"
click 60 20 # and a fourth task on its way
xdotool type --delay 20 "sweep the floor"
sleep 0.5 # let the window paint the selection

import -window root "$work/screen.png"
/usr/bin/convert "$work/screen.png" -crop 320x240+682+115 +repage "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
