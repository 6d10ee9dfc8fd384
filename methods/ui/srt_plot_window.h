#pragma once

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sections/ui/multigraph.h"
#include "sections/ui/pseudo_section.h"
#include "state/other_methods.h"

// "SRT plot": the seismic first arrivals of the profile, observed (black) and calculated
// (red) times per shot above the velocity section, the relative misfit in the caption.
// Its menu sets the velocity start model of the joint inversion (a two-value gradient or
// the automatic 1D estimate) and the clipping of the section by the ray coverage.
namespace qv {

// What the window needs of the main window; every call is answered there.
class SeismicWindowHost {
 public:
  virtual ~SeismicWindowHost() = default;
  virtual adatasurv* Survey() = 0;
  virtual bool HasSRT() const = 0;
  virtual bool LayeredMode() const = 0;
  virtual bool BoreholeSurvey() const = 0;
  // The layered model's traveltimes (rebuilt, without derivatives) into the survey's
  // calculated times.
  virtual void CalcLayeredTraveltimes() = 0;
  // The two start velocities of the joint run's velocity gradient, top and bottom.
  virtual double StartVelocityTop() const = 0;
  virtual double StartVelocityBottom() const = 0;
  virtual void SetStartVelocities(double top, double bottom) = 0;
  // "Gradient auto" ticked or cleared.
  virtual void GradientAutoChanged(bool on) = 0;
  // The points of the ray-coverage line.
  virtual int RayCuttingPointCount() const = 0;
  // Draws the velocity model (kind 0) or its change (kind 1) into the section; false
  // when there is none of that kind to draw (the section is left as it was).
  virtual bool Drawsect(int kind, TPseudoSection2d& section) = 0;
  // The section's clipping after drawing: the ray coverage or the ordinary cutting.
  virtual void SetRayClipping(TPseudoSection2d& section, bool byRays) = 0;
  // Writes the ray cut (rayCutting) or the ordinary cutting polygon as a blanking file.
  virtual void SaveCuttingBln(const std::string& fileName, bool rayCutting) = 0;
  // Status-bar panel 1 of the main window.
  virtual void ShowStatus(const std::string& text) = 0;
};

class Tseisfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tseisfrm(SeismicWindowHost& host, QWidget* parent = nullptr);
  ~Tseisfrm() override;

  QToolButton* SpeedButton1 = nullptr;
  QSplitter* abcBiSplit1 = nullptr;
  platform::Chart* Chart1 = nullptr;
  TPseudoSection2d* PseudoSection2d1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Velocity1 = nullptr;
  QAction* dVelocity1 = nullptr;
  QAction* Startvelgradient1 = nullptr;
  QAction* Gradientauto1 = nullptr;
  QAction* Cutbyrays1 = nullptr;
  QAction* Savecuttingtobln1 = nullptr;

  multigraph ObsCurves;
  multigraph CalcCurves;
  int CutByRaysOn = 0;
  bool CurvesIsolated = false;
  int LegendScrollPosition = 0;

  // The gradient box and the save dialog; tests answer them.
  std::function<std::optional<std::string>(const std::string& defaultText)> AskGradient;
  std::function<std::optional<std::string>()> AskBlnFile;

  void DrawSRTData();
  // The velocity model (kind 0) or its change (kind 1) into the section, clipped by the
  // ray coverage while "Cut by rays" is ticked. False when there is none of that kind.
  bool DrawSection(int kind);
  void FormShow();
  void Chart1DblClick();
  // A click on curve `series`: the other shots are hidden until the mouse is released.
  void IsolateCurve(const platform::ChartSeries& series);
  void Chart1MouseUp();
  // The wheel over the legend moves the block of shown shots by one.
  void LegendWheel(bool up);
  void StartvelgradientClick();
  void CutbyraysClick();
  void SavecuttingtoblnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SeismicWindowHost& host_;
  int drawnShots_ = -1;
  // The kind the section shows (-1: none yet).
  int shownKind_ = -1;
  std::vector<bool> remembered_;
  void AlignChartWithSection();
  void SetShotActive(int shot, bool active);
};

}  // namespace qv
