/*
 * Implements RequestClose, declared with the display helpers, directly on xcb. It opens a
 * connection for the one call, looks up two atoms, sends a client message to the window and waits
 * for the X server's verdict before disconnecting.
 */
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "harness/XDisplay.h"

namespace e2e {

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// The zero argument lets the server create the atom if it does not exist yet. The name is sent
// with its length and no terminator. A reply is malloc'ed by xcb and so released with free; a
// missing one becomes XCB_ATOM_NONE.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                       &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

::testing::AssertionResult RequestClose(const std::string& windowId) {
  Connection c(xcb_connect(nullptr, nullptr));
  // xcb_connect returns an object even when it fails, so failure shows here and not as a null
  // pointer, and the object still has to be disconnected.
  if (xcb_connection_has_error(c.get())) return ::testing::AssertionFailure() << "cannot open the X display";

  const xcb_atom_t protocols = InternAtom(c.get(), "WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = InternAtom(c.get(), "WM_DELETE_WINDOW");
  if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) {
    return ::testing::AssertionFailure() << "cannot intern the window manager atoms";
  }

  const auto window = static_cast<xcb_window_t>(std::strtoul(windowId.c_str(), nullptr, 10));
  // xcb_send_event reads 32 bytes from this address, which is the size of a client message event.
  // Format 32 says the data are 32-bit values: first the protocol atom, then a timestamp.
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = protocols;
  event.data.data32[0] = deleteWindow;
  event.data.data32[1] = XCB_CURRENT_TIME;

  // With an empty event mask and no propagation, the event goes to the client that created the
  // window.
  auto cookie = xcb_send_event_checked(c.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                                       reinterpret_cast<const char*>(&event));
  // Waits for the server to process the request, so the connection is not closed with the event
  // still queued. No error means the event was accepted, not that the window has closed.
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(c.get(), cookie), &std::free);
  if (error) {
    return ::testing::AssertionFailure() << "sending WM_DELETE_WINDOW to window " << windowId
                                         << " failed with X error " << int(error->error_code);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
