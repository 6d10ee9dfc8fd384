#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "sections/ui/pseudo_section.h"

// "Contour-section setup": the display settings of one pseudosection (plot margins,
// number of levels, isolines and their labels, the user's limits, locked level colours)
// with the level editor behind "Settings" and the colour-bar font behind "Font".
// "Apply" stores the controls in the section and redraws it; the dialog stays open.
namespace qv {

class Tcontsetfrm;

class TPseudosetupForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPseudosetupForm(QWidget* parent = nullptr);
  ~TPseudosetupForm() override;

  QPointer<TPseudoSection2d> EditedSection;

  QSpinBox* PSLeftval;
  QSpinBox* PStopval;
  QSpinBox* PSRightval;
  QSpinBox* PSBottomval;
  QSpinBox* PSLevNum;
  QCheckBox* PSLinesVisible;  // "  Isolines"
  QCheckBox* CheckBox2;       // "  Labels"
  QCheckBox* CheckBox1;       // "Fixed"
  QPushButton* BitBtn1;       // "Settings"
  QCheckBox* PSuseExternal;
  QLineEdit* PSExtMin;
  QLineEdit* PSExtMax;
  QPushButton* abcPicBtn3;  // "Apply"
  QPushButton* abcPicBtn4;  // "Cancel"
  QPushButton* Button1;     // "Font"

  void LoadFromSection(TPseudoSection2d& section);
  void StoreToSection();

  void abcPicBtn3Click();  // Apply
  void abcPicBtn4Click();  // Cancel
  void Button1Click();     // Font
  void BitBtn1Click();     // Settings: the level editor
  void PSuseExternalClick();
  void PSLinesVisibleClick();

  // The level editor "Settings" opens: the program's one, or one of this dialog's own
  // where the program made none.
  Tcontsetfrm& LevelEditor();

 protected:
  // Shows the level editor modally (replaced in tests).
  virtual void RunLevelEditor(Tcontsetfrm& editor);

 private:
  // The level count the spin stands for: the section's own while the spin shows it (as
  // far as its range of 2 .. 100 can), else the spin's value. Levels taken from a file
  // may be fewer or more than the spin can show; they keep their count.
  int ChosenLevelCount() const;

  std::unique_ptr<Tcontsetfrm> ownEditor_;
};

}  // namespace qv
