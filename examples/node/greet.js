#!/usr/bin/env node
// Greets the user in the Tobrel window, with nothing but Node's own sockets
// (the net module). With the server running (build/tobrel &):
//
//     node examples/node/greet.js
//
// The window asks for a name; "Greet" answers in the label. Ends when the
// window closes. The same program stands in examples/ in other languages.
"use strict";
const net = require("net");

const HOST = "127.0.0.1";
const PORT = 1500;
const REPLY_TIMEOUT = 5; // seconds

let buffer = ""; // text received and not used yet
const names = ["Form1"]; // the widgets whose click notifications may arrive
let button = ""; // the name of the Greet button, once created
let clicked = false; // a click on the button is waiting to be handled

let connected = false;
let ended = false;
let wake = null; // ends the wait of receiveMore

function giveUp(message) {
  process.stderr.write(`greet.js: ${message}\n`);
  process.exit(1);
}

// The server sends "exit" and closes the connection when its window closes.
function windowClosed() {
  console.log("the window was closed");
  process.exit(0);
}

const sock = net.connect(PORT, HOST);
sock.setEncoding("utf8"); // a character split between two reads is kept whole
sock.on("data", (data) => {
  buffer += data;
  if (wake) wake();
});
sock.on("close", () => {
  ended = true;
  if (wake) wake();
});
sock.on("error", () => {
  if (!connected) giveUp(`no Tobrel server on ${HOST}:${PORT}`);
});

// Resolves once more has been added to the buffer, waiting at most timeout
// seconds (null: as long as it takes).
function receiveMore(timeout) {
  if (ended) windowClosed();
  return new Promise((resolve) => {
    const timer = timeout === null ? null
      : setTimeout(() => giveUp(`no reply from the server within ${timeout} s`), timeout * 1000);
    wake = () => {
      wake = null;
      if (timer) clearTimeout(timer);
      if (ended) windowClosed();
      resolve();
    };
  });
}

// Click notifications have no line end and may stand in front of a reply:
// takes every "click NAME" off the front of the buffer. The name is the
// longest known one that no digit or underscore goes on with (no reply
// begins with one), so "click Button12" is no click on Button1; a widget of
// another client has a name as the server gives them, letters then digits.
// A list box's index follows after a blank ("click ListBox1 2").
function takeNotifications() {
  const escape = (text) => text.replace(/[^A-Za-z0-9_]/g, "\\$&");
  while (buffer.startsWith("click ")) {
    let name = null;
    for (const known of names) {
      if ((name === null || known.length > name.length) && new RegExp(`^click ${escape(known)}(?![0-9_])`).test(buffer))
        name = known;
    }
    const taken = name === null ? "[A-Za-z_]+[0-9]*" : escape(name);
    const notice = new RegExp(`^click ${taken}(?: -?[0-9]+)?`).exec(buffer);
    if (notice === null) return; // the rest of the name is still on its way
    buffer = buffer.slice(notice[0].length);
    if (name !== null && name === button) clicked = true;
  }
}

// The next reply, without its CR LF.
async function readReply() {
  for (;;) {
    takeNotifications();
    const end = buffer.indexOf("\r\n");
    if (end >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      return line;
    }
    await receiveMore(REPLY_TIMEOUT);
  }
}

// Sends one instruction in one write and returns its reply.
async function send(instruction) {
  sock.write(instruction, "utf8");
  return readReply();
}

// Waits until the Greet button is clicked. Clicks elsewhere, and replies
// meant for other clients' instructions, are passed over.
async function waitForButton() {
  for (;;) {
    takeNotifications();
    if (clicked) {
      clicked = false;
      return;
    }
    const end = buffer.indexOf("\r\n");
    if (end >= 0) {
      buffer = buffer.slice(end + 2);
      continue;
    }
    await receiveMore(null);
  }
}

// The value of a "get WIDGET Text" reply: one comma-text item Text=VALUE,
// in double quotes (its own quotes doubled) when it holds blanks, commas
// or quotes.
function textOf(reply) {
  if (reply.length >= 2 && reply.startsWith('"') && reply.endsWith('"')) {
    reply = reply.slice(1, -1).replaceAll('""', '"');
  }
  if (!reply.startsWith("Text=")) giveUp(`unexpected reply: ${reply}`);
  return reply.slice(5);
}

async function main() {
  await new Promise((resolve) => sock.once("connect", resolve));
  connected = true;

  const greeting = await readReply();
  if (greeting !== "Tobrel Ready") giveUp(`unexpected greeting: ${greeting}`);

  await send("set Form1 Caption=Greeting");
  const label = await send("create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}");
  names.push(label);
  const edit = await send("create TEdit {Text=,Left=10,Top=40,Width=200}");
  names.push(edit);
  button = await send("create TButton {Caption=Greet,Left=220,Top=38,Width=90}");
  names.push(button);
  console.log("ready");

  for (;;) {
    await waitForButton();
    const name = textOf(await send(`get ${edit} Text`));
    // Double quotes, braces and equals signs can never reach a widget.
    const shown = name.replace(/["{}=]/g, "") || "stranger";
    // Braces keep the blanks, double quotes the commas.
    await send(`set ${label} {Caption="Hello, ${shown}!"}`);
    console.log(`greeted: ${name}`);
  }
}

main();
