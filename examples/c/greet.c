/* Greets the user in the Tobrel window, with nothing but POSIX sockets.
 * Built with the project (build/examples/c/greet), or on its own:
 *
 *     cc -o greet examples/c/greet.c
 *
 * With the server running (build/tobrel &), run build/examples/c/greet.
 * The window asks for a name; "Greet" answers in the label. Ends when the
 * window closes. The same program stands in examples/ in other languages. */
#define _POSIX_C_SOURCE 200809L
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define HOST "127.0.0.1"
#define PORT 1500
#define REPLY_TIMEOUT 5 /* seconds */
#define MAX_NAMES 4

static int sock = -1;
static char *buffer;       /* text received and not used yet, NUL-terminated */
static size_t buffer_len;
static const char *names[MAX_NAMES] = {"Form1"}; /* widgets whose click notifications may arrive */
static int name_count = 1;
static const char *button = ""; /* the name of the Greet button, once created */
static bool clicked = false;    /* a click on the button is waiting to be handled */

static void give_up(const char *format, ...) {
  va_list args;
  va_start(args, format);
  fputs("greet: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  exit(1);
}

/* The server sends "exit" and closes the connection when its window closes. */
static void window_closed(void) {
  puts("the window was closed");
  exit(0);
}

static void *checked_alloc(void *p) {
  if (!p) give_up("out of memory");
  return p;
}

/* Adds what arrives to the buffer, waiting at most timeout seconds (-1: as
 * long as it takes). */
static void receive_more(int timeout) {
  struct pollfd want = {.fd = sock, .events = POLLIN};
  int ready;
  do ready = poll(&want, 1, timeout < 0 ? -1 : timeout * 1000);
  while (ready < 0 && errno == EINTR);
  if (ready == 0) give_up("no reply from the server within %d s", timeout);
  char data[65536];
  ssize_t got = read(sock, data, sizeof data);
  if (got <= 0) window_closed();
  buffer = checked_alloc(realloc(buffer, buffer_len + (size_t)got + 1));
  memcpy(buffer + buffer_len, data, (size_t)got);
  buffer_len += (size_t)got;
  buffer[buffer_len] = '\0';
}

/* Removes the first n bytes of the buffer. */
static void consume(size_t n) {
  memmove(buffer, buffer + n, buffer_len - n + 1);
  buffer_len -= n;
}

#define LETTERS "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"
#define DIGITS "0123456789"

/* Whether a name that stands before c goes on with it. */
static bool goes_on(char c) { return (c >= '0' && c <= '9') || c == '_'; }

/* Click notifications have no line end and may stand in front of a reply:
 * takes every "click NAME" off the front of the buffer. The name is the
 * longest known one that no digit or underscore goes on with (no reply
 * begins with one), so "click Button12" is no click on Button1; a widget of
 * another client has a name as the server gives them, letters then digits.
 * A list box's index follows after a blank ("click ListBox1 2"). */
static void take_notifications(void) {
  while (strncmp(buffer, "click ", 6) == 0) {
    const char *at = buffer + 6, *name = NULL;
    size_t len = 0;
    for (int i = 0; i < name_count; i++) {
      size_t n = strlen(names[i]);
      if (n > len && strncmp(at, names[i], n) == 0 && !goes_on(at[n])) {
        name = names[i];
        len = n;
      }
    }
    if (!name) {
      len = strspn(at, LETTERS);
      if (len == 0) return; /* the rest of the name is still on its way */
      len += strspn(at + len, DIGITS);
    }
    size_t end = 6 + len;
    if (buffer[end] == ' ') {
      size_t digits = end + 1 + (buffer[end + 1] == '-');
      size_t count = strspn(buffer + digits, DIGITS);
      if (count > 0) end = digits + count;
    }
    if (name && strcmp(name, button) == 0) clicked = true;
    consume(end);
  }
}

/* The next reply, without its CR LF; the caller frees it. */
static char *read_reply(void) {
  for (;;) {
    take_notifications();
    char *end = strstr(buffer, "\r\n");
    if (end) {
      size_t len = (size_t)(end - buffer);
      char *line = checked_alloc(strndup(buffer, len));
      consume(len + 2);
      return line;
    }
    receive_more(REPLY_TIMEOUT);
  }
}

/* Sends one instruction in one write and returns its reply (to be freed). */
static char *send_instruction(const char *instruction) {
  if (write(sock, instruction, strlen(instruction)) < 0) window_closed();
  return read_reply();
}

/* Waits until the Greet button is clicked. Clicks elsewhere, and replies
 * meant for other clients' instructions, are passed over. */
static void wait_for_button(void) {
  for (;;) {
    take_notifications();
    if (clicked) {
      clicked = false;
      return;
    }
    char *end = strstr(buffer, "\r\n");
    if (end)
      consume((size_t)(end - buffer) + 2);
    else
      receive_more(-1);
  }
}

/* The value of a "get WIDGET Text" reply, in place: one comma-text item
 * Text=VALUE, in double quotes (its own quotes doubled) when it holds
 * blanks, commas or quotes. */
static char *text_of(char *reply) {
  size_t len = strlen(reply);
  if (len >= 2 && reply[0] == '"' && reply[len - 1] == '"') {
    char *to = reply;
    for (const char *from = reply + 1; from < reply + len - 1; from++) {
      *to++ = *from;
      if (from[0] == '"' && from[1] == '"') from++;
    }
    *to = '\0';
  }
  if (strncmp(reply, "Text=", 5) != 0) give_up("unexpected reply: %s", reply);
  return reply + 5;
}

/* Creates a widget and returns its name, which may arrive in click notifications. */
static char *create(const char *instruction) {
  char *name = send_instruction(instruction);
  if (name_count == MAX_NAMES) give_up("too many widgets");
  names[name_count++] = name;
  return name;
}

int main(void) {
  signal(SIGPIPE, SIG_IGN); /* a write to a closed connection fails instead */
  setvbuf(stdout, NULL, _IOLBF, 0);
  buffer = checked_alloc(calloc(1, 1));

  struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons(PORT)};
  inet_pton(AF_INET, HOST, &address.sin_addr);
  sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0 || connect(sock, (struct sockaddr *)&address, sizeof address) < 0)
    give_up("no Tobrel server on %s:%d", HOST, PORT);

  char *greeting = read_reply();
  if (strcmp(greeting, "Tobrel Ready") != 0) give_up("unexpected greeting: %s", greeting);
  free(greeting);

  free(send_instruction("set Form1 Caption=Greeting"));
  const char *label = create("create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}");
  const char *edit = create("create TEdit {Text=,Left=10,Top=40,Width=200}");
  button = create("create TButton {Caption=Greet,Left=220,Top=38,Width=90}");
  puts("ready");

  for (;;) {
    wait_for_button();
    char *get = checked_alloc(malloc(strlen(edit) + 16));
    sprintf(get, "get %s Text", edit);
    char *reply = send_instruction(get);
    free(get);
    const char *name = text_of(reply);

    /* Double quotes, braces and equals signs can never reach a widget. */
    char *shown = checked_alloc(malloc(strlen(name) + 1)), *to = shown;
    for (const char *from = name; *from; from++)
      if (!strchr("\"{}=", *from)) *to++ = *from;
    *to = '\0';

    /* Braces keep the blanks, double quotes the commas. */
    const char *who = *shown ? shown : "stranger";
    char *set = checked_alloc(malloc(strlen(label) + strlen(who) + 32));
    sprintf(set, "set %s {Caption=\"Hello, %s!\"}", label, who);
    free(send_instruction(set));
    free(set);
    free(shown);
    printf("greeted: %s\n", name);
    free(reply);
  }
}
