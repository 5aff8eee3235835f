#include "toolkit/ErrorBox.h"

#include <unistd.h>

#include <QMessageBox>
#include <QString>
#include <cstdio>

void TMessageBoxPresenter::Show(const std::string& title, const std::string& text) {
  // Also on standard error, for a server that runs where nobody sees its screen.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.substr(0, text.find("\r\n\r\n")).c_str());
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8(title.data(), qsizetype(title.size())),
                              QString::fromUtf8(text.data(), qsizetype(text.size())),
                              QMessageBox::Ok | QMessageBox::Cancel);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Cancel);
  box->setWindowModality(Qt::ApplicationModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, [](int result) {
    if (result == QMessageBox::Cancel) {
      std::fflush(stdout);
      ::_exit(0);  // at once: no close handler, no farewell
    }
  });
  box->open();
  box->raise();
  box->activateWindow();
}
