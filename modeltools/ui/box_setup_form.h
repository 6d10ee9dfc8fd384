#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// "Model setup": the left, right and bottom edge of the polygon model box. The opener
// fills the edits, shows the dialog and reads them back.
namespace qv {

class Tboxsetup111 : public QDialog {
  Q_OBJECT

 public:
  explicit Tboxsetup111(QWidget* parent = nullptr);

  QLineEdit* Edit1;         // left
  QLineEdit* Edit2;         // right
  QLineEdit* Edit3;         // bottom (a positive depth)
  QPushButton* abcPicBtn3;  // "Apply"
};

}  // namespace qv
