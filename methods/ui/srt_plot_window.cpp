/*
 * Plots first-arrival times per shot above a velocity section and offers a menu for start
 * velocities and ray clipping. Survey data, calculations and section drawing come from the
 * SeismicWindowHost, which has to outlive the window. ObsCurves and CalcCurves run in parallel:
 * index i is the same shot in both, and hiding, isolating and scrolling rely on that. CutByRaysOn
 * records the clipping in force and shownKind_ the last section drawn successfully; the menu
 * actions consult them to decide what to clip, redraw or save.
 */
#include "methods/ui/srt_plot_window.h"

#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {
namespace {

// Marks an absent value both in the survey's times and in the result of StrToValue.
constexpr double kNoValue = 123456789.0;
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kRed = 255;

// Keeps the marker, NaN and infinities out of the curves and out of the misfit sum.
bool Present(double v) {
  return v != kNoValue && std::isfinite(v);
}

// A double click on the chart and the wheel over its legend go to the window; the
// chart keeps the wheel elsewhere.
class ChartEvents : public QObject {
 public:
  explicit ChartEvents(Tseisfrm& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      window_.Chart1DblClick();
      return true;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Outside the legend the event is passed on, so the chart's own wheel handling still works
    // there.
    if (!window_.Chart1->LegendRect().contains(wheel->position())) return false;
    window_.LegendWheel(wheel->angleDelta().y() > 0);
    return true;
  }

 private:
  Tseisfrm& window_;
};

}  // namespace

Tseisfrm::Tseisfrm(SeismicWindowHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setWindowTitle("SRT plot");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("...");
  layout->addWidget(SpeedButton1);
  abcBiSplit1 = new QSplitter(Qt::Vertical, this);
  layout->addWidget(abcBiSplit1, 1);
  Chart1 = new platform::Chart(abcBiSplit1);
  PseudoSection2d1 = new TPseudoSection2d(abcBiSplit1);
  abcBiSplit1->addWidget(Chart1);
  abcBiSplit1->addWidget(PseudoSection2d1);
  abcBiSplit1->setStretchFactor(0, 1);
  abcBiSplit1->setStretchFactor(1, 1);

  Chart1->Title.text = "Seismic refraction data";
  Chart1->BottomAxis().Title.text = "x,m";
  Chart1->LeftAxis().Title.text = "t,ms";
  Chart1->Legend.checkBoxes = true;
  Chart1->installEventFilter(new ChartEvents(*this));

  PopupMenu1 = new QMenu(this);
  Velocity1 = PopupMenu1->addAction("Velocity");
  dVelocity1 = PopupMenu1->addAction("dVelocity");
  PopupMenu1->addSeparator();
  Startvelgradient1 = PopupMenu1->addAction("Start vel gradient");
  Gradientauto1 = PopupMenu1->addAction("Gradient auto");
  Gradientauto1->setCheckable(true);
  // Ticked before the toggled signal is connected, so the host is not told about this initial
  // state.
  Gradientauto1->setChecked(true);
  Cutbyrays1 = PopupMenu1->addAction("Cut by rays");
  Cutbyrays1->setCheckable(true);
  Savecuttingtobln1 = PopupMenu1->addAction("Save cutting to bln");
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { PopupMenu1->popup(QCursor::pos()); });
  connect(Velocity1, &QAction::triggered, this, [this] { DrawSection(0); });
  connect(dVelocity1, &QAction::triggered, this, [this] {
    if (!DrawSection(1))
      platform::ShowMessage(
          "dVelocity: there is no velocity change to show. A joint inversion with the seismic "
          "data and \"Background V off\" (Options > Inversion > Cross-gradient) keeps one.");
  });
  connect(Startvelgradient1, &QAction::triggered, this, [this] { StartvelgradientClick(); });
  // triggered fires for user clicks but not for setChecked, so FormShow and CutbyraysClick can
  // untick the action without starting this handler again. Gradient auto uses toggled instead,
  // which also reports changes made by code.
  connect(Cutbyrays1, &QAction::triggered, this, [this] { CutbyraysClick(); });
  connect(Gradientauto1, &QAction::toggled, this,
          [this](bool on) { host_.GradientAutoChanged(on); });
  connect(Savecuttingtobln1, &QAction::triggered, this, [this] { SavecuttingtoblnClick(); });

  AskGradient = [](const std::string& defaultText) {
    return platform::InputBox("Set gradient", "", defaultText);
  };
  AskBlnFile = [this]() -> std::optional<std::string> {
    const QString name = QFileDialog::getSaveFileName(this, {}, {}, "Blank files (*.bln)");
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  };

  ObsCurves.Chart = Chart1;
  CalcCurves.Chart = Chart1;
  // SetDefaults comes first so that it cannot replace the colour settings made after it.
  for (multigraph* curves : {&ObsCurves, &CalcCurves}) {
    curves->SetDefaults();
    curves->ColorMode = kConstantColor;
  }
  ObsCurves.ConstantColor = kBlack;
  CalcCurves.ConstantColor = kRed;

  // Shift with the right button opens the setup of whichever set owns the curve. Any other click
  // isolates the shot, and Chart1MouseUp brings the rest back on release.
  Chart1->OnClickSeries = [this](platform::ChartSeries& series, int, QMouseEvent& event) {
    if (event.button() == Qt::RightButton && (event.modifiers() & Qt::ShiftModifier)) {
      (ObsCurves.IndexOf(&series) >= 0 ? ObsCurves : CalcCurves).ShowSetup();
      return;
    }
    IsolateCurve(series);
  };
  Chart1->OnMouseUp = [this](QMouseEvent&) { Chart1MouseUp(); };
  Chart1->OnMouseMove = [this](QMouseEvent& event) {
    Chart1->setFocus();
    const double x = Chart1->BottomAxis().PixelToValue(event.position().x());
    const double t = Chart1->LeftAxis().PixelToValue(event.position().y());
    host_.ShowStatus(
        (Chart1->BottomAxis().LabelText(x) + " " + Chart1->LeftAxis().LabelText(t)).toStdString());
  };
}

Tseisfrm::~Tseisfrm() = default;

void Tseisfrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

// Each show starts without ray clipping: the tick, the host's clipping and CutByRaysOn are reset
// together because later code reads them separately. A borehole survey disables the action
// altogether.
void Tseisfrm::FormShow() {
  Cutbyrays1->setEnabled(!host_.BoreholeSurvey());
  Cutbyrays1->setChecked(false);
  host_.SetRayClipping(*PseudoSection2d1, false);
  CutByRaysOn = 0;
}

// Equal left and right margins give the two plots the same horizontal extent inside the splitter.
void Tseisfrm::AlignChartWithSection() {
  Chart1->MarginLeft = PseudoSection2d1->MarginLeft;
  Chart1->MarginRight = PseudoSection2d1->MarginRight;
}

void Tseisfrm::DrawSRTData() {
  adatasurv* survey = host_.Survey();
  if (!host_.HasSRT() || !survey) return;
  AlignChartWithSection();
  const int shots = survey->Length();
  // drawnShots_ starts at -1, so the first drawing always counts as changed. With an unchanged
  // number of shots the block below is skipped, and the curves the user has hidden stay hidden.
  const bool changed = shots != drawnShots_;
  for (multigraph* curves : {&ObsCurves, &CalcCurves}) {
    curves->CurveCount = shots;
    curves->BuildColors();
    curves->SetCurveCount();
    // The picks carry no error bounds.
    for (auto& curve : curves->Series)
      if (curve) curve->ErrorGates = false;
  }
  if (changed) {
    drawnShots_ = shots;
    for (int i = 0; i < shots; ++i) {
      platform::LineSeries& obs = *ObsCurves.Series[i];
      platform::LineSeries& calc = *CalcCurves.Series[i];
      obs.Active = calc.Active = true;
      obs.ShowInLegend = true;
      calc.ShowInLegend = false;
      calc.Pointer.visible = false;
      obs.XOrder = platform::ValueOrder::None;
    }
  }
  // The curve plotters number their curves on every rebuild: the shots' names again.
  for (int i = 0; i < shots; ++i)
    ObsCurves.Series[i]->Title = CalcCurves.Series[i]->Title = QString("s%1").arg(i + 1);
  ObsCurves.ClearSeries();
  CalcCurves.ClearSeries();
  double misfit = 0.0;
  int count = 0;
  for (int i = 0; i < shots; ++i) {
    const aasource& shot = (*survey)[i];
    // Stops at the shorter of the two arrays, so a receiver without an observed entry is not read.
    for (int k = 0; k < shot.RecX.Length() && k < shot.Observed.Length(); ++k) {
      const double obs = shot.Observed[k];
      if (!Present(obs)) continue;
      // A time is plotted midway between source and receiver: a shot at 10 and a receiver at 30
      // give x = 20.
      const double x = (shot.RecX[k] + shot.X) / 2;
      ObsCurves.Series[i]->AddXY(x, obs);
      // A calculated time is drawn only where a pick exists, so both curves of a shot share their
      // positions.
      if (k < shot.Calculated.Length() && Present(shot.Calculated[k])) {
        const double calc = shot.Calculated[k];
        CalcCurves.Series[i]->AddXY(x, calc);
        // The difference is taken relative to the larger time: 20 observed and 25 calculated give
        // 5 / 25, or 20 %. The small constant prevents a division by zero when both are 0.
        misfit += std::abs(obs - calc) / (std::max(std::abs(obs), calc) + 1e-7);
        ++count;
      }
    }
  }
  // Without a single compared pair there is no mean to form, and the caption keeps its text.
  if (count != 0)
    setWindowTitle(
        QString::fromStdString("SRT plot " + FormatValue(misfit / count * 100, 0, true) + " %"));
  Chart1->Invalidate();
}

bool Tseisfrm::DrawSection(int kind) {
  // On failure shownKind_ stays as it was, since the section still shows the earlier drawing.
  if (!host_.Drawsect(kind, *PseudoSection2d1)) return false;
  shownKind_ = kind;
  // Drawing binds the ordinary clipping again.
  if (CutByRaysOn == 1) host_.SetRayClipping(*PseudoSection2d1, true);
  return true;
}

// The calculation writes into the survey's calculated times, so it must precede DrawSRTData, which
// reads them. Outside layered mode a double click has no effect.
void Tseisfrm::Chart1DblClick() {
  if (!host_.LayeredMode()) return;
  host_.CalcLayeredTraveltimes();
  DrawSRTData();
}

// The observed curve of the shot must exist; the calculated one may be missing.
void Tseisfrm::SetShotActive(int shot, bool active) {
  ObsCurves.Series[shot]->Active = active;
  if (shot < static_cast<int>(CalcCurves.Series.size()) && CalcCurves.Series[shot])
    CalcCurves.Series[shot]->Active = active;
}

// Either curve of a shot may be clicked, and both stay visible. A series that belongs to neither
// set is ignored.
void Tseisfrm::IsolateCurve(const platform::ChartSeries& series) {
  int shot = ObsCurves.IndexOf(&series);
  if (shot < 0) shot = CalcCurves.IndexOf(&series);
  if (shot < 0) return;
  const int n = static_cast<int>(ObsCurves.Series.size());
  // The first n flags are for observed curves and the next n for calculated ones, stored
  // separately because the two may differ. With 3 shots, the calculated curve of shot index 1 is
  // at 4.
  remembered_.assign(2 * n, false);
  for (int i = 0; i < n; ++i) {
    remembered_[i] = ObsCurves.Series[i] && ObsCurves.Series[i]->Active;
    remembered_[n + i] = CalcCurves.Series[i] && CalcCurves.Series[i]->Active;
  }
  for (int i = 0; i < n; ++i)
    if (ObsCurves.Series[i]) SetShotActive(i, i == shot);
  LegendScrollPosition = shot;
  CurvesIsolated = true;
  Chart1->Invalidate();
}

void Tseisfrm::Chart1MouseUp() {
  // Without an isolation in progress remembered_ is empty or out of date, and restoring it would
  // undo the visibility chosen since.
  if (!CurvesIsolated) return;
  const int n = static_cast<int>(ObsCurves.Series.size());
  for (int i = 0; i < n && 2 * i < static_cast<int>(remembered_.size()) + n; ++i) {
    if (ObsCurves.Series[i]) ObsCurves.Series[i]->Active = remembered_[i];
    if (CalcCurves.Series[i]) CalcCurves.Series[i]->Active = remembered_[n + i];
  }
  CurvesIsolated = false;
  Chart1->Invalidate();
}

void Tseisfrm::LegendWheel(bool up) {
  const int n = static_cast<int>(ObsCurves.Series.size());
  auto active = [&](int i) { return ObsCurves.Series[i] && ObsCurves.Series[i]->Active; };
  int shown = 0;
  for (int i = 0; i < n; ++i) shown += active(i) ? 1 : 0;
  if (up) {
    int first = 0;
    while (first < n && !active(first)) ++first;
    if (first >= n || first == 0) return;
    // Copies each state one place down in ascending order, so each is read before it is
    // overwritten. With 5 shots and 1 and 2 shown, 0 and 1 are shown afterwards; gaps in the block
    // move along. A block that already touches shot 0 does not move.
    for (int i = first; i < n; ++i) SetShotActive(i - 1, active(i));
    SetShotActive(n - 1, false);
    LegendScrollPosition = std::max(0, LegendScrollPosition - 1);
  } else {
    int last = n - 1;
    while (last >= 0 && !active(last)) --last;
    if (last < 0 || last == n - 1) return;
    // The mirror case has to run downwards for the same reason: 1 and 2 shown become 2 and 3. It
    // stops once the last shot is shown.
    for (int i = last; i >= 0; --i) SetShotActive(i + 1, active(i));
    SetShotActive(0, false);
    LegendScrollPosition = std::min(LegendScrollPosition + shown - 1, LegendScrollPosition + 1);
  }
  Chart1->Invalidate();
}

void Tseisfrm::StartvelgradientClick() {
  const std::string current = FormatValue(host_.StartVelocityTop(), 0, true) + " " +
                              FormatValue(host_.StartVelocityBottom(), 0, true);
  const auto answer = AskGradient(current);
  if (!answer) return;
  std::istringstream words(*answer);
  std::vector<double> numbers;
  // Words are split at white space only, so "500 2000" gives two numbers while "500,2000" is a
  // single word and is dropped.
  for (std::string word; words >> word;) numbers.push_back(StrToValue(word));
  if (numbers.size() != 2) return;
  const double top = numbers[0], bottom = numbers[1];
  // The bottom velocity must exceed the top one. The comparison is negated so that NaN is refused
  // as well; any refused answer leaves the old velocities without a message.
  if (top == kNoValue || bottom == kNoValue || !(bottom > top)) return;
  host_.SetStartVelocities(top, bottom);
  // The typed velocities are already stored at this point; the tick only changes the message and
  // skips the redraw.
  if (Gradientauto1->isChecked()) {
    platform::ShowMessage(
        "While \"Gradient auto\" is ticked the joint inversion starts from the velocities "
        "estimated from the picks; untick it to start from the typed gradient.");
    return;
  }
  // Before a joint run the section shows the velocities the run starts from.
  if (shownKind_ == 0) DrawSection(0);
}

void Tseisfrm::CutbyraysClick() {
  // Fewer than three points cannot enclose an area. After unticking, the code runs on, so the host
  // is explicitly set back to ordinary clipping.
  if (Cutbyrays1->isChecked() && host_.RayCuttingPointCount() < 3) {
    Cutbyrays1->setChecked(false);
    platform::ShowMessage(
        "Cut by rays: the ray coverage is not known yet. A joint inversion with the seismic "
        "data (Options > Inversion > Cross-gradient > Seismic data) traces the rays.");
  }
  const bool byRays = Cutbyrays1->isChecked();
  host_.SetRayClipping(*PseudoSection2d1, byRays);
  CutByRaysOn = byRays ? 1 : 0;
  PseudoSection2d1->Invalidate();
}

void Tseisfrm::SavecuttingtoblnClick() {
  const auto name = AskBlnFile();
  if (!name) return;
  std::string file = *name;
  const auto dot = file.find_last_of('.');
  const auto slash = file.find_last_of("/\\");
  // An extension is cut only if its dot comes after the last slash: "cut.txt" becomes "cut.bln",
  // while "runs.v1/cut" keeps its folder name and becomes "runs.v1/cut.bln".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.erase(dot);
  // CutByRaysOn selects the outline, so the file matches the clipping now in force.
  host_.SaveCuttingBln(file + ".bln", CutByRaysOn == 1);
}

}  // namespace qv
