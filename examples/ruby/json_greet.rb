#!/usr/bin/env ruby
# Greets the user in the Tobrel window over JSON lines, with nothing but
# Ruby's own socket and json libraries. With the server running
# (build/tobrel &):
#
#     ruby examples/ruby/json_greet.rb
#
# The window asks for a name; the label under the edit field greets whatever
# is typed there, quotes, braces and equals signs included (texts that the
# text protocol cannot carry), and the Clear button empties the field. The
# program watches the edit field's changes and the button's clicks and acts
# on the events the server sends for them. Ends when the window closes. The
# same program stands in examples/node/json_greet.js.
require "json"
require "socket"

HOST = "127.0.0.1"
PORT = 1500
REPLY_TIMEOUT = 5 # seconds

$buffer = "".b # bytes received and not used yet; a line is decoded once whole
$events = []   # event lines that came while a reply was awaited, oldest first
$next_id = 1

$stdout.sync = true

def give_up(message)
  warn "json_greet.rb: #{message}"
  exit 1
end

# The server closes the connection when its window closes.
def window_closed
  puts "the window was closed"
  exit 0
end

begin
  $sock = TCPSocket.new(HOST, PORT)
rescue SystemCallError
  give_up "no Tobrel server on #{HOST}:#{PORT}"
end

# Adds what arrives to the buffer, waiting at most REPLY_TIMEOUT seconds for
# a reply; for the user's events (patient) as long as it takes.
def receive_more(patient = false)
  unless IO.select([$sock], nil, nil, patient ? nil : REPLY_TIMEOUT)
    give_up "no reply from the server within #{REPLY_TIMEOUT} s"
  end
  $buffer << $sock.readpartial(65536)
rescue EOFError, SystemCallError
  window_closed
end

def write_line(text)
  $sock.write(text)
rescue SystemCallError
  window_closed
end

def parse_line(bytes)
  JSON.parse(bytes.force_encoding(Encoding::UTF_8))
end

# Opts in to JSON lines. What the connection was sent before (a greeting,
# when no other client is connected) comes first and is skipped; a server
# without JSON lines answers "Unsupported command".
def opt_in
  write_line("tobrel protocol json\n")
  loop do
    start = $buffer.index('{"protocol"')
    stop = start && $buffer.index("\n", start)
    if stop
      greeting = parse_line($buffer.byteslice(start...stop))
      $buffer = $buffer.byteslice(stop + 1..-1)
      give_up "unknown JSON lines version #{greeting['version']}" unless greeting["version"] == 1
      return
    end
    give_up "the server does not speak JSON lines" if !start && $buffer.include?("Unsupported command\r\n")
    receive_more
  end
end

# Sends one request line and returns its id; the reply is read by reply.
# Requests may be sent before the replies of earlier ones are read.
def send_request(op, fields = {})
  id = $next_id
  $next_id += 1
  write_line(JSON.generate({ "id" => id, "op" => op }.merge(fields)) + "\n")
  id
end

# The next line from the server, read as JSON.
def next_line(patient)
  loop do
    line, separator, rest = $buffer.partition("\n")
    if separator.empty?
      receive_more(patient)
      next
    end
    $buffer = rest
    return parse_line(line)
  end
end

# The "ok" object of the reply to request id. Replies come in the order of
# the requests, one line each; a line without "id" is an event, which may
# come between two replies: it is kept for next_event.
def reply(id)
  loop do
    answer = next_line(false)
    unless answer.key?("id")
      $events << answer
      next
    end
    if (error = answer["error"])
      give_up "request #{answer['id']} failed: #{error['code']}: #{error['message']}"
    end
    give_up "reply to request #{answer['id']} where #{id} was due" unless answer["id"] == id
    return answer["ok"]
  end
end

def request(op, fields = {})
  reply(send_request(op, fields))
end

# The next event: one kept while a reply was awaited, else the next line,
# however long the user takes. The window's closing is the exit event.
def next_event
  event = $events.shift || next_line(true)
  give_up "a reply to no request: #{JSON.generate(event)}" unless event.key?("event")
  window_closed if event["event"] == "exit"
  event
end

def greeting_for(name)
  "Hello, #{name.empty? ? 'stranger' : name}!"
end

def greet(label, name)
  request("set", "name" => label, "props" => { "Caption" => greeting_for(name) })
  $stdout.write("greeted: ", name, "\n")
end

opt_in

# The form is built with five requests sent at once, then their replies read.
question = 'What is your name? Any text goes: "quotes", {braces}, a=b'
first = 'Ada "the Countess" {Lovelace} = 1815'
pending = [
  send_request("set", "name" => "Form1", "props" => { "Caption" => "Greeting {JSON}" }),
  send_request("create", "class" => "TLabel",
                         "props" => { "Caption" => question, "Left" => 10, "Top" => 12, "Width" => 400 }),
  send_request("create", "class" => "TEdit", "props" => { "Text" => first, "Left" => 10, "Top" => 40, "Width" => 300 }),
  send_request("create", "class" => "TLabel",
                         "props" => { "Caption" => greeting_for(first), "Left" => 10, "Top" => 72, "Width" => 400 }),
  send_request("create", "class" => "TButton",
                         "props" => { "Caption" => "Clear", "Left" => 10, "Top" => 104, "Width" => 75 }),
]
replies = pending.map { |id| reply(id) }
label, edit, greeting, clear = replies[1..4].map { |ok| ok["name"] }

# Read back: every character arrived as it was sent.
shown = request("get", "name" => label, "props" => ["Caption"])["Caption"]
give_up "the label reads #{shown.inspect}" unless shown == question

# From now on the server tells each change of the edit field's text and each
# click of the button.
watches = [
  send_request("watch", "name" => edit, "events" => ["change"]),
  send_request("watch", "name" => clear, "events" => ["click"]),
]
watches.each { |id| reply(id) }
puts "ready"

loop do
  event = next_event
  if event["event"] == "change" && event["name"] == edit
    greet(greeting, event["value"])
  elsif event["event"] == "click" && event["name"] == clear
    # A change made by a request raises no event: the program greets the
    # emptied field itself.
    request("set", "name" => edit, "props" => { "Text" => "" })
    puts "cleared"
    greet(greeting, "")
  end
end
