#include "toolkit/controls/ErrorBox.h"

#include <unistd.h>

#include <QMessageBox>
#include <QString>
#include <cstdio>

#include "toolkit/runtime/StandardError.h"

TMessageBoxPresenter::~TMessageBoxPresenter() {
  if (!box_) return;
  // The program ends with the box open (a signal closed the window): the
  // box closes now, and the errors it kept from view are told as ever.
  box_->disconnect();  // its end must not call back into this object
  delete box_.data();
  if (unshown_ > 0) ReportOnStandardError(UnshownReport(title_, unshown_));
}

void TMessageBoxPresenter::Show(const std::string& title, const std::string& text) {
  if (box_) {
    // A flood of errors must not pile up windows (each one costs memory and
    // makes every later one slower) nor lines on a standard error that may be
    // full: they are counted and reported once the box closes.
    ++unshown_;
    return;
  }
  // Also on standard error, for a server that runs where nobody sees its screen.
  ReportOnStandardError(title + ": " + text.substr(0, text.find("\r\n\r\n")));
  title_ = title;
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8(title.data(), qsizetype(title.size())),
                              QString::fromUtf8(text.data(), qsizetype(text.size())),
                              QMessageBox::Ok | QMessageBox::Cancel);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Cancel);
  box->setWindowModality(Qt::ApplicationModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The box is the connection's context: the connection ends with the box.
  QObject::connect(box, &QMessageBox::finished, box, [this](int result) { Closed(result); });
  box_ = box;
  box->open();
  box->raise();
  box->activateWindow();
}

void TMessageBoxPresenter::Closed(int result) {
  box_ = nullptr;
  if (unshown_ > 0) ReportOnStandardError(UnshownReport(title_, unshown_));
  unshown_ = 0;
  if (result == QMessageBox::Cancel) {
    std::fflush(stdout);
    ::_exit(0);  // at once: no close handler, no farewell
  }
}

std::string TMessageBoxPresenter::UnshownReport(const std::string& title, std::size_t count) {
  return title + ": " + std::to_string(count) + (count == 1 ? " more error" : " more errors") +
         " while the error box was open";
}
