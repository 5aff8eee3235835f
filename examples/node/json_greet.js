#!/usr/bin/env node
// Greets the user in the Tobrel window over JSON lines, with nothing but
// Node's own net module and JSON. With the server running (build/tobrel &):
//
//     node examples/node/json_greet.js
//
// The window asks for a name; the label under the edit field greets whatever
// is typed there, quotes, braces and equals signs included (texts that the
// text protocol cannot carry), and the Clear button empties the field. The
// program watches the edit field's changes and the button's clicks and acts
// on the events the server sends for them. Ends when the window closes. The
// same program stands in examples/ruby/json_greet.rb.
"use strict";
const net = require("net");

const HOST = "127.0.0.1";
const PORT = 1500;
const REPLY_TIMEOUT = 5; // seconds

let buffer = ""; // text received and not used yet
const events = []; // event lines that came while a reply was awaited, oldest first
let connected = false;
let ended = false;
let wake = null; // ends the wait of receiveMore
let nextId = 1;

function giveUp(message) {
  process.stderr.write(`json_greet.js: ${message}\n`);
  process.exit(1);
}

// The server closes the connection when its window closes.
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

// Resolves once more has been added to the buffer, waiting at most
// REPLY_TIMEOUT seconds for a reply; for the user's events (`patient`) as
// long as it takes.
function receiveMore(patient = false) {
  if (ended) windowClosed();
  return new Promise((resolve) => {
    const timer = patient ? null : setTimeout(() => giveUp(`no reply from the server within ${REPLY_TIMEOUT} s`),
      REPLY_TIMEOUT * 1000);
    wake = () => {
      wake = null;
      if (timer) clearTimeout(timer);
      if (ended) windowClosed();
      resolve();
    };
  });
}

// Opts in to JSON lines. What the connection was sent before (a greeting,
// when no other client is connected) comes first and is skipped; a server
// without JSON lines answers "Unsupported command".
async function optIn() {
  sock.write("tobrel protocol json\n", "utf8");
  for (;;) {
    const start = buffer.indexOf('{"protocol"');
    const end = start < 0 ? -1 : buffer.indexOf("\n", start);
    if (end >= 0) {
      const greeting = JSON.parse(buffer.slice(start, end));
      buffer = buffer.slice(end + 1);
      if (greeting.version !== 1) giveUp(`unknown JSON lines version ${greeting.version}`);
      return;
    }
    if (start < 0 && buffer.includes("Unsupported command\r\n")) giveUp("the server does not speak JSON lines");
    await receiveMore();
  }
}

// Sends one request line and returns its id; the reply is read by reply().
// Requests may be sent before the replies of earlier ones are read.
function send(op, fields = {}) {
  const id = nextId++;
  sock.write(JSON.stringify({ id, op, ...fields }) + "\n", "utf8");
  return id;
}

// The next line from the server, read as JSON.
async function nextLine(patient) {
  for (;;) {
    const end = buffer.indexOf("\n");
    if (end >= 0) {
      const line = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      return line;
    }
    await receiveMore(patient);
  }
}

// The "ok" object of the reply to request `id`. Replies come in the order
// of the requests, one line each; a line without "id" is an event, which
// may come between two replies: it is kept for nextEvent.
async function reply(id) {
  for (;;) {
    const line = await nextLine(false);
    if (!("id" in line)) {
      events.push(line);
      continue;
    }
    if (line.error) giveUp(`request ${line.id} failed: ${line.error.code}: ${line.error.message}`);
    if (line.id !== id) giveUp(`reply to request ${line.id} where ${id} was due`);
    return line.ok;
  }
}

async function request(op, fields) {
  return reply(send(op, fields));
}

// The next event: one kept while a reply was awaited, else the next line,
// however long the user takes. The window's closing is the exit event.
async function nextEvent() {
  const event = events.length > 0 ? events.shift() : await nextLine(true);
  if (!("event" in event)) giveUp(`a reply to no request: ${JSON.stringify(event)}`);
  if (event.event === "exit") windowClosed();
  return event;
}

function greetingFor(name) {
  return `Hello, ${name || "stranger"}!`;
}

async function greet(label, name) {
  await request("set", { name: label, props: { Caption: greetingFor(name) } });
  console.log(`greeted: ${name}`);
}

async function main() {
  await new Promise((resolve) => sock.once("connect", resolve));
  connected = true;
  await optIn();

  // The form is built with five requests sent at once, then their replies read.
  const question = 'What is your name? Any text goes: "quotes", {braces}, a=b';
  const first = 'Ada "the Countess" {Lovelace} = 1815';
  const pending = [
    send("set", { name: "Form1", props: { Caption: "Greeting {JSON}" } }),
    send("create", { class: "TLabel", props: { Caption: question, Left: 10, Top: 12, Width: 400 } }),
    send("create", { class: "TEdit", props: { Text: first, Left: 10, Top: 40, Width: 300 } }),
    send("create", { class: "TLabel", props: { Caption: greetingFor(first), Left: 10, Top: 72, Width: 400 } }),
    send("create", { class: "TButton", props: { Caption: "Clear", Left: 10, Top: 104, Width: 75 } }),
  ];
  const replies = [];
  for (const id of pending) replies.push(await reply(id));
  const names = { label: replies[1].name, edit: replies[2].name, greeting: replies[3].name, clear: replies[4].name };

  // Read back: every character arrived as it was sent.
  const shown = await request("get", { name: names.label, props: ["Caption"] });
  if (shown.Caption !== question) giveUp(`the label reads ${JSON.stringify(shown.Caption)}`);

  // From now on the server tells each change of the edit field's text and
  // each click of the button.
  const watches = [
    send("watch", { name: names.edit, events: ["change"] }),
    send("watch", { name: names.clear, events: ["click"] }),
  ];
  for (const id of watches) await reply(id);
  console.log("ready");

  for (;;) {
    const event = await nextEvent();
    if (event.event === "change" && event.name === names.edit) {
      await greet(names.greeting, event.value);
    } else if (event.event === "click" && event.name === names.clear) {
      // A change made by a request raises no event: the program greets the
      // emptied field itself.
      await request("set", { name: names.edit, props: { Text: "" } });
      console.log("cleared");
      await greet(names.greeting, "");
    }
  }
}

main();
