#pragma once

#include <QDialog>

class QComboBox;

namespace qv {

class TTDform;
class TTModelSection2d;

// "Cole-Cole editor": the four Cole-Cole grids of the full-waveform window drawn one at a
// time on a model section with its editing tools. The grid being edited goes back to the
// window when another parameter is chosen and when the editor closes.
class Tcceditor : public QDialog {
  Q_OBJECT

 public:
  explicit Tcceditor(TTDform* owner);

  QComboBox* ComboBox1;  // "resistivity", "polarizability", "time constant", "C - exponent"
  TTModelSection2d* TModelSection2d1;
  // The parameter shown, 0..3; -1 before the first showing of an opening.
  int CCParam = -1;

  // The section takes the main model section's mesh; the parameter CCParam is shown.
  void PrepareCCEditor();
  void ShowCCParam(int p);
  void StoreCCParam(int p);
  void ComboBox1Change();
  // What closing does: the grid shown goes back to the window.
  void StoreShown();
  void ShowCCInfo();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  TTDform& owner_;
  bool stored_ = false;
};

}  // namespace qv
