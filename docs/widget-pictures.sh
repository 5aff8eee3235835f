#!/bin/sh
# Makes docs/widgets/CLASS.png: one small picture of each widget class in its
# usual states, for the widget reference (docs/widgets.md links them).
#
#   docs/widget-pictures.sh [BUILD_DIR [CLASS...]]   (default: build; builds there)
#
# With classes named, only their pictures are made. What each picture shows
# and how it is built comes from the class's declaration (its Picture), as
# widgetdoc --pictures prints it; pictures of classes that are gone are
# removed. Each class gets a server of its own, on a private X screen where
# the window's client area stands at exactly 682,115 (docs/picture-session.sh).
# tobrel-cli sends the instructions, xdotool clicks where a state needs a
# user, and the client area is cut to the widgets with a small margin. Needs
# unshare (root), xvfb-run, xdotool and ImageMagick.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
# The classes asked for cross the stages of picture-session.sh in the environment.
if [ -z "${TOBREL_PICTURE_STAGE:-}" ]; then
  [ $# -gt 0 ] && shift
  export TOBREL_PICTURE_CLASSES="$*"
fi
only=${TOBREL_PICTURE_CLASSES:-}

targets="tobrel tobrel-cli widgetdoc"
. "$root/docs/picture-session.sh"

out=$root/docs/widgets

stop_server() {
  echo quit | "$build/cli/tobrel-cli" >/dev/null 2>&1 || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# Sends the instructions of the file $1, one a line.
send() {
  "$build/cli/tobrel-cli" -f - <"$1" >"$work/cli.out" 2>"$work/cli.err" || fail "tobrel-cli failed"
}

# Writes the client area, cut to what differs from the window's background,
# with a margin of 6 pixels, as docs/widgets/$1.png.
shoot() {
  sleep 0.4 # let the window paint
  grab_form "$work/form.png"
  background=$(convert "$work/form.png" -format '%[pixel:p{0,0}]' info:)
  convert "$work/form.png" -trim +repage -bordercolor "$background" -border 6 \
    -strip -define png:exclude-chunks=date,time "$out/$1.png"
  echo "wrote docs/widgets/$1.png ($(wc -c <"$out/$1.png") bytes)"
}

# picture CLASS TEXT: starts a server, sends the instructions in
# $work/send, makes the clicks in $work/clicks (X Y, one a line), and
# shoots. TEXT, what the picture shows, goes to docs/widgets/CLASS.txt, from
# where tools/widgetdoc takes it as the picture's alternative text.
picture() {
  start_server
  send "$work/send"
  while read -r x y; do click "$x" "$y"; done <"$work/clicks"
  shoot "$1"
  printf '%s\n' "$2" >"$out/$1.txt"
  stop_server
}

mkdir -p "$out"
"$build/tools/widgetdoc/widgetdoc" --pictures >"$work/recipes" || fail "widgetdoc --pictures failed"
classes=" $(sed -n 's/^class //p' "$work/recipes" | tr '\n' ' ')"
for file in "$out"/*; do
  [ -e "$file" ] || continue
  name=$(basename "$file")
  case $classes in *" ${name%.*} "*) ;; *) rm "$file" && echo "removed docs/widgets/$name" ;; esac
done
while IFS= read -r line <&3; do
  case $line in
    "class "*) class=${line#class }; : >"$work/send"; : >"$work/clicks" ;;
    "shows "*) shows=${line#shows } ;;
    "send "*) printf '%s\n' "${line#send }" >>"$work/send" ;;
    "click "*) printf '%s\n' "${line#click }" >>"$work/clicks" ;;
    end)
      case " $only " in "  " | *" $class "*) picture "$class" "$shows" ;; esac ;;
  esac
done 3<"$work/recipes"
