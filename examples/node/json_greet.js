#!/usr/bin/env node
// Greets the user in the Tobrel window over JSON lines, with nothing but
// Node's own net module and JSON. With the server running (build/tobrel &):
//
//     node examples/node/json_greet.js
//
// The window asks for a name; the label under the edit field greets whatever
// is typed there, quotes, braces and equals signs included (texts that the
// text protocol cannot carry). Ends when the window closes. The same program
// stands in examples/ruby/json_greet.rb.
"use strict";
const net = require("net");

const HOST = "127.0.0.1";
const PORT = 1500;
const REPLY_TIMEOUT = 5; // seconds
const POLL_INTERVAL = 200; // milliseconds between two looks at the edit field

let buffer = ""; // text received and not used yet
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
// REPLY_TIMEOUT seconds.
function receiveMore() {
  if (ended) windowClosed();
  return new Promise((resolve) => {
    const timer = setTimeout(() => giveUp(`no reply from the server within ${REPLY_TIMEOUT} s`),
      REPLY_TIMEOUT * 1000);
    wake = () => {
      wake = null;
      clearTimeout(timer);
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

// The "ok" object of the reply to request `id`. Replies come in the order
// of the requests, one line each; a line that is no reply (an event) is
// passed over.
async function reply(id) {
  for (;;) {
    const end = buffer.indexOf("\n");
    if (end < 0) {
      await receiveMore();
      continue;
    }
    const line = JSON.parse(buffer.slice(0, end));
    buffer = buffer.slice(end + 1);
    if (!("id" in line)) continue;
    if (line.error) giveUp(`request ${line.id} failed: ${line.error.code}: ${line.error.message}`);
    if (line.id !== id) giveUp(`reply to request ${line.id} where ${id} was due`);
    return line.ok;
  }
}

async function request(op, fields) {
  return reply(send(op, fields));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function greetingFor(name) {
  return `Hello, ${name || "stranger"}!`;
}

async function main() {
  await new Promise((resolve) => sock.once("connect", resolve));
  connected = true;
  await optIn();

  // The form is built with four requests sent at once, then their replies read.
  const question = 'What is your name? Any text goes: "quotes", {braces}, a=b';
  const first = 'Ada "the Countess" {Lovelace} = 1815';
  const pending = [
    send("set", { name: "Form1", props: { Caption: "Greeting {JSON}" } }),
    send("create", { class: "TLabel", props: { Caption: question, Left: 10, Top: 12, Width: 400 } }),
    send("create", { class: "TEdit", props: { Text: first, Left: 10, Top: 40, Width: 300 } }),
    send("create", { class: "TLabel", props: { Caption: greetingFor(first), Left: 10, Top: 72, Width: 400 } }),
  ];
  const replies = [];
  for (const id of pending) replies.push(await reply(id));
  const names = { label: replies[1].name, edit: replies[2].name, greeting: replies[3].name };

  // Read back: every character arrived as it was sent.
  const shown = await request("get", { name: names.label, props: ["Caption"] });
  if (shown.Caption !== question) giveUp(`the label reads ${JSON.stringify(shown.Caption)}`);
  console.log("ready");

  let greeted = first;
  for (;;) {
    await sleep(POLL_INTERVAL);
    const { Text: name } = await request("get", { name: names.edit, props: ["Text"] });
    if (name === greeted) continue;
    await request("set", { name: names.greeting, props: { Caption: greetingFor(name) } });
    greeted = name;
    console.log(`greeted: ${name}`);
  }
}

main();
