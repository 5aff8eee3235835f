/*
 * Takes the window manager's role on an X display and keeps top-level windows unmapped for as long
 * as a test wants. Start() claims the redirection on the root window, after which the X server
 * turns other clients' map and configure requests into events for this connection. Those events
 * wait until Pump() handles them, so a client's resize takes effect only when the test pumps.
 * ShowHeld() ends the role: it empties the list and drops the connection, and later calls to
 * Pump() return 0.
 */
#include "harness/HoldingWindowManager.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace e2e {

HoldingWindowManager::~HoldingWindowManager() {
  if (connection_) xcb_disconnect(connection_);
}

::testing::AssertionResult HoldingWindowManager::Start() {
  // xcb_connect gives back an object even when it fails, so the error is asked for separately and
  // the destructor still has to disconnect it.
  connection_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection_)) return ::testing::AssertionFailure() << "cannot open the X display";
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  // X lets one client at a time select redirection on a window. The checked request waits for the
  // answer, so a refusal shows up here and not as an error among the events in Pump().
  const auto cookie = xcb_change_window_attributes_checked(connection_, screen->root, XCB_CW_EVENT_MASK, &events);
  if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
    std::free(error);
    return ::testing::AssertionFailure() << "another window manager runs on the display";
  }
  return ::testing::AssertionSuccess();
}

std::size_t HoldingWindowManager::Pump() {
  if (!connection_) return held_.size();
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
    // The top bit only marks events sent through SendEvent; the rest is the type.
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST:
        held_.push_back(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_CONFIGURE_REQUEST: {
        const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
        // The values follow in the order of their mask bits.
        const std::pair<uint16_t, uint32_t> fields[] = {
            {XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(request->x)},
            {XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(request->y)},
            {XCB_CONFIG_WINDOW_WIDTH, request->width},
            {XCB_CONFIG_WINDOW_HEIGHT, request->height},
            {XCB_CONFIG_WINDOW_BORDER_WIDTH, request->border_width},
            {XCB_CONFIG_WINDOW_SIBLING, request->sibling},
            {XCB_CONFIG_WINDOW_STACK_MODE, request->stack_mode},
        };
        // A mask of x and width (1 | 4 = 5) gives two values, x then width; a value for an unset
        // bit would shift those after it.
        std::vector<uint32_t> values;
        for (const auto& [bit, value] : fields)
          if (request->value_mask & bit) values.push_back(value);
        xcb_configure_window(connection_, request->window, request->value_mask, values.data());
        break;
      }
      default:
        break;
    }
  }
  xcb_flush(connection_);
  return held_.size();
}

void HoldingWindowManager::ShowHeld() {
  // Takes in the map requests that came since the last call, which would otherwise be lost with
  // the connection.
  Pump();
  if (!connection_) return;
  for (const uint32_t window : held_) xcb_map_window(connection_, window);
  // A round trip before the connection closes: requests still unread by the
  // server when it sees the connection end are not carried out.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  xcb_disconnect(connection_);  // the redirection ends with the connection
  connection_ = nullptr;
  held_.clear();
}

}  // namespace e2e
