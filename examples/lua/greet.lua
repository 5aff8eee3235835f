#!/usr/bin/env lua5.4
-- Greets the user in the Tobrel window. Lua has no sockets of its own, so
-- this uses LuaSocket, its usual library (Debian package lua-socket).
-- With the server running (build/tobrel &):
--
--     lua5.4 examples/lua/greet.lua
--
-- The window asks for a name; "Greet" answers in the label. Ends when the
-- window closes. The same program stands in examples/ in other languages.
local socket = require("socket")

local HOST = "127.0.0.1"
local PORT = 1500
local REPLY_TIMEOUT = 5 -- seconds

local buffer = "" -- text received and not used yet
local names = { "Form1" } -- the widgets whose click notifications may arrive
local button = "" -- the name of the Greet button, once created
local clicked = false -- a click on the button is waiting to be handled

io.stdout:setvbuf("line")

local function give_up(message)
  io.stderr:write("greet.lua: ", message, "\n")
  os.exit(1)
end

-- The server sends "exit" and closes the connection when its window closes.
local function window_closed()
  print("the window was closed")
  os.exit(0)
end

local sock = socket.tcp()
if not sock:connect(HOST, PORT) then
  give_up("no Tobrel server on " .. HOST .. ":" .. PORT)
end

-- Adds what arrives to the buffer, waiting at most timeout seconds (nil: as
-- long as it takes).
local function receive_more(timeout)
  if not sock:dirty() then -- LuaSocket holds no bytes of its own yet
    if #socket.select({ sock }, nil, timeout) == 0 then
      give_up("no reply from the server within " .. timeout .. " s")
    end
  end
  sock:settimeout(0)
  -- Whatever is there, up to 65536 bytes: the partial result of a read
  -- that does not wait.
  local data, err, partial = sock:receive(65536)
  data = data or partial
  if data == "" and err == "closed" then
    window_closed()
  end
  buffer = buffer .. data
end

-- Click notifications have no line end and may stand in front of a reply:
-- takes every "click NAME" off the front of the buffer. The name is the
-- longest known one that no digit or underscore goes on with (no reply
-- begins with one), so "click Button12" is no click on Button1; a widget of
-- another client has a name as the server gives them, letters then digits.
-- A list box's index follows after a blank ("click ListBox1 2").
local function take_notifications()
  while buffer:sub(1, 6) == "click " do
    local name = nil
    for _, known in ipairs(names) do
      local after = buffer:sub(7 + #known, 7 + #known)
      if (name == nil or #known > #name) and buffer:sub(7, 6 + #known) == known and not after:find("^[%d_]") then
        name = known
      end
    end
    local length = name and #name or #(buffer:match("^[%a_]+%d*", 7) or "")
    if length == 0 then
      return -- the rest of the name is still on its way
    end
    local index = buffer:match("^ %-?%d+", 7 + length) or ""
    buffer = buffer:sub(7 + length + #index)
    if name ~= nil and name == button then
      clicked = true
    end
  end
end

-- The next reply, without its CR LF.
local function read_reply()
  while true do
    take_notifications()
    local first, last = buffer:find("\r\n", 1, true)
    if first then
      local line = buffer:sub(1, first - 1)
      buffer = buffer:sub(last + 1)
      return line
    end
    receive_more(REPLY_TIMEOUT)
  end
end

-- Sends one instruction in one write and returns its reply.
local function send(instruction)
  sock:settimeout(nil)
  if not sock:send(instruction) then
    window_closed()
  end
  return read_reply()
end

-- Waits until the Greet button is clicked. Clicks elsewhere, and replies
-- meant for other clients' instructions, are passed over.
local function wait_for_button()
  while true do
    take_notifications()
    if clicked then
      clicked = false
      return
    end
    local _, last = buffer:find("\r\n", 1, true)
    if last then
      buffer = buffer:sub(last + 1)
    else
      receive_more(nil)
    end
  end
end

-- The value of a "get WIDGET Text" reply: one comma-text item Text=VALUE,
-- in double quotes (its own quotes doubled) when it holds blanks, commas
-- or quotes.
local function text_of(reply)
  if #reply >= 2 and reply:sub(1, 1) == '"' and reply:sub(-1) == '"' then
    reply = reply:sub(2, -2):gsub('""', '"')
  end
  if reply:sub(1, 5) ~= "Text=" then
    give_up("unexpected reply: " .. reply)
  end
  return reply:sub(6)
end

local greeting = read_reply()
if greeting ~= "Tobrel Ready" then
  give_up("unexpected greeting: " .. greeting)
end

send("set Form1 Caption=Greeting")
local label = send("create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}")
table.insert(names, label)
local edit = send("create TEdit {Text=,Left=10,Top=40,Width=200}")
table.insert(names, edit)
button = send("create TButton {Caption=Greet,Left=220,Top=38,Width=90}")
table.insert(names, button)
print("ready")

while true do
  wait_for_button()
  local name = text_of(send("get " .. edit .. " Text"))
  -- Double quotes, braces and equals signs can never reach a widget.
  local shown = name:gsub('["{}=]', "")
  if shown == "" then
    shown = "stranger"
  end
  -- Braces keep the blanks, double quotes the commas.
  send("set " .. label .. ' {Caption="Hello, ' .. shown .. '!"}')
  print("greeted: " .. name)
end
