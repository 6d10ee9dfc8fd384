#pragma once

#include <QWidget>
#include <functional>

#include "engine/mt_forward.h"

class QSplitter;
class QToolBar;
class QToolButton;

// "MT data": the magnetotelluric stations of the profile as two pseudo-sections over
// position and logarithmic period, observed above and calculated below, for the apparent
// resistivity, the phase or the tipper of the TM, TE or combined ("D") impedance. The
// caption carries the mean relative misfit. The window only reads the first MT engine;
// the main window installs what it needs of its own (layered mode, the model section's
// range, the forward calculation).
namespace qv {

class TPseudoSection2d;

class Tmtfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tmtfrm(QWidget* parent = nullptr);

  // The first MT engine: its stations and angular frequencies (not owned).
  const MTForwardInvers2d* Engine = nullptr;
  // The main window's "Layered mode" button is down: TM is shown whatever the buttons.
  std::function<bool()> LayeredMode;
  // The main model section's horizontal range; false when there is none.
  std::function<bool(double& xmin, double& xmax)> ModelRange;
  // "Forward problem": the layered MT responses in layered mode, else MTForward.
  std::function<void()> Forward;
  // A mouse button released on either section: the main window sizes the window to its
  // model section's metres per pixel.
  std::function<void()> SameScaleX;

  int MTMode = 0;  // 0 TM, 1 TE, 2 D

  QToolBar* ToolBar1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "r"
  QToolButton* SpeedButton2 = nullptr;  // "f"
  QToolButton* SpeedButton7 = nullptr;  // "T"
  QToolButton* SpeedButton3 = nullptr;  // "Tm"
  QToolButton* SpeedButton5 = nullptr;  // "Te"
  QToolButton* SpeedButton4 = nullptr;  // "D"
  QToolButton* SpeedButton6 = nullptr;  // "Forward problem"
  QSplitter* abcBiSplit1 = nullptr;
  TPseudoSection2d* PseudoSection2d1 = nullptr;  // observed
  TPseudoSection2d* PseudoSection2d2 = nullptr;  // calculated

  // 2 when "T" is down, 1 when "f" is down, else 0.
  int GetMTDisplayMode() const;
  // type: 0 apparent resistivity, 1 phase, 2 tipper.
  void DrawMTSection(TPseudoSection2d& section, bool observed, int type);

  void SpeedButton1Click();  // "r"
  void SpeedButton2Click();  // "f"
  void SpeedButton7Click();  // "T"
  void SpeedButton3Click();  // "Tm"
  void SpeedButton5Click();  // "Te"
  void SpeedButton4Click();  // "D"
  void SpeedButton6Click();  // "Forward problem"
  // The polarisation buttons as MTMode says.
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ChooseType(QToolButton* down);
  void ChooseMode(int mode);
};

// A tool button of the window is down: checked, and flat.
bool IsDown(const QToolButton* button);

}  // namespace qv
