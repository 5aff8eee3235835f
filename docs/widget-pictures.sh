#!/bin/sh
# Makes docs/widgets/CLASS.png: one small picture of each widget class in its
# usual states, for the widget reference (docs/widgets.md links them).
#
#   docs/widget-pictures.sh [BUILD_DIR]     (default: build; builds there)
#
# Each class gets a server of its own, on a private X screen where the
# window's client area stands at exactly 682,115 (docs/picture-session.sh).
# tobrel-cli builds the widgets, xdotool clicks where a state needs a user,
# and the client area is cut to the widgets with a small margin. Needs
# unshare (root), xvfb-run, xdotool and ImageMagick.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

targets="tobrel tobrel-cli"
. "$root/docs/picture-session.sh"

out=$root/docs/widgets

stop_server() {
  echo quit | "$build/cli/tobrel-cli" >/dev/null 2>&1 || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# Sends the instructions on standard input, one a line.
send() {
  "$build/cli/tobrel-cli" -f - >"$work/cli.out" 2>"$work/cli.err" || fail "tobrel-cli failed"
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

# picture CLASS TEXT: starts a server, builds the widgets that picture_CLASS
# sends, lets act_CLASS (if there is one) play the user, and shoots. TEXT,
# what the picture shows, goes to docs/widgets/CLASS.txt, from where
# tools/widgetdoc takes it as the picture's alternative text.
picture() {
  start_server
  "picture_$1" | send
  if command -v "act_$1" >/dev/null 2>&1; then "act_$1"; fi
  shoot "$1"
  printf '%s\n' "$2" >"$out/$1.txt"
  stop_server
}

picture_TButton() {
  echo "create TButton {Caption=Normal,Left=10,Top=10,Width=90,Height=28}"
  echo "create TButton {Caption=Default,Left=110,Top=10,Width=90,Height=28,Default=1}"
  echo "create TButton {Caption=Disabled,Left=210,Top=10,Width=90,Height=28,Enabled=0}"
}

picture_TCheckBox() {
  echo "create TCheckBox {Caption=Unchecked,Left=10,Top=10}"
  echo "create TCheckBox {Caption=Checked,Left=110,Top=10,Checked=1}"
  echo "create TCheckBox {Caption=Grayed,Left=210,Top=10,AllowGrayed=1,Checked=1}"
}
# A tri-state box goes from checked to grayed when clicked.
act_TCheckBox() { click 218 18; }

picture_TToggleBox() {
  echo "create TToggleBox {Caption=Up,Left=10,Top=10,Width=90,Height=28}"
  echo "create TToggleBox {Caption=Down,Left=110,Top=10,Width=90,Height=28,Checked=1}"
}

picture_TRadioButton() {
  echo "create TRadioButton {Caption=Chosen,Left=10,Top=10,Checked=1}"
  echo "create TRadioButton {Caption=Not chosen,Left=110,Top=10}"
}

picture_TEdit() {
  echo "create TEdit {Text=,Left=10,Top=10,Width=95}"
  echo "create TEdit {Text=Some text,Left=115,Top=10,Width=95}"
  echo "create TEdit {Text=Read-only,Left=220,Top=10,Width=95,ReadOnly=1}"
}

picture_TMemo() {
  echo 'create TMemo {Left=10,Top=10,Width=180,Height=70}'
  # A blank would end a line of the list: one word a line.
  echo 'set Memo1 Lines.CommaText="First,Second,Third"'
}

picture_TListBox() {
  echo "create TListBox {Left=10,Top=10,Width=120,Height=80}"
  echo 'set ListBox1 Items.CommaText="apple,pear,plum,cherry"'
  echo "set ListBox1 ItemIndex=1"
}

picture_TComboBox() {
  echo "create TComboBox {Text=pear,Left=10,Top=10,Width=120}"
  echo 'set ComboBox1 Items.CommaText="apple,pear,plum"'
  echo "create TComboBox {Text=plum,Left=150,Top=10,Width=120}"
  echo 'set ComboBox2 Items.CommaText="apple,pear,plum"'
}
# The second one with its list open: a click on its arrow.
act_TComboBox() { click 260 20; }

picture_TScrollBar() {
  echo "create TScrollBar {Left=10,Top=10,Width=200,Position=30}"
}

picture_TGroupBox() {
  echo "create TGroupBox {Caption=Group,Left=10,Top=10,Width=180,Height=70}"
}

picture_TLabel() {
  echo "create TLabel {Caption=A label on the window,Left=10,Top=10}"
}

picture_TStaticText() {
  echo "create TStaticText {Caption=Static text,Left=10,Top=10,Width=100}"
}

mkdir -p "$out"
picture TButton "Three push buttons: Normal; Default, framed as the default button; Disabled, its caption grayed out"
picture TCheckBox "Three check boxes: Unchecked; Checked, with a tick; Grayed, with a filled square (AllowGrayed=1)"
picture TToggleBox "Two toggle boxes: Up, and Down, pressed in (Checked=1)"
picture TRadioButton "Two radio buttons: Chosen, checked, and Not chosen"
picture TEdit "Three edit fields: an empty one, one with the text Some text, and a read-only one with the text Read-only"
picture TMemo "A memo with the three lines First, Second and Third"
picture TListBox "A list box with the entries apple, pear, plum and cherry, pear selected (ItemIndex=1)"
picture TComboBox "Two combo boxes: one showing pear, and one showing plum with its list of apple, pear and plum dropped down"
picture TScrollBar "A horizontal scroll bar with its thumb at Position=30 of 0 to 100"
picture TGroupBox "An empty group box with the caption Group"
picture TLabel "A label with the caption A label on the window"
picture TStaticText "A static text with the caption Static text"
