/*
 * Puts the program's messages, questions, text inputs and query forms on screen as modal Qt
 * dialogs. Each call blocks until the user closes its dialog and then turns the outcome into a
 * plain result: an answer, an optional text or a bool. Texts are taken as UTF-8 on the way in and
 * given back as UTF-8, and the window active at the time of the call becomes the parent. No state
 * is kept between calls.
 */
#include "mainwindow/ui/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <vector>

namespace qv {

namespace {

QString ToQ(std::string_view text) {
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* DialogParent() {
  // Looked up anew for each dialog, so a box opened from another dialog belongs to that one; it is
  // null when no window of the program is active.
  return QApplication::activeWindow();
}

}  // namespace

void QtMessages::Show(std::string_view text, platform::MessageKind kind) {
  // Any kind other than Error and Warning gets the information icon.
  const QMessageBox::Icon icon = kind == platform::MessageKind::Error ? QMessageBox::Critical
                                 : kind == platform::MessageKind::Warning
                                     ? QMessageBox::Warning
                                     : QMessageBox::Information;
  QMessageBox box(icon, QApplication::applicationDisplayName(), ToQ(text), QMessageBox::Ok,
                  DialogParent());
  // Messages are text: a file name or a text from a server is never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

platform::Answer QtMessages::Ask(std::string_view text, bool withCancel,
                                 platform::Answer defaultAnswer) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  const QMessageBox::StandardButton preset =
      defaultAnswer == platform::Answer::Yes  ? QMessageBox::Yes
      : defaultAnswer == platform::Answer::No ? QMessageBox::No
                                              : QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), ToQ(text), buttons,
                  DialogParent());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(preset);
  const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
  if (answer == QMessageBox::Yes) return platform::Answer::Yes;
  if (answer == QMessageBox::No) return platform::Answer::No;
  // Escape or closing the box ends here as Cancel when that button was offered; with only Yes and
  // No, everything but Yes counts as No.
  return withCancel ? platform::Answer::Cancel : platform::Answer::No;
}

namespace {

// An input box always has a title: its caption, else the program's name.
QString InputBoxTitle(std::string_view caption) {
  return caption.empty() ? QApplication::applicationDisplayName() : ToQ(caption);
}

// A box without a prompt says what it asks by its caption.
QString InputBoxLabel(std::string_view caption, std::string_view prompt) {
  return prompt.empty() ? ToQ(caption) : ToQ(prompt);
}

}  // namespace

std::optional<std::string> QtMessages::Input(std::string_view caption, std::string_view prompt,
                                             std::string_view defaultText) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(DialogParent(), InputBoxTitle(caption), InputBoxLabel(caption, prompt),
                            QLineEdit::Normal, ToQ(defaultText), &ok);
  // Cancelling gives nullopt, whereas OK on an emptied field gives an empty string, so callers can
  // tell the two apart.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> QtMessages::SecretInput(std::string_view caption,
                                                   std::string_view prompt,
                                                   std::string_view currentText) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(DialogParent(), InputBoxTitle(caption), InputBoxLabel(caption, prompt),
                            QLineEdit::Password, ToQ(currentText), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

// Builds one edit per field, in the order of dialog.fields, and copies the texts back only after
// OK. On Cancel the caller's dialog keeps its earlier texts.
bool QtQueryPresenter::Present(QueryDialog& dialog) {
  QDialog form(DialogParent());
  form.setObjectName("QueryDialog");
  form.setWindowTitle(ToQ(dialog.caption));
  auto* layout = new QVBoxLayout(&form);
  auto* fields = new QFormLayout;
  layout->addLayout(fields);
  std::vector<QLineEdit*> edits;
  for (const QueryField& field : dialog.fields) {
    auto* edit = new QLineEdit(ToQ(field.text), &form);
    edit->setToolTip(ToQ(field.hint));
    edit->setPlaceholderText(ToQ(field.hint));
    // The validators restrict typing only. An empty text matches both patterns, so a numeric field
    // can come back empty.
    if (field.kind == querykind::Integer) {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    } else if (field.kind == querykind::Real) {
      // The validator matches the whole text against the pattern: "-2,5", "1.5e-3" and a lone "*"
      // pass, "2*" does not. A comma is kept as typed.
      edit->setValidator(new QRegularExpressionValidator(
          QRegularExpression("[-+]?[0-9]*[.,]?[0-9]*([eE][-+]?[0-9]*)?|\\*"), edit));
    }
    fields->addRow(ToQ(field.label), edit);
    edits.push_back(edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  layout->addWidget(buttons);
  if (form.exec() != QDialog::Accepted) return false;
  // Entry i of edits belongs to dialog.fields[i], so the list of fields must not change while the
  // form is open.
  for (size_t i = 0; i < edits.size(); ++i) dialog.fields[i].text = edits[i]->text().toStdString();
  return true;
}

}  // namespace qv
