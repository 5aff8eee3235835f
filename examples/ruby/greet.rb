#!/usr/bin/env ruby
# Greets the user in the Tobrel window, with nothing but Ruby's own sockets
# (TCPSocket). With the server running (build/tobrel &):
#
#     ruby examples/ruby/greet.rb
#
# The window asks for a name; "Greet" answers in the label. Ends when the
# window closes. The same program stands in examples/ in other languages.
require "socket"

HOST = "127.0.0.1"
PORT = 1500
REPLY_TIMEOUT = 5 # seconds

$buffer = "".b       # text received and not used yet (bytes, as the server sends them)
$names = ["Form1"]   # the widgets whose click notifications may arrive
$button = ""         # the name of the Greet button, once created
$clicked = false     # a click on the button is waiting to be handled

$stdout.sync = true

def give_up(message)
  warn "greet.rb: #{message}"
  exit 1
end

# The server sends "exit" and closes the connection when its window closes.
def window_closed
  puts "the window was closed"
  exit 0
end

begin
  $sock = TCPSocket.new(HOST, PORT)
rescue SystemCallError
  give_up "no Tobrel server on #{HOST}:#{PORT}"
end

# Adds what arrives to the buffer, waiting at most timeout seconds (nil: as
# long as it takes).
def receive_more(timeout)
  give_up "no reply from the server within #{timeout} s" unless IO.select([$sock], nil, nil, timeout)
  $buffer << $sock.readpartial(65536)
rescue EOFError, SystemCallError
  window_closed
end

# Click notifications have no line end and may stand in front of a reply:
# takes every "click NAME" off the front of the buffer. The name is the
# longest known one that no digit or underscore goes on with (no reply
# begins with one), so "click Button12" is no click on Button1; a widget of
# another client has a name as the server gives them, letters then digits.
# A list box's index follows after a blank ("click ListBox1 2").
def take_notifications
  while $buffer.start_with?("click ")
    name = $names.select { |n| $buffer.match?(/\Aclick #{Regexp.escape(n)}(?![0-9_])/) }.max_by(&:length)
    taken = name ? Regexp.escape(name) : "[A-Za-z_]+[0-9]*"
    notice = $buffer[/\Aclick #{taken}(?: -?[0-9]+)?/]
    return unless notice # the rest of the name is still on its way
    $buffer = $buffer.byteslice(notice.bytesize..-1)
    $clicked = true if name && name == $button
  end
end

# The next reply, without its CR LF.
def read_reply
  loop do
    take_notifications
    line, separator, rest = $buffer.partition("\r\n")
    unless separator.empty?
      $buffer = rest
      return line
    end
    receive_more(REPLY_TIMEOUT)
  end
end

# Sends one instruction in one write and returns its reply.
def send_instruction(instruction)
  begin
    $sock.write(instruction)
  rescue SystemCallError
    window_closed
  end
  read_reply
end

# Waits until the Greet button is clicked. Clicks elsewhere, and replies
# meant for other clients' instructions, are passed over.
def wait_for_button
  loop do
    take_notifications
    if $clicked
      $clicked = false
      return
    end
    _, separator, rest = $buffer.partition("\r\n")
    if separator.empty?
      receive_more(nil)
    else
      $buffer = rest
    end
  end
end

# The value of a "get WIDGET Text" reply: one comma-text item Text=VALUE,
# in double quotes (its own quotes doubled) when it holds blanks, commas
# or quotes.
def text_of(reply)
  reply = reply[1...-1].gsub('""', '"') if reply.length >= 2 && reply.start_with?('"') && reply.end_with?('"')
  give_up "unexpected reply: #{reply}" unless reply.start_with?("Text=")
  reply.byteslice(5..-1)
end

greeting = read_reply
give_up "unexpected greeting: #{greeting}" unless greeting == "Tobrel Ready"

send_instruction("set Form1 Caption=Greeting")
label = send_instruction("create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}")
$names << label
edit = send_instruction("create TEdit {Text=,Left=10,Top=40,Width=200}")
$names << edit
$button = send_instruction("create TButton {Caption=Greet,Left=220,Top=38,Width=90}")
$names << $button
puts "ready"

loop do
  wait_for_button
  name = text_of(send_instruction("get #{edit} Text"))
  # Double quotes, braces and equals signs can never reach a widget.
  shown = name.delete('"{}=')
  shown = "stranger" if shown.empty?
  # Braces keep the blanks, double quotes the commas.
  send_instruction("set #{label} {Caption=\"Hello, #{shown}!\"}")
  $stdout.write("greeted: ", name, "\n")
end
