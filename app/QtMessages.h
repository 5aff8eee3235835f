#pragma once
// Qt's own messages (warnings, and debug output where QT_LOGGING_RULES turns
// it on) go to standard error formatted as Qt formats them, but without
// waiting: a standard error that is a full pipe nobody reads loses them
// instead of stopping the GUI thread.

// Installs the writer; called before the application object exists, so that
// its messages take the same way.
void SendQtMessagesWithoutWaiting();
