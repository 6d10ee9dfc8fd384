#pragma once

#include <QDialog>

#include "mainwindow/developer_message.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// The small windows of the web features: "Send message " (the message to the
// developers), "Help info" (a text shown as it is) and "Add cable" (a cable of a survey
// design).
namespace qv {

class Tmsjfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tmsjfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;  // name
  QLineEdit* Edit2 = nullptr;  // company
  QLineEdit* Edit3 = nullptr;  // e-mail
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* Destination = nullptr;

  // Fills the edits from `message` (the memo is emptied) and says where what goes.
  void Prepare(const DeveloperMessage& message, const std::string& endpointAddress);
  DeveloperMessage Message() const;
};

class Thlpfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Thlpfrm(QWidget* parent = nullptr);
  QPlainTextEdit* RichEdit1 = nullptr;
};

class TFormcbl : public QDialog {
  Q_OBJECT

 public:
  explicit TFormcbl(QWidget* parent = nullptr);
  QLineEdit* Edit1 = nullptr;     // spacing
  QSpinBox* SpinEdit1 = nullptr;  // number of electrodes
};

}  // namespace qv
