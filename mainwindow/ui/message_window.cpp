/*
 * Builds three dialogs that exchange data with their callers through the widgets themselves.
 * Tmsjfrm is filled by Prepare, shown by the caller and read back by Message; pressing Send only
 * closes it as accepted, and the sending is left to the caller. TFormcbl accepts from its button
 * only when the electrode count passes a check. Thlpfrm holds read-only text for its owner to set.
 */
#include "mainwindow/ui/message_window.h"

#include "platform/messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

QString ToQ(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

Tmsjfrm::Tmsjfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tmsjfrm");
  setWindowTitle("Send message ");
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  // Made without a parent; adding the edits to the layout hands them to the dialog, which deletes
  // them.
  Edit1 = new QLineEdit;
  Edit2 = new QLineEdit;
  Edit3 = new QLineEdit("@");
  fields->addRow("NAME", Edit1);
  fields->addRow("COMPANY", Edit2);
  fields->addRow("EMAIL", Edit3);
  layout->addLayout(fields);
  layout->addWidget(new QLabel("Messages not in English will be ignored"));
  Memo1 = new QPlainTextEdit;
  layout->addWidget(Memo1);
  Destination = new QLabel;
  // Keeps Qt from reading anything in the shown host as rich text.
  Destination->setTextFormat(Qt::PlainText);
  Destination->setWordWrap(true);
  layout->addWidget(Destination);
  auto* send = new QPushButton("Send");
  send->setDefault(true);
  connect(send, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(send);
}

void Tmsjfrm::Prepare(const DeveloperMessage& message, const std::string& endpointAddress) {
  Edit1->setText(ToQ(message.name));
  Edit2->setText(ToQ(message.company));
  Edit3->setText(ToQ(message.email));
  // The message text is not restored: `message.text` is ignored and the memo starts empty after
  // each Prepare.
  Memo1->clear();
  // Only the host is named: the path may be the server's business.
  const QString host = QUrl(ToQ(endpointAddress)).host();
  Destination->setText(
      "Send sends to " + host +
      ": the program's name, the name, company and e-mail above and the lines of the message.");
}

DeveloperMessage Tmsjfrm::Message() const {
  // Reads the widgets as they stand, so it works after the window has closed and returns the edits
  // of a cancelled window too.
  DeveloperMessage m;
  m.name = Edit1->text().toStdString();
  m.company = Edit2->text().toStdString();
  m.email = Edit3->text().toStdString();
  m.text = Memo1->toPlainText().toStdString();
  return m;
}

Thlpfrm::Thlpfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Thlpfrm");
  setWindowTitle("Help info");
  auto* layout = new QVBoxLayout(this);
  RichEdit1 = new QPlainTextEdit;
  RichEdit1->setReadOnly(true);
  layout->addWidget(RichEdit1);
}

TFormcbl::TFormcbl(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormcbl");
  setWindowTitle("Add cable");
  auto* layout = new QFormLayout(this);
  Edit1 = new QLineEdit("5");
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(16, 256);
  SpinEdit1->setValue(24);
  layout->addRow("Spacing", Edit1);
  layout->addRow("Numb of electrodes", SpinEdit1);
  auto* create = new QPushButton("Create");
  connect(create, &QPushButton::clicked, this, [this] {
    // The count as typed: a number outside the range stays in the field while the box
    // keeps the one shown before, which closing would hand over without a word.
    const QString typed = SpinEdit1->cleanText().trimmed();
    bool isNumber = false;
    const int count = typed.toInt(&isNumber);
    // With 5 as the text, the parse succeeds but 5 is below 16, so the message names the range 16
    // to 256 and the dialog stays open. Empty text fails at isNumber.
    if (!isNumber || count < SpinEdit1->minimum() || count > SpinEdit1->maximum()) {
      platform::ShowMessage("The number of electrodes \"" + typed.toStdString() +
                            "\" is not a whole number from " +
                            std::to_string(SpinEdit1->minimum()) + " to " +
                            std::to_string(SpinEdit1->maximum()) + ".");
      return;
    }
    // Puts the checked count into the box before closing, so that its value is the number that was
    // typed.
    SpinEdit1->setValue(count);
    accept();
  });
  layout->addRow(create);
}

}  // namespace qv
