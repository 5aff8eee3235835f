#!/usr/bin/env bash
# A greeting in the Tobrel window, driven by nothing but bash and its /dev/tcp.
# With the server running (build/tobrel &):
#
#     bash examples/shell/hello.sh
#
# "Hello" counts its clicks on the label, "Bye" ends the server. Every
# instruction and its reply are printed, as a small lesson in the protocol:
#   - one instruction per write, and wait for its reply before the next;
#   - replies end in CR LF, click notifications ("click Button2") have no
#     line end at all, so a short pause tells where one ends;
#   - braces around the property list protect its blanks.
set -u
export LC_ALL=C # one character is one byte

{ exec 3<>/dev/tcp/127.0.0.1/1500; } 2>/dev/null ||
  { echo "hello.sh: no Tobrel server on 127.0.0.1:1500" >&2; exit 1; }

widgets=(Form1) # names whose clicks may run into a reply
clicks=()       # clicks that arrived in front of a reply

# One reply, up to CR LF, into $line. Clicks that came just before it are
# moved to $clicks. The name is the longest known one that no digit or
# underscore goes on with (no reply begins with one), so "click Button12" is
# no click on Button1; a widget of another client has a name as the server
# gives them, letters then digits. A list box's index follows after a blank.
read_reply() {
  local c name known
  line=""
  while IFS= read -r -N 1 -t 5 -u 3 c; do
    if [[ $c == $'\n' && $line == *$'\r' ]]; then
      line=${line%$'\r'}
      while [[ $line == "click "* ]]; do
        name=""
        for known in "${widgets[@]}"; do
          if ((${#known} > ${#name})) && [[ $line =~ ^click\ "$known"($|[^0-9_]) ]]; then
            name=$known
          fi
        done
        if [[ -z $name ]]; then
          [[ $line =~ ^click\ ([A-Za-z_]+[0-9]*) ]] || break
          name=${BASH_REMATCH[1]}
        fi
        clicks+=("$name")
        line=${line#"click $name"}
        if [[ $line =~ ^\ -?[0-9]+ ]]; then
          line=${line#"${BASH_REMATCH[0]}"}
        fi
      done
      return 0
    fi
    line+=$c
  done
  echo "hello.sh: no reply from the server" >&2
  exit 1
}

# Sends one instruction, prints it and its reply (in $line).
send() {
  printf '%s' "$1" >&3
  read_reply
  printf '> %s\n< %s\n' "$1" "$line"
}

# Waits for the next click and puts the widget's name in $clicked. A
# notification has no end mark; nothing more for a tenth of a second ends it.
next_click() {
  local c buf="" rc
  if ((${#clicks[@]})); then
    clicked=${clicks[0]}
    clicks=("${clicks[@]:1}")
    return 0
  fi
  while :; do
    IFS= read -r -N 1 -t 0.1 -u 3 c
    rc=$?
    if ((rc == 0)); then
      buf+=$c
      continue
    fi
    if ((rc <= 128)); then # end of the connection: the window was closed
      echo "the window was closed"
      exit 0
    fi
    # A byte that came just as the tenth of a second ran out (a busy machine
    # woke the script late) is in $c all the same, and its text goes on.
    if [[ -n $c ]]; then
      buf+=$c
      continue
    fi
    [[ -z $buf ]] && continue
    # Clicks in quick succession arrive as one text: take them all.
    buf=${buf#click }
    while [[ -n $buf ]]; do
      local one=${buf%%click *}
      buf=${buf#"$one"}
      buf=${buf#click }
      clicks+=("${one%% *}")
    done
    clicked=${clicks[0]}
    clicks=("${clicks[@]:1}")
    return 0
  done
}

read_reply
[[ $line == "Tobrel Ready" ]] || { echo "hello.sh: unexpected greeting: $line" >&2; exit 1; }
echo "< $line"

send "set Form1 Caption=Hello"
send "create TLabel {Caption=Hello from bash,Left=20,Top=20,Width=250}"
label=$line
send "create TButton {Caption=Hello,Left=20,Top=60}"
hello=$line
send "create TButton {Caption=Bye,Left=120,Top=60}"
bye=$line
widgets+=("$label" "$hello" "$bye")

echo "waiting for clicks"
count=0
while next_click; do
  echo "clicked: $clicked"
  case $clicked in
  "$hello")
    count=$((count + 1))
    send "set $label {Caption=Hello $count times}"
    ;;
  "$bye")
    send quit
    break
    ;;
  esac
done
exec 3<&-
