#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;

// "Select line": the choice of one survey line of a file that holds several. The
// reader fills the list, the window is shown modally, and the entry left selected when
// the user closes it is the choice. It has no buttons: closing it chooses.
namespace qv {

class Tlnsel : public QDialog {
  Q_OBJECT

 public:
  explicit Tlnsel(QWidget* parent = nullptr);

  // Empties the list, fills it with the entries and selects the first.
  void Fill(const std::vector<std::string>& entries);
  int SelectedIndex() const;
  // Places the window at the centre of `owner`.
  void PlaceAtCentreOf(const QWidget& owner);

  QComboBox* ComboBox1 = nullptr;  // a list that cannot be edited
};

}  // namespace qv
