#pragma once
// A top-level window's title, shown as written. Qt never leaves a window's
// title empty: it shows the program's name instead. On X11 an empty title is
// therefore written to the window's name properties directly, after Qt's own.
class QString;
class QWidget;

// Sets the title; an empty one stays empty on X11 once the window exists.
void SetWindowTitle(QWidget& window, const QString& title);
// Writes an empty title again, for a window whose native window was just made
// (Qt writes the program's name then); nothing for other titles.
void KeepEmptyTitle(QWidget& window);
