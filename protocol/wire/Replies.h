#pragma once
// The server's own texts on the wire, byte for byte: the greeting, the
// replies, quit's farewell and the notifications. A reply ends in CR LF; a
// click notification ("click " + name [+ " " + value]) and "exit" end in
// nothing.
#include <string_view>

namespace wire {

// The line end of every reply.
inline constexpr char CRLF[] = "\r\n";

inline constexpr char kReady[] = "Tobrel Ready\r\n";
inline constexpr char kExiting[] = "Tobrel Exiting\r\n";
inline constexpr char kOk[] = "OK\r\n";
inline constexpr char kWidgetDestroyed[] = "Widget destroyed\r\n";
inline constexpr char kWidgetNotFound[] = "Error: Widget name not found\r\n";
inline constexpr char kUnregisteredComponent[] = "Unregistered component\r\n";
inline constexpr char kUnsupportedCommand[] = "Unsupported command\r\n";

inline constexpr char kClick[] = "click ";
inline constexpr char kExit[] = "exit";

// A reply without its CR LF, as a client compares it.
constexpr std::string_view WithoutLineEnd(std::string_view reply) {
  return reply.ends_with(CRLF) ? reply.substr(0, reply.size() - 2) : reply;
}

}  // namespace wire
