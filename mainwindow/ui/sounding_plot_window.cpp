/*
 * Builds a top-level window that plots a sounding curve on logarithmic axes and offers three tools
 * around a layered model. The caller sets State, Section, PickedReadings and SoundingX before
 * showing it, and showing empties SoundingModel. The 1D inversion fills SoundingModel, which the
 * other two tools pass on to the section or to the boreholes, so the inversion has to come first
 * after each showing. The two callbacks, where set, let the caller redraw its own views after a
 * change.
 */
#include "mainwindow/ui/sounding_plot_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "mainwindow/ves_sounding.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

namespace qv {

Tvesfrm::Tvesfrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("vesfrm");
  setWindowTitle("VES plot");
  resize(520, 420);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Window"));
  Edit1 = new QLineEdit("20", this);
  Edit1->setObjectName("Edit1");
  row->addWidget(Edit1);
  // Buttons enter the row in the order of the calls, so moving a call moves its button.
  auto tool = [&](const char* name, const char* text, const char* hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    row->addWidget(button);
    return button;
  };
  SpeedButton20 = tool("SpeedButton20", "1D", "1D inversion, use right click for options");
  SpeedButton2 = tool("SpeedButton2", "Apply", "Apply the 1D model to the section");
  SpeedButton12 = tool("SpeedButton12", "Column", "Lithological сolumn mode");
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
  // The stretch takes up the spare width, which puts the button added after it at the right end.
  row->addStretch(1);
  CloseButton = tool("CloseButton", "Close", "Close the VES plot (Esc)");
  connect(CloseButton, &QToolButton::clicked, this, &QWidget::close);
  layout->addLayout(row);
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  layout->addWidget(Chart1, 1);
  const platform::ChartColor colors[] = {platform::kBlack, platform::RgbColor(255, 0, 0),
                                         platform::RgbColor(0, 0, 255),
                                         platform::RgbColor(0, 128, 0)};
  for (int i = 0; i < 4; ++i) {
    Series[i] = new platform::LineSeries(Chart1);
    Series[i]->Color = colors[i];
    Series[i]->XOrder = platform::ValueOrder::Ascending;
  }
  Series[0]->LineVisible = false;
  Series[0]->Pointer.visible = true;
  Series[3]->XOrder = platform::ValueOrder::None;  // the step line keeps its order
  // A logarithmic axis has no place for zero or negative values, so spacings, depths and
  // resistivities must be positive to show.
  Chart1->BottomAxis().Logarithmic = true;
  Chart1->LeftAxis().Logarithmic = true;
  Chart1->BottomAxis().Title.text = "Spacing";
  Chart1->Legend.visible = false;
}

void Tvesfrm::keyPressEvent(QKeyEvent* event) {
  // A plain QWidget, unlike a QDialog, does not close on Esc by itself.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Tvesfrm::showEvent(QShowEvent* event) {
  FormShow();
  QWidget::showEvent(event);
}

void Tvesfrm::FormShow() {
  // The readings are counted at the moment of showing, so PickedReadings must be filled before
  // show().
  const bool enough = PickedReadings.size() >= 3;
  for (QToolButton* button : {SpeedButton20, SpeedButton2, SpeedButton12})
    button->setVisible(enough);
  // The empty model makes SpeedButton12Click return early until a new inversion has filled it.
  SoundingModel = arofdoubleM();
}

void Tvesfrm::SpeedButton20Click() {
  if (!State || !Section) return;
  SoundingRecords built = BuildSoundingRecords(*State, PickedReadings);
  // The calculated curve of the section's model gives way to the 1D response: two
  // calculated curves of two models side by side cannot be told apart.
  Series[1]->Clear();
  Series[2]->Clear();
  Series[3]->Clear();
  const Sounding1DSettings settings{State->startModel.minres0, State->startModel.maxres0,
                                    State->inversion.DampingFac};
  if (!InvertSounding(built.records, *Section, settings, SoundingModel)) return;
  std::vector<std::pair<double, double>> calculated;
  for (int k = 0; k < built.records.Length(); ++k) {
    // pointOf leads from a record back to its index in PickedReadings: with pointOf[0] == 2 the
    // first record is plotted at the level of the third picked reading.
    const auto [s, r] = PickedReadings[built.pointOf[k]];
    calculated.emplace_back(SoundingLevel(*State, s, r), built.records[k].CalculatedRhoA);
  }
  // Pairs sort by spacing first and by value second: (20, 5), (10, 7), (10, 6) become (10, 6),
  // (10, 7), (20, 5).
  std::sort(calculated.begin(), calculated.end());
  for (const auto& [x, value] : calculated) Series[2]->AddXY(x, value);
  // The step line shares the bottom axis with the spacings, so its depths are worked out against
  // the limits of that axis.
  const double axisMin = Chart1->BottomAxis().Minimum();
  const double axisMax = Chart1->BottomAxis().Maximum();
  for (const auto& [depth, rho] :
       SoundingModelSteps(Section->ZNodes, SoundingModel, axisMin, axisMax))
    Series[3]->AddXY(depth, rho);
  Chart1->Invalidate();
}

void Tvesfrm::SpeedButton2Click() {
  // The views are refreshed only when the model was really applied.
  if (!Section || !ApplySoundingModel(*Section, SoundingModel)) return;
  if (RefreshModelView) RefreshModelView();
}

void Tvesfrm::SpeedButton12Click() {
  if (!State || !Section || SoundingModel.IsEmpty()) return;
  SoundingColumn(State->kept.Boreholes, SoundingX, Section->ZNodes, SoundingModel);
  if (RefreshModelView) RefreshModelView();
  if (RedrawBoreholes) RedrawBoreholes();
}

}  // namespace qv
