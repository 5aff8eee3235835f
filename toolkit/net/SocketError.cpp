/*
 * Builds the report text for a failed socket call and sorts read and write errors by what they do
 * to the connection.
 */
#include "toolkit/net/SocketError.h"

#include <cerrno>
#include <cstring>

static const char* CallText(TSocketCall call) {
  switch (call) {
    case TSocketCall::Socket: return "Socket error";
    case TSocketCall::SetSockOpt: return "SetSockOpt error";
    case TSocketCall::Bind: return "Error on bind";
    case TSocketCall::Listen: return "Error on Listen";
    case TSocketCall::Accept: return "Error on accept";
    case TSocketCall::Get: return "Get error";
    case TSocketCall::Send: return "Send error";
    case TSocketCall::Shutdown: return "Shutdown error";
    case TSocketCall::Closesocket: return "Closesocket error";
  }
  return "Socket error";
}

std::string SocketErrorText(TSocketCall call, int error) {
  // Copied at once, as a later strerror call may overwrite the buffer it returned.
  std::string message = std::strerror(error);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return std::string(CallText(call)) + " [" + std::to_string(error) + "]: " + message;
}

TIoErrorOutcome IoErrorOutcome(int error) {
  switch (error) {
    case EFAULT:
    case EINVAL:
    case EDESTADDRREQ:
    case EMSGSIZE:
    case EOPNOTSUPP:
    case EAFNOSUPPORT:
    case EADDRNOTAVAIL:
      return TIoErrorOutcome::KeepOpen;
    // A shutdown on a reset socket would itself fail and add a second report.
    case ECONNRESET:
      return TIoErrorOutcome::CloseWithoutShutdown;
    // EAGAIN would land here and close a working connection, so callers filter out would-block
    // errors first.
    default:
      return TIoErrorOutcome::ShutdownAndClose;
  }
}
