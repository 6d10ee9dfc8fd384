/*
 * Shows the readings on a logarithmic chart and turns a dragged threshold line into new weights.
 * Showing the window prepares the points and draws them; after that, button clicks and line drags
 * drive the redraws. Thresholds holds one value per plot mode, while the line's Value is the live
 * copy for the current mode, so handlers store the line before DrawWeights loads it again.
 * WeightPoints must be filled before the window is shown.
 */
#include "presentation/ui/weights_form.h"

#include <QButtonGroup>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {

QToolButton* Button(QToolBar* bar, const char* name, const QString& text, bool checkable) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(text);
  button->setCheckable(checkable);
  bar->addWidget(button);
  return button;
}

}  // namespace

Tweifrm::Tweifrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tweifrm");
  setWindowTitle("Set weights");
  auto* bar = new QToolBar(this);
  ModeButtons[0] = Button(bar, "ModeVoltage", "V", true);
  ModeButtons[1] = Button(bar, "ModeInverseK", "1/G", true);
  // The button ids 0 and 1 are the mode numbers that idClicked hands to SwitchMode.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(ModeButtons[0], 0);
  group->addButton(ModeButtons[1], 1);
  ModeButtons[0]->setChecked(true);
  ApplyButton = Button(bar, "ApplyButton", "apply", false);
  OkButton = Button(bar, "OkButton", "OK", false);

  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(500, 400);
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->LeftAxis().Logarithmic = Chart1->BottomAxis().Logarithmic = true;
  Series1 = new platform::PointSeries(Chart1);
  Series1->XOrder = platform::ValueOrder::None;
  Series1->Pointer.style = platform::PointerStyle::Circle;
  Series1->Pointer.horizSize = Series1->Pointer.vertSize = 2;
  Series1->Pointer.brush.color = platform::kWhite;
  Series1->ErrorGates = true;
  // The two lists share a name: DrawWeights takes the first as the upper bound and the one found
  // after it as the lower.
  Series1->AddValueList("StdError");
  Series1->AddValueList("StdError");
  ChartTool1 = new platform::ChartColorLineTool(Chart1, platform::AxisPosition::Left);
  ChartTool1->Pen.color = platform::kRed;
  ChartTool1->Pen.width = 2;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(Chart1);

  // idClicked comes from clicks and not from setChecked, so the setChecked calls in PrepareWeights
  // and SwitchMode do not re-enter SwitchMode.
  connect(group, &QButtonGroup::idClicked, this, [this](int mode) { SwitchMode(mode); });
  connect(ApplyButton, &QToolButton::clicked, this, [this] { ApplyThreshold(); });
  connect(OkButton, &QToolButton::clicked, this, &QDialog::accept);
  ChartTool1->OnEndDragLine = [this](platform::ChartColorLineTool&) { LineDropped(); };
}

void Tweifrm::PrepareWeights() {
  const WeightThresholds t = PrepareWeightPoints(WeightPoints);
  Thresholds[0] = t.voltage;
  Thresholds[1] = t.invK;
  WeightPlotMode = 0;
  ModeButtons[0]->setChecked(true);
}

void Tweifrm::DrawWeights() {
  Series1->Clear();
  ChartTool1->Value = Thresholds[WeightPlotMode];
  const bool voltageUp = WeightPlotMode == 0;
  Chart1->LeftAxis().Title.text = voltageUp ? "V" : "1/G";
  Chart1->BottomAxis().Title.text = voltageUp ? "1/G" : "V";
  // The chart draws error gates along the vertical axis only: with the voltage across,
  // the points go without their bars.
  Series1->ErrorGates = voltageUp;
  const int upperList = Series1->FindValueList("StdError");
  const int lowerList = Series1->FindValueList("StdError", upperList + 1);
  for (const WeightPoint& p : WeightPoints) {
    double upper = 0, lower = 0;
    // A voltage of zero, no value or a non-finite one skips the point in both modes, since the
    // bounds are computed from the voltage either way.
    if (!ErrorBarBounds(p.voltage, p.newWeight, upper, lower)) continue;
    const int i = voltageUp ? Series1->AddXY(p.invK, p.voltage, {}, platform::kWhite)
                            : Series1->AddXY(p.voltage, p.invK, {}, platform::kWhite);
    Series1->SetValue(upperList, i, upper);
    Series1->SetValue(lowerList, i, lower);
  }
  Chart1->Invalidate();
}

void Tweifrm::ApplyThreshold() {
  // Stored first because DrawWeights sets the line back from Thresholds.
  Thresholds[WeightPlotMode] = ChartTool1->Value;
  ApplyWeightThreshold(WeightPoints, ChartTool1->Value, WeightPlotMode);
  DrawWeights();
}

void Tweifrm::SwitchMode(int mode) {
  if (mode == WeightPlotMode || mode < 0 || mode > 1) return;
  // The line still belongs to the old mode here; saving it after WeightPlotMode changes would
  // overwrite the other mode's threshold.
  Thresholds[WeightPlotMode] = ChartTool1->Value;
  WeightPlotMode = mode;
  ModeButtons[mode]->setChecked(true);
  DrawWeights();
}

void Tweifrm::LineDropped() {
  Thresholds[WeightPlotMode] = ChartTool1->Value;
}

void Tweifrm::showEvent(QShowEvent* event) {
  PrepareWeights();
  DrawWeights();
  QDialog::showEvent(event);
}

}  // namespace qv
