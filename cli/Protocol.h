#pragma once

// Everything the client knows about the server's wire protocol: which
// instructions are answered, and how the unframed byte stream from the server
// breaks into replies, click notifications and the farewell.
//
// The server has no framing in either direction. It takes every read of the
// connection as one instruction, so the client sends one instruction per write
// and waits for its outcome before the next. What comes back is:
//   - the greeting "Tobrel Ready" and every reply, each ended by CR LF; a reply
//     to `get` is comma-text, in which an item holding CR LF is quoted, so its
//     end is the first CR LF outside double quotes;
//   - click notifications, "click " + name [+ " " + value], with no end marker;
//   - the farewell "exit", with no end marker, after which the server closes.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tobrel::cli {

// The server reads at most this many bytes at once; a longer instruction would
// be taken as several.
inline constexpr std::size_t kMaxInstructionBytes = 262144;

// What the server does with an instruction.
enum class Outcome {
  kNoReply,     // not exactly three tokens: logged and dropped
  kReply,       // create, set, destroy and any other three-token command: one reply
  kMaybeReply,  // get: a reply, unless an item is not a property (then nothing)
  kQuit,        // quit: "Tobrel Exiting", then the farewell and the close
};

// The instruction as the server sees it: trailing bytes up to 0x20 removed.
std::string_view TrimInstruction(std::string_view instruction);

// How many tokens the server cuts the (trimmed) instruction into: separated by
// single spaces, spaces protected by double quotes and by braces.
std::size_t CountTokens(std::string_view instruction);

Outcome ExpectsReply(std::string_view instruction);

// The replies with a fixed text that the instruction can get, without CR LF
// ("OK" and "Error: Widget name not found" for set, ...); a name or a get's
// items are not fixed.
std::vector<std::string_view> FixedRepliesTo(std::string_view instruction);

struct Message {
  enum class Kind {
    kGreeting,  // "Tobrel Ready"
    kReply,     // a reply, without its final CR LF
    kEvent,     // a click notification, whole: "click Button1"
    kFarewell,  // "exit"
    kFragment,  // bytes that formed no message before the connection closed
  };
  Kind kind;
  std::string text;

  friend bool operator==(const Message&, const Message&) = default;
};

// Cuts the server's byte stream into messages. Feed it every read as it comes;
// take the finished messages with Next().
//
// A notification has no end marker, so it stays open until something shows
// that it is over:
//   - the next read begins with "click ", "exit" or the greeting, or, while a
//     reply is awaited, holds a complete reply;
//   - within the text, a new "click " + name begins glued to the text before
//     it ("click Button1click Button2"), or right after a notification with an
//     empty value ("click Memo1 click Button1");
//   - while a reply is awaited, one of the fixed replies that the instruction
//     can get follows the notification with its CR LF ("click Button1OK\r\n"
//     after a set);
//   - Flush(), which the reader calls once the connection has been quiet for
//     a moment, or the end of the stream.
// A read that does not begin a new message continues the open notification,
// so a long value spread over several reads stays whole. A value that itself
// holds "click " + name in one of the positions above is cut there: the server
// sends nothing that would tell the two apart.
class StreamParser {
 public:
  // The client has sent the instruction and waits for its reply; until the
  // reply has come or StopAwaiting().
  void AwaitReplyTo(std::string_view instruction);
  void StopAwaiting();

  void Feed(std::string_view chunk);
  // The connection has been quiet: an open notification is complete.
  void Flush();
  // The server closed the connection: everything pending is finished.
  void EndOfStream();

  bool HasMessage() const { return !ready_.empty(); }
  Message Next();

  // Part of a reply has arrived, its end not yet.
  bool ReplyInProgress() const;
  bool HasOpenNotification() const { return eventOpen_; }

 private:
  void Parse();
  bool StartsNewMessage(std::string_view chunk) const;
  void SplitOpenNotification();
  void CloseNotification();
  void Emit(Message::Kind kind, std::string text);

  std::string buffer_;  // unparsed bytes at the start of a message
  std::string event_;   // the open notification
  bool eventOpen_ = false;
  bool awaitingReply_ = false;
  std::vector<std::string_view> fixedReplies_;  // of the instruction awaited
  std::deque<Message> ready_;
};

}  // namespace tobrel::cli
