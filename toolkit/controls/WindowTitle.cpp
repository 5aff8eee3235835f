#include "toolkit/controls/WindowTitle.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

#if QT_CONFIG(xcb)
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}
#endif

// Empties the X window's WM_NAME and _NET_WM_NAME, where the window lives on X11.
void EmptyNativeTitle(QWidget& window) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !window.internalWinId()) return;
  xcb_connection_t* connection = x11->connection();
  static const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
  static const xcb_atom_t utf8String = Atom(connection, "UTF8_STRING");
  const auto id = static_cast<xcb_window_t>(window.internalWinId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0, nullptr);
  xcb_flush(connection);
#endif
}

}  // namespace

void SetWindowTitle(QWidget& window, const QString& title) {
  window.setWindowTitle(title);
  KeepEmptyTitle(window);
}

void KeepEmptyTitle(QWidget& window) {
  if (window.windowTitle().isEmpty()) EmptyNativeTitle(window);
}
