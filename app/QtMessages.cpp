// Qt's messages written to standard error without waiting.
#include "app/QtMessages.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "toolkit/runtime/StandardError.h"

namespace {

void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  try {
    const QString formatted = qFormatLogMessage(type, context, text);
    if (formatted.isNull()) return;  // QT_MESSAGE_PATTERN left nothing to say
    QByteArray line = formatted.toLocal8Bit();
    line += '\n';
    (void)WriteWithoutWaiting(STDERR_FILENO, std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
  } catch (...) {
    // Without memory for the message there is none.
  }
  // Qt itself ends the process after a fatal message.
}

}  // namespace

void SendQtMessagesWithoutWaiting() { qInstallMessageHandler(WriteQtMessage); }
