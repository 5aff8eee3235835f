#pragma once
// Every text the TCP component reports through OnError is built here.
#include <string>

// The socket call that failed; each has its own report text.
enum class TSocketCall { Socket, SetSockOpt, Bind, Listen, Accept, Get, Send, Shutdown, Closesocket };

// Takes the failed call and its errno; returns "<call text> [<errno>]: <system
// message>", the system message without its trailing line break, e.g.
// "Error on bind [98]: Address already in use".
std::string SocketErrorText(TSocketCall call, int error);

// Plain texts of the send path, reported without a system part.
inline constexpr const char* kSendBufferFull = "Send buffer full, try again later";
inline constexpr const char* kSendNotConnected = "Can't send when not connected";
inline constexpr const char* kNoSocketToSend = "No connected socket to send through";

// What a failed read or write does to its connection.
enum class TIoErrorOutcome {
  KeepOpen,                // a fault of the call itself; the connection is fine
  CloseWithoutShutdown,    // the peer reset the connection
  ShutdownAndClose,        // anything else
};
// Takes a read's or write's errno; returns what becomes of the connection.
TIoErrorOutcome IoErrorOutcome(int error);
