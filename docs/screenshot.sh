#!/bin/sh
# Makes docs/screenshot.png: the window that examples/python/todo.py builds,
# with three tasks added by a scripted user and the second one selected.
#
#   docs/screenshot.sh [BUILD_DIR]     (default: build; builds tobrel there)
#
# The server runs on a private X screen where the window's client area stands
# at exactly 682,115, 320 by 240 pixels (docs/picture-session.sh); that region
# of the screen is the picture. Needs unshare (root), xvfb-run, xdotool,
# ImageMagick and python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

targets=tobrel
. "$root/docs/picture-session.sh"

start_server

start_example todo

# The layout of todo.py, in client-area coordinates.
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

grab_form "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
