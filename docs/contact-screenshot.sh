#!/bin/sh
# Makes docs/contact.png: the window that examples/python/contact.py builds,
# filled in by a scripted user who has pressed Send, with the dialog that
# asks for confirmation standing over the form.
#
#   docs/contact-screenshot.sh [BUILD_DIR]     (default: build; builds tobrel there)
#
# As docs/screenshot.sh, on the private screen of docs/picture-session.sh;
# needs python3 besides what that one needs.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

targets=tobrel
. "$root/docs/picture-session.sh"

start_server

start_example contact

# Where contact.py's grid puts the fields and Send, in client-area coordinates.
fill() {
  click "$1" "$2"
  xdotool type --delay 20 "$3"
}
fill 150 20 "Ada Lovelace"
fill 150 49 "ada@example.org"
fill 150 80 "Could the window remember its size?"
wait_for "$work/server/tobrel.log" "Received: set Button9 Enabled=1"
click 270 217 # Send
wait_for "$work/server/tobrel.log" "Received: set TobrelDialog1Box Visible=1"
sleep 0.5 # let the window paint the dialog

grab_form "$root/docs/contact.png"
echo "wrote $root/docs/contact.png"
