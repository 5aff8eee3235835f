# The part that the scripts which take pictures of the server's window share
# (screenshot.sh, contact-screenshot.sh, widget-pictures.sh). A script sets
# $root (the repository), $build (the build directory, absolute) and $targets
# (the build targets it needs), then sources this file, which
#
#   - builds $targets and runs the script again in a network namespace of
#     its own (so port 1500 may be in use elsewhere) on a private Xvfb screen
#     without a window manager, where the window's client area stands at
#     exactly $form_left,$form_top and is 320 by 240 pixels;
#   - there gives it a scratch directory $work, removed at the end together
#     with the processes whose ids the script added to $pids, and the
#     functions below.
# Needs unshare (root), xvfb-run, xdotool and ImageMagick.

if [ "${TOBREL_PICTURE_STAGE:-}" = "" ]; then
  if [ ! -f "$build/build.ninja" ]; then cmake -S "$root" -B "$build" -G Ninja; fi
  # shellcheck disable=SC2086 # one word a target
  cmake --build "$build" --target $targets
  TOBREL_PICTURE_STAGE=netns exec unshare -n "$0" "$build"
fi

if [ "$TOBREL_PICTURE_STAGE" = "netns" ]; then
  ip link set lo up
  TOBREL_PICTURE_STAGE=screen exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

# On the private screen from here on.
form_left=682
form_top=115
work=$(mktemp -d)
pids=""
server_pid=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Says what went wrong, shows the server's log and every *.out and *.err
# file in $work, and ends the script.
fail() {
  echo "$(basename "$0"): $*" >&2
  for f in "$work"/server/tobrel.log "$work"/*.out "$work"/*.err; do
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

# Starts the server in $work/server (a fresh directory) and waits until it
# listens; its id is $server_pid.
start_server() {
  rm -rf "$work/server" "$work/runtime"
  mkdir -p "$work/server" "$work/runtime"
  chmod 700 "$work/runtime"
  (cd "$work/server" && QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    exec "$build/tobrel" >"$work/server.out" 2>"$work/server.err") &
  server_pid=$!
  pids="$pids $server_pid"
  wait_for "$work/server/tobrel.log" "Server listening"
}

# Starts examples/python/$1.py against the server and waits until it says
# "ready"; its output goes to $work/example.out.
# The pictures show the examples in the text protocol (the dialog of
# contact.py made of widgets), whose log lines the scripts wait for.
start_example() {
  TOBREL_PROTOCOL=text python3 "$root/examples/python/$1.py" >"$work/example.out" 2>"$work/example.err" &
  pids="$pids $!"
  wait_for "$work/example.out" "^ready"
}

# A left click at X,Y of the window's client area.
click() { xdotool mousemove $((form_left + $1)) $((form_top + $2)) sleep 0.05 click 1; }

# Writes the window's client area as it is on the screen to the file $1.
grab_form() {
  import -window root "$work/screen.png"
  /usr/bin/convert "$work/screen.png" -crop 320x240+$form_left+$form_top +repage "$1"
}
