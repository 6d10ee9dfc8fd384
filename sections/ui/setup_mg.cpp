/*
 * Keeps a form of colour and style controls in step with one multigraph. LoadFromGraph fills the
 * controls, and a user's change goes through ControlChanged, which updates the enabling, stores
 * all the controls and restyles the curves. The flag loading_ and the visibility test keep
 * programmatic changes from running that path. The graph is held by a plain pointer that the form
 * does not delete; it may be null, in which case loading, storing and the Default and Options
 * buttons do nothing.
 */
#include "sections/ui/setup_mg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/chart/series_editor.h"
#include "platform/chart/series_style_text.h"
#include "platform/ui/color_combo_box.h"
#include "sections/ui/multigraph.h"

namespace qv {

// Builds the controls first and connects them last, so the starting values set here raise no
// ControlChanged. The widgets are created without a parent and get one through the layouts, after
// which Qt deletes them together with the dialog.
TsetMG::TsetMG(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Graphics setup");
  EditSeries = [this](platform::LineSeries& series) { return platform::EditSeries(series, this); };

  auto* layout = new QVBoxLayout(this);
  auto* style = new QHBoxLayout;
  style->addWidget(new QLabel("  Style"));
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"Interpolate", "Constant", "Random"});
  ComboBox1->setToolTip("Sets way how colors assigned to graphics");
  style->addWidget(ComboBox1, 1);
  OptionsButton = new QToolButton;
  OptionsButton->setText("Options");
  OptionsButton->setToolTip("Addition graphic settings");
  style->addWidget(OptionsButton);
  layout->addLayout(style);

  GroupBox1 = new QGroupBox(" Palette");
  GroupBox1->setToolTip("Colors for  interpolate palette");
  auto* palette = new QGridLayout(GroupBox1);
  const auto colorBox = [] { return new platform::ColorComboBox; };
  Label1 = new QLabel("  Min color");
  Label3 = new QLabel("  1/3 color");
  Label4 = new QLabel("  2/3 color");
  Label2 = new QLabel("  Max color");
  abcColorComboBox1 = colorBox();
  abcColorComboBox2 = colorBox();
  abcColorComboBox3 = colorBox();
  abcColorComboBox4 = colorBox();
  abcColorComboBox8 = colorBox();
  palette->addWidget(Label1, 0, 0);
  palette->addWidget(abcColorComboBox1, 0, 1);
  // Shares the first row with abcColorComboBox1. ApplyEnabling shows one of the two: this one for
  // a constant colour, the other for the remaining modes.
  palette->addWidget(abcColorComboBox8, 0, 2);
  palette->addWidget(Label3, 1, 0);
  palette->addWidget(abcColorComboBox2, 1, 1);
  palette->addWidget(Label4, 2, 0);
  palette->addWidget(abcColorComboBox3, 2, 1);
  palette->addWidget(Label2, 3, 0);
  palette->addWidget(abcColorComboBox4, 3, 1);
  layout->addWidget(GroupBox1);

  auto* apply = new QGridLayout;
  // The check box and colour box come in as references to the member pointers, so a call both
  // creates the widgets and fills in the members that the connections below rely on.
  const auto applyRow = [&](int row, const char* caption, const char* hint, QCheckBox*& check,
                            platform::ColorComboBox*& box) {
    check = new QCheckBox;
    check->setToolTip("Apply");
    box = colorBox();
    box->setToolTip(hint);
    apply->addWidget(new QLabel(caption), row, 0);
    apply->addWidget(check, row, 1);
    apply->addWidget(box, row, 2);
  };
  applyRow(0, "          Line", "Lines color", CheckBox1, abcColorComboBox5);
  applyRow(1, "          Pointer", "Pointers filling color", CheckBox2, abcColorComboBox6);
  applyRow(2, "          Border", "Color of pointer border", CheckBox3, abcColorComboBox7);
  layout->addLayout(apply);

  layout->addWidget(new QLabel("          Stepped                                    Numb steps"));
  auto* steps = new QHBoxLayout;
  CheckBox4 = new QCheckBox;
  CheckBox4->setToolTip("Interpolated or stepped mode");
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(kMinStepCount, kMaxStepCount);
  SpinEdit1->setValue(4);
  SpinEdit1->setToolTip("Number of steps in color palette");
  steps->addWidget(CheckBox4);
  steps->addStretch(1);
  steps->addWidget(SpinEdit1);
  layout->addLayout(steps);

  auto* buttons = new QHBoxLayout;
  DefaultButton = new QPushButton("Default");
  CloseButton = new QPushButton("Close");
  // Enter closes the form; it does not throw the user's colours away.
  DefaultButton->setAutoDefault(false);
  CloseButton->setDefault(true);
  buttons->addWidget(DefaultButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
  // The colour boxes report through a single callback rather than a Qt signal, so assigning
  // OnColorChanged elsewhere would cut the box off from the form.
  for (platform::ColorComboBox* box :
       {abcColorComboBox1, abcColorComboBox2, abcColorComboBox3, abcColorComboBox4,
        abcColorComboBox5, abcColorComboBox6, abcColorComboBox7, abcColorComboBox8})
    box->OnColorChanged = [this](platform::ChartColor) { ControlChanged(); };
  for (QCheckBox* check : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
    connect(check, &QCheckBox::toggled, this, [this] { ControlChanged(); });
  // Only a text that reads as a number changes the steps.
  connect(SpinEdit1, &QSpinBox::textChanged, this, [this](const QString& text) {
    bool number = false;
    text.toInt(&number);
    if (number) ControlChanged();
  });
  connect(DefaultButton, &QPushButton::clicked, this, [this] { DefaultClick(); });
  connect(OptionsButton, &QToolButton::clicked, this, [this] { OptionsClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseClick(); });
}

void TsetMG::LoadFromGraph() {
  if (!graph_) return;
  // The setters below fire the change handlers. On a visible form without this flag, the first of
  // them would make StoreToGraph write the old controls over the graph fields that are still to be
  // read through g.
  loading_ = true;
  const multigraph& g = *graph_;
  // A ColorMode of 7 is shown as entry 2, and the next StoreToGraph writes 2 back to the graph.
  ComboBox1->setCurrentIndex(std::clamp(g.ColorMode, 0, 2));
  abcColorComboBox1->SetSelectedColor(g.MinColor);
  abcColorComboBox2->SetSelectedColor(g.Color1of3);
  abcColorComboBox3->SetSelectedColor(g.Color2of3);
  abcColorComboBox4->SetSelectedColor(g.MaxColor);
  abcColorComboBox8->SetSelectedColor(g.ConstantColor);
  CheckBox1->setChecked(g.ApplyLineColor);
  CheckBox2->setChecked(g.ApplyPointerFill);
  CheckBox3->setChecked(g.ApplyPointerBorder);
  abcColorComboBox5->SetSelectedColor(g.LineColor);
  abcColorComboBox6->SetSelectedColor(g.PointerFill);
  abcColorComboBox7->SetSelectedColor(g.PointerBorder);
  CheckBox4->setChecked(!g.Interpolated);
  // QSpinBox pulls the value into kMinStepCount..kMaxStepCount, so a count outside that range is
  // also changed in the graph by the next store.
  SpinEdit1->setValue(g.StepCount);
  loading_ = false;
  // A visible form is left to the caller: DefaultClick runs the enabling itself, and OptionsClick
  // alters only colours and the series style, which the enabling does not depend on.
  if (!isVisible()) ApplyEnabling();
}

// Writes the whole set of fields even if one control changed, so the controls must have been
// loaded from this graph beforehand. SeriesStyle has no control here and is left alone.
void TsetMG::StoreToGraph() {
  if (!graph_) return;
  multigraph& g = *graph_;
  g.ColorMode = ComboBox1->currentIndex();
  g.MinColor = abcColorComboBox1->SelectedColor();
  g.Color1of3 = abcColorComboBox2->SelectedColor();
  g.Color2of3 = abcColorComboBox3->SelectedColor();
  g.MaxColor = abcColorComboBox4->SelectedColor();
  g.ConstantColor = abcColorComboBox8->SelectedColor();
  g.ApplyLineColor = CheckBox1->isChecked();
  g.ApplyPointerFill = CheckBox2->isChecked();
  g.ApplyPointerBorder = CheckBox3->isChecked();
  g.LineColor = abcColorComboBox5->SelectedColor();
  g.PointerFill = abcColorComboBox6->SelectedColor();
  g.PointerBorder = abcColorComboBox7->SelectedColor();
  g.Interpolated = !CheckBox4->isChecked();
  g.StepCount = SpinEdit1->value();
}

// Derives what can be used from the current controls alone, without reading the graph, so it can
// be repeated freely. Interpolate enables the four palette colours, Constant swaps them for one
// box, and Random disables the whole group.
void TsetMG::ApplyEnabling() {
  const int mode = ComboBox1->currentIndex();
  platform::ColorComboBox* palette[] = {abcColorComboBox1, abcColorComboBox2, abcColorComboBox3,
                                        abcColorComboBox4};
  const bool interpolate = mode == kInterpolateColors;
  const bool constant = mode == kConstantColor;
  GroupBox1->setEnabled(!(mode == kRandomColors));
  for (platform::ColorComboBox* box : palette) {
    box->setEnabled(interpolate);
    box->setVisible(!constant);
  }
  abcColorComboBox8->setVisible(constant);
  Label1->setText(constant ? "  Color" : "  Min color");
  for (QLabel* label : {Label2, Label3, Label4}) label->setVisible(!constant);
  CheckBox4->setEnabled(interpolate);
  // The step count matters only for a stepped palette: with Interpolate chosen and CheckBox4
  // clear, the box stays disabled, and ticking CheckBox4 enables it through ControlChanged.
  SpinEdit1->setEnabled(interpolate && CheckBox4->isChecked());
  abcColorComboBox5->setEnabled(CheckBox1->isChecked());
  abcColorComboBox6->setEnabled(CheckBox2->isChecked());
  abcColorComboBox7->setEnabled(CheckBox3->isChecked());
}

void TsetMG::ControlChanged() {
  // Changes made by LoadFromGraph, or by code while the form is hidden, must not reach the graph.
  if (loading_ || !isVisible() || !graph_) return;
  ApplyEnabling();
  StoreToGraph();
  graph_->RestyleSeries();
}

// Resets the graph first and then reloads the controls from it. In the opposite order the form
// would go on showing the old values, and the next change of a control would store them again.
void TsetMG::DefaultClick() {
  if (!graph_) return;
  graph_->ParamsFromText(graph_->DefaultParams);
  graph_->SeriesStyle = graph_->DefaultSeriesStyle;
  graph_->RestyleSeries();
  // On a visible form this skips the enabling, hence the separate call that follows.
  LoadFromGraph();
  ApplyEnabling();
}

// Edits the first curve in place and then takes its colours and style text as the graph's own.
// Without curves, without an editor, or when the editor returns false, the graph's fields stay as
// they are.
void TsetMG::OptionsClick() {
  if (!graph_ || graph_->Series.empty() || !graph_->Series.front()) return;
  platform::LineSeries& first = *graph_->Series.front();
  if (!EditSeries || !EditSeries(first)) return;
  // The colours must be copied before RestyleSeries, and the controls reloaded as well, or the
  // next ControlChanged would store the colours from before the edit. The three apply flags are
  // not touched.
  graph_->LineColor = first.Color;
  graph_->PointerFill = first.Pointer.brush.color;
  graph_->PointerBorder = first.Pointer.pen.color;
  graph_->SeriesStyle = platform::SeriesStyleToText(first);
  LoadFromGraph();
  graph_->RestyleSeries();
}

// Nothing is stored here, because changes made on the visible form have already gone to the graph.
void TsetMG::CloseClick() {
  if (graph_) graph_->RestyleSeries();
  accept();
}

// Controls changed while the form was hidden skip ControlChanged, so the enabling is worked out
// again on showing.
void TsetMG::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyEnabling();
}

}  // namespace qv
