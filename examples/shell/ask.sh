#!/usr/bin/env bash
# Asks the user a question in the Tobrel window and prints the answer, using
# nothing but bash and its /dev/tcp. With the server running (build/tobrel &):
#
#     answer=$(bash examples/shell/ask.sh "What is your name?")
#
# The window shows the question, an edit field and an OK button. When OK is
# clicked, the typed text goes to standard output and the server is ended.
# Exit status 1 when the window is closed without an answer.
#
# The question may hold blanks and commas, but no double quote, equals sign or
# brace: those can never reach a widget through the protocol.
set -u
export LC_ALL=C # one character is one byte

question=${1:-What is your name?}
case $question in
*[\"=\{\}]*)
  echo "ask.sh: a question cannot hold a double quote, an equals sign or a brace" >&2
  exit 2
  ;;
esac

{ exec 3<>/dev/tcp/127.0.0.1/1500; } 2>/dev/null ||
  { echo "ask.sh: no Tobrel server on 127.0.0.1:1500" >&2; exit 1; }

# One reply, up to CR LF, into $line.
read_reply() {
  local c
  line=""
  while IFS= read -r -N 1 -t 5 -u 3 c; do
    if [[ $c == $'\n' && $line == *$'\r' ]]; then
      line=${line%$'\r'}
      return 0
    fi
    line+=$c
  done
  echo "ask.sh: no reply from the server" >&2
  exit 1
}

send() {
  printf '%s' "$1" >&3
  read_reply
}

# Waits until the widget $1 is clicked; clicks on others are passed over.
# Notifications have no end mark, and several may arrive as one text, so the
# name must be followed by the end or by something that cannot continue it
# (a reply may follow at once, but none begins with a digit or underscore).
wait_click() {
  local c buf="" rc
  while :; do
    IFS= read -r -N 1 -t 0.1 -u 3 c
    rc=$?
    if ((rc == 0)); then
      buf+=$c
      continue
    fi
    if ((rc <= 128)); then
      echo "ask.sh: the window was closed without an answer" >&2
      exit 1
    fi
    # A byte that came just as the tenth of a second ran out (a busy machine
    # woke the script late) is in $c all the same, and its text goes on.
    if [[ -n $c ]]; then
      buf+=$c
      continue
    fi
    [[ $buf =~ click\ $1($|[^0-9_]) ]] && return 0
    buf=""
  done
}

read_reply
[[ $line == "Tobrel Ready" ]] ||
  { echo "ask.sh: no greeting (is another client connected?)" >&2; exit 1; }

send "set Form1 Caption=Question"
# The double quotes keep the question's commas; the braces keep its blanks.
send "create TLabel {Caption=\"$question\",Left=10,Top=12,Width=300}"
send "create TEdit {Text=,Left=10,Top=40,Width=300}"
edit=$line
send "create TButton {Caption=OK,Left=10,Top=80}"
ok=$line

wait_click "$ok"

# The reply is comma-text with the one item Text=...; an item with blanks,
# commas or quotes comes between double quotes, its own quotes doubled. A
# click just before the reply may stand in front of it; the reply begins at
# the first Text= (optionally quoted), which no notification holds.
send "get $edit Text"
[[ $line =~ (\"?Text=.*)$ ]] || { echo "ask.sh: unexpected reply: $line" >&2; exit 1; }
item=${BASH_REMATCH[1]}
if [[ $item == \"* ]]; then
  item=${item#\"}
  item=${item%\"}
  item=${item//\"\"/\"}
fi
answer=${item#Text=}

send quit
exec 3<&-
printf '%s\n' "$answer"
