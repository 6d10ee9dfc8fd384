#pragma once

#include <QObject>
#include <functional>
#include <string>

// The "Inversion" menu's options, its "Static shifts", "Solver" and "Optimization"
// submenus, "Script" › "Preset", the histograms, the undo/redo button and the language
// items. Every tick shows a field of the state (InversionMenus and the inversion
// settings) and is set from it whenever its menu opens; a handler changes the field.

class QAction;
class QMenu;
class QMouseEvent;
class QToolButton;

namespace qv {

class TMainForm;
class PresetHost;
struct HistogramValues;

class TInversionMenus : public QObject {
  Q_OBJECT

 public:
  explicit TInversionMenus(TMainForm& form);

  // ---- "Inversion"
  QMenu* Inverseprocedure1 = nullptr;
  QMenu* Method1 = nullptr;
  QAction* GaussNewton1 = nullptr;
  QAction* IncompleteGN1 = nullptr;
  QAction* IncompletebiGN1 = nullptr;
  QAction* NLPCG1 = nullptr;
  QAction* internaliter1 = nullptr;  // "Subiter number"
  QAction* Buffered1 = nullptr;
  QMenu* Resolution1 = nullptr;
  QAction* Suppressborderinfluence1 = nullptr;  // "x 1"
  QAction* x51 = nullptr;                       // "x 2"
  QAction* x101 = nullptr;                      // "x 4"
  QAction* x81 = nullptr;                       // "x 8"
  QAction* x161 = nullptr;                      // "full normed"
  QMenu* Norm1 = nullptr;
  QAction* L01 = nullptr;
  QAction* L11 = nullptr;
  QAction* L21 = nullptr;
  QMenu* Smoothness2 = nullptr;
  QAction* m0startmodel1 = nullptr;
  QAction* m0medianmodel1 = nullptr;
  QAction* m0previousmodel1 = nullptr;
  QAction* Robust1 = nullptr;
  QAction* Naturalsmoothness1 = nullptr;
  QAction* Averagewindow1 = nullptr;
  QAction* Wholemodelinv1 = nullptr;
  QMenu* Norms1 = nullptr;
  QAction* Automaticsresscale1 = nullptr;
  QAction* Automaticethascale1 = nullptr;
  QAction* Loadflatnessfilter1 = nullptr;
  QMenu* IPunits1 = nullptr;
  QAction* percents1 = nullptr;
  QAction* mVV1 = nullptr;
  QMenu* Staticshifts1 = nullptr;
  QAction* Notsuppress1 = nullptr;
  QAction* SuppressPshift1 = nullptr;
  QAction* SuppressCstaticshift1 = nullptr;
  QAction* Errorgates1 = nullptr;
  QMenu* Soover1 = nullptr;  // "Solver" (hidden)
  QAction* CG1 = nullptr;
  QAction* Seidel1 = nullptr;
  QMenu* Optimization1 = nullptr;
  QAction* Limbasedinv1 = nullptr;
  QAction* Linesearch1 = nullptr;
  QAction* Fulloptimization1 = nullptr;  // "Full"
  QAction* Factor1 = nullptr;
  QAction* Layeredterm1 = nullptr;
  // ---- "Script" › "Preset", "File" language items, "Extra" histograms
  QMenu* Preset1 = nullptr;
  QAction* stable11 = nullptr;
  QAction* PCsuppress1 = nullptr;
  QAction* N22 = nullptr;  // "Русский" (hidden)
  QAction* English1 = nullptr;
  QAction* Hipsogram1 = nullptr;
  QToolButton* SpeedButton8 = nullptr;  // undo and redo

  // ---- Handlers
  void GaussNewton1Click();
  void IncompleteGN1Click();
  void IncompletebiGN1Click();
  void NLPCG1Click();
  void internaliter1Click();
  void Buffered1Click();
  void SetResolution(int level);
  void Resolution1Click();
  void Norm1Click();
  void SetNorm(int norm);
  void SetReferenceModel(int kind);
  void Smoothness2Click();
  void Robust1Click();
  void Limbasedinv1Click();
  void Wholemodelinv1Click();
  void Norms1Click();
  void Automaticethascale1Click();
  void Automaticsresscale1Click();
  void Loadflatnessfilter1Click();
  void SetIPUnit(double factor);
  void IPunits1Click();
  void Layeredterm1Click();
  void SuppressPshift1Click();
  void SuppressCstaticshift1Click();
  void Notsuppress1Click();
  void Errorgates1Click();
  void Inverseprocedure1Click();
  void stable11Click();
  void PCsuppress1Click();
  void Hipsogram1Click();
  void SpeedButton8MouseDown(Qt::MouseButton button);
  void N22Click();
  void English1Click();
  void File1Click();
  void Seidel1Click();
  void CG1Click();
  void Soover1Click();
  void Optimization1Click();
  void Linesearch1Click();
  void Fulloptimization1Click();
  void Factor1Click();

  // Replaceable for tests: the file dialog of "Load flatness filter" (empty: none
  // chosen), the "Extra layered term " dialog (edits the state), and what the presets
  // press (null: the window's own commands).
  static std::string (*ChooseFlatnessFilterFile)();
  static void (*RunLayeredTermDialog)(TMainForm& form);
  PresetHost* PresetCommands = nullptr;
  // Reads a chosen MOD2D file into the calculation's reference grid for focusing (set by
  // the model files' reader; while none is set the command says so).
  static bool (*LoadFlatnessFilterFile)(TMainForm& form, const std::string& path);
  // The histogram window: shows the values and may change the colour-scale limits
  // (while none is set, the window's placeholder is shown).
  static void (*ShowHistograms)(TMainForm& form, const HistogramValues& values, double& lower,
                                double& upper);

  // Every tick from the state.
  void SyncTicks();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window is in mesh mode: neither the polygon model nor the layered model is shown.
  bool MeshMode() const;
  // Mesh mode, and no calculation runs.
  bool PresetMayStart() const;
  TMainForm& form_;
};

}  // namespace qv
