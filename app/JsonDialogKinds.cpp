// The dialogs of each kind for JSON requests (see JsonDialogKinds.h).
#include "app/JsonDialogKinds.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <cctype>
#include <optional>

#include "app/JsonErrors.h"
#include "app/JsonFields.h"
#include "protocol/wire/NearestNames.h"
#include "toolkit/controls/SharedIcons.h"

using wire::TJsonValue;

namespace {

// Both helpers convert through UTF-8, which Qt assumes for std::string.
QString QText(const std::string& text) { return QString::fromStdString(text); }
TJsonValue JsonText(const QString& text) { return TJsonValue(text.toStdString()); }

// "title", which every kind takes; left out or empty, the kind's name.
QString TitleField(const TJsonValue& request, const char* kindName) {
  const std::optional<std::string> title = OptionalStringField(request, "title");
  return QText(title && !title->empty() ? *title : kindName);
}

// "text", which the message, the question and the input show.
QString TextField(const TJsonValue& request) { return QText(OptionalStringField(request, "text").value_or("")); }

// A question whose Escape and close button answer nothing: a message box
// would take either as its No button.
class TQuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // Rejecting directly leaves clickedButton() null, which the answer function below turns into an
  // empty value. Other keys keep the message box's handling.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  // The qualified call skips QMessageBox::closeEvent, which would pick an escape button, and
  // rejects the dialog as any plain QDialog does.
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

// Both fields are read before the box is made, so a wrong type throws with nothing to clean up.
TMadeDialog MessageBox(const TJsonValue& request, QWidget* parent, bool question) {
  const QString title = TitleField(request, question ? "Question" : "Message");
  const QString text = TextField(request);
  QMessageBox* box = question ? new TQuestionBox(parent) : new QMessageBox(parent);
  box->setWindowTitle(title);
  // With the default format, a text such as "<b>hi</b>" would be shown as bold markup and not as
  // it was sent.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  if (!question) {
    box->setIcon(QMessageBox::Information);
    box->setStandardButtons(QMessageBox::Ok);
    // The result is ignored: closing the message with Escape also answers "ok".
    return {box, [](int) { return TJsonValue("ok"); }};
  }
  box->setIcon(QMessageBox::Question);
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::Yes);
  // The clicked button decides, not the result code. The lambda holds a bare pointer, so it must
  // run while the box exists; the finished handler in TJsonDialogs calls it before deleteLater.
  return {box, [box](int) {
            QAbstractButton* clicked = box->clickedButton();
            if (clicked && clicked == box->button(QMessageBox::Yes)) return TJsonValue("yes");
            if (clicked && clicked == box->button(QMessageBox::No)) return TJsonValue("no");
            return TJsonValue();
          }};
}

// "echo": "normal" (the default) or "password".
bool PasswordEcho(const TJsonValue& request) {
  const std::optional<std::string> echo = OptionalStringField(request, "echo");
  // The comparison is exact, so "Password" is refused as an unknown value.
  if (!echo || *echo == "normal") return false;
  if (*echo == "password") return true;
  const std::vector<std::string> modes = {"normal", "password"};
  throw EJsonRequestError(json_code::kUnknownValue, "There is no echo mode '" + *echo + "'" + wire::DidYouMean(*echo, modes));
}

TMadeDialog InputDialog(const TJsonValue& request, QWidget* parent) {
  const QString title = TitleField(request, "Input");
  const QString text = TextField(request);
  const QString value = QText(OptionalStringField(request, "value").value_or(""));
  // The last check that can throw, still ahead of the dialog's creation.
  const bool password = PasswordEcho(request);
  auto* input = new QInputDialog(parent);
  input->setWindowTitle(title);
  input->setInputMode(QInputDialog::TextInput);
  input->setLabelText(text);
  // QInputDialog has no setter for its label's format, so the label is looked up among the
  // children once setLabelText has run.
  if (auto* label = input->findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  input->setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  input->setTextValue(value);
  // Cancelling gives an empty value, whereas accepting an empty field gives the string "", so a
  // client can tell them apart. The password flag becomes Secret, which keeps the answer out of
  // the log.
  return {input,
          [input](int result) { return result == QDialog::Accepted ? JsonText(input->textValue()) : TJsonValue(); },
          password};
}

// open, save and directory: Qt's own file dialog, never the desktop's.
TMadeDialog FileDialog(const std::string& kind, const TJsonValue& request, QWidget* parent) {
  // Whatever is neither open nor save is treated as a directory chooser.
  const bool open = kind == "open", save = kind == "save";
  const QString title = TitleField(request, open ? "Open" : save ? "Save" : "Directory");
  const std::optional<std::string> directory = OptionalStringField(request, "directory");
  // Fields that do not apply to the kind are not read at all, so a filter of the wrong type raises
  // no error for a directory, nor does "multiple" for a save.
  const std::optional<std::string> filter = open || save ? OptionalStringField(request, "filter") : std::nullopt;
  const bool multiple = open && OptionalBooleanField(request, "multiple").value_or(false);
  auto* files = new QFileDialog(parent);
  // Set before the other properties, because the proxy model and the later settings are meant for
  // Qt's own widget dialog.
  files->setOption(QFileDialog::DontUseNativeDialog);
  files->setProxyModel(new TFileHeaderSpacerModel(files));  // one header spacer for all file dialogs
  files->setWindowTitle(title);
  if (open) {
    files->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  } else if (save) {
    // AnyFile lets the user type a name that does not exist yet.
    files->setFileMode(QFileDialog::AnyFile);
    files->setAcceptMode(QFileDialog::AcceptSave);
  } else {
    files->setFileMode(QFileDialog::Directory);
    files->setOption(QFileDialog::ShowDirsOnly);
  }
  if (directory) files->setDirectory(QText(*directory));
  if (filter) files->setNameFilter(QText(*filter));
  // The shape depends on the kind: open answers an array even for one file, as in ["/tmp/a.txt"],
  // while save and directory answer a plain string. A rejected dialog or an empty selection gives
  // an empty value.
  return {files, [files, open](int result) {
            const QStringList chosen = files->selectedFiles();
            if (result != QDialog::Accepted || chosen.isEmpty()) return TJsonValue();
            if (!open) return JsonText(chosen.first());
            TJsonValue paths = TJsonValue::EmptyArray();
            for (const QString& path : chosen) paths.Push(JsonText(path));
            return paths;
          }};
}

// "color": "#rrggbb", the colour the dialog starts with.
std::optional<QColor> ColorField(const TJsonValue& request) {
  const std::optional<std::string> color = OptionalStringField(request, "color");
  if (!color) return std::nullopt;
  // The size test comes first, so the index and begin() + 1 are valid even for an empty string.
  // "#1a2b3c" passes; "#abc" and "red" are refused, although QColor itself would accept them. The
  // cast is needed because isxdigit is undefined for negative values.
  const bool valid = color->size() == 7 && (*color)[0] == '#' &&
                     std::all_of(color->begin() + 1, color->end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!valid)
    throw EJsonRequestError(json_code::kWrongType, "Field color must be a colour \"#rrggbb\", not '" + *color + "'");
  return QColor(QText(*color));
}

TMadeDialog ColorDialog(const TJsonValue& request, QWidget* parent) {
  const QString title = TitleField(request, "Color");
  const std::optional<QColor> initial = ColorField(request);
  auto* colors = new QColorDialog(parent);
  colors->setOption(QColorDialog::DontUseNativeDialog);
  colors->setWindowTitle(title);
  // Without the field, the dialog keeps Qt's own starting colour.
  if (initial) colors->setCurrentColor(*initial);
  // HexRgb drops any alpha and gives "#rrggbb", the form ColorField accepts, so an answer can be
  // sent back as the next starting colour.
  return {colors, [colors](int result) {
            return result == QDialog::Accepted ? JsonText(colors->selectedColor().name(QColor::HexRgb)) : TJsonValue();
          }};
}

}  // namespace

const std::vector<std::string>& DialogKinds() {
  // One static vector serves all calls, so begin() and end() taken from separate calls belong
  // together, as the search in TJsonDialogs::Open requires.
  static const std::vector<std::string> kinds = {"message", "question", "input", "open", "save", "directory", "color"};
  return kinds;
}

// Checks the request's fields for its kind, then makes the dialog.
TMadeDialog MakeDialog(const std::string& kind, const TJsonValue& request, QWidget* parent) {
  // Kinds not matched by these tests fall through to the file dialog, so the caller must have
  // checked the kind against DialogKinds beforehand.
  if (kind == "message" || kind == "question") return MessageBox(request, parent, kind == "question");
  if (kind == "input") return InputDialog(request, parent);
  if (kind == "color") return ColorDialog(request, parent);
  return FileDialog(kind, request, parent);
}
