/*
 * Edits the main window's inversion settings in a dialog and shows their effect on the model.
 * LoadSettings copies the settings into the controls and StoreSettings copies them back on
 * "Apply", but the method, the cells grouping, the surface layer count and the initial smoothing
 * flag are written as soon as their controls change. The grouping table is a view of LayerGroups:
 * an edit changes that list, then FillGrid, ShowModelSummary and RepaintOverlay bring the table,
 * the status line and the chart into step. While the window is shown it holds the chart's
 * after-draw hook, which must be given back when it hides or dies.
 */
#include "mainwindow/ui/setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "engine/res_forward_invers.h"
#include "mainwindow/inversion_defaults.h"
#include "mainwindow/layer_groups.h"
#include "mainwindow/ui/inversion_grid_overlay.h"
#include "mainwindow/ui/main_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "numeric/number_text_plain.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Positions in kMethods that ComboBox10Change tests for; they have to follow any reordering of
// that list.
constexpr int kFocused = 4;
constexpr int kOccam = 1;
constexpr int kShapeSize = 20;

// The position in this list is the number kept in InversionStyle, so a new order would change the
// meaning of stored settings. kMethodHints runs parallel to it, and LoadSettings clamps to its
// last index, 6.
constexpr const char* kMethods[] = {
    "Smoothness constrained", "Occam", "Marquardt", "Blocks", "Focused", "ProfileR",
    "Statistic(betta)"};
constexpr const char* kMethodHints[] = {
    "(J^J+@C^C)dm = J^(d-f(m))",
    "(J^J+@C^C)dm = J^(d-f(m))-@C^C(m-m0)",
    "(J^J+@I)dm = J^(d-f(m)), not recommended ",
    "(J^J+@I)dm = J^(d-f(m)),  use \"model smooth/raster\" before",
    "(J^J+@C^RC)dm = J^(d-f(m))-@C^RC(m-m0)",
    "ProfileR",
    "Statistical approach"};

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Std(const QString& s) {
  return s.toStdString();
}

// A number typed into a control, stored when it parses within the bounds (inclusive; a
// bound of 0 is none).
bool Take(const QString& text, double lower, double upper, double& target) {
  // NoValue stands for text that was refused; the target then keeps its old value, which lets
  // StoreSettings pass a settings field directly.
  const double v = StrToFloatInRange(Std(text), lower, upper, true);
  if (v == NoValue || !std::isfinite(v)) return false;
  target = v;
  return true;
}

// The whole text an integer (blanks around it allowed).
bool ParseInteger(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes a minus sign but no plus sign, so a leading plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The number must reach the end of the text: "12" passes, while "12a" and "12.5" stop early and
  // are refused. A number too large for int comes back with an error code and is refused too.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

QComboBox* EditableList(std::initializer_list<const char*> items) {
  auto* box = new QComboBox;
  box->setEditable(true);
  for (const char* item : items) box->addItem(item);
  return box;
}

void SetList(QComboBox* box, std::initializer_list<double> values) {
  // Clearing an editable box and adding its first item both overwrite the edit text, so the text
  // is kept aside and put back once the new items are in.
  const QString text = box->currentText();
  box->clear();
  for (const double v : values) box->addItem(Text(FormatValue(v, 0, true)));
  box->setEditText(text);
}

// The ratio picture: an ellipse filling the widget.
class RatioShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 160));
    // One pixel is taken off the right and bottom so that the outline drawn along the edge stays
    // inside the widget.
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
  }
};

// A black line under a cell of the width and layer columns where the next layer belongs
// to another new layer.
class GroupBorderDelegate : public QStyledItemDelegate {
 public:
  // `groups` is called at each paint instead of keeping a copy, so a repaint of the table is
  // enough to show a changed grouping.
  GroupBorderDelegate(std::function<const Points&()> groups, QObject* parent)
      : QStyledItemDelegate(parent), groups_(std::move(groups)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const Points& groups = groups_();
    // Row 0 holds the titles, so row r shows entry r - 1. The last entry has no successor and gets
    // no line. With layer indices 0, 0, 1 the line is drawn under row 2, between the second and
    // third entries.
    const int entry = index.row() - 1;
    if (index.column() < 1 || entry < 0 || entry + 1 >= groups.Length()) return;
    if (groups[entry].y == groups[entry + 1].y) return;
    painter->save();
    painter->setPen(QPen(Qt::black, 2));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

 private:
  std::function<const Points&()> groups_;
};

}  // namespace

TSetupForm::TSetupForm(TMainForm* form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("TSetupForm");
  setWindowTitle("Program setup");
  BuildControls();
}

TSetupForm::~TSetupForm() {
  // Reached with a chart still hooked when the window is destroyed while shown: the base
  // destructor's hide no longer arrives at this class's hideEvent. Without this the chart would go
  // on calling a lambda that holds a dead `this`.
  if (overlayChart_) overlayChart_->OnAfterDraw = savedAfterDraw_;
}

TMainForm& TSetupForm::Form() const {
  return form_ ? *form_ : *MainForm;
}

// Creates the controls first and connects them last. Filling a box already moves its current
// index, and a handler connected earlier would write that into the main window's settings.
void TSetupForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  auto* method = new QGroupBox("Inversion");
  auto* methodLayout = new QHBoxLayout(method);
  ComboBox10 = new QComboBox;
  for (const char* m : kMethods) ComboBox10->addItem(m);
  methodLayout->addWidget(ComboBox10);
  layout->addWidget(method);

  auto* stop = new QGroupBox("Stop criteria");
  auto* stopLayout = new QFormLayout(stop);
  CheckBox1 = new QCheckBox("Iterations");
  SpinEdit2 = new QSpinBox;
  // The spin box clamps what LoadSettings puts in, so an IterNumb outside 1 to 50 is shown, and
  // stored on "Apply", as the nearest bound.
  SpinEdit2->setRange(1, 50);
  stopLayout->addRow(CheckBox1, SpinEdit2);
  CheckBox2 = new QCheckBox("RMS error");
  ComboBox2 = EditableList({"5", "3", "2", "1"});
  stopLayout->addRow(CheckBox2, ComboBox2);
  CheckBox3 = new QCheckBox("Reduction");
  Edit3 = new QLineEdit;
  stopLayout->addRow(CheckBox3, Edit3);
  // Hidden but still loaded and stored, so the reduction settings pass through the window with
  // their values.
  CheckBox3->hide();
  Edit3->hide();
  layout->addWidget(stop);

  auto* limits = new QGroupBox("Model common limites");
  auto* limitsLayout = new QFormLayout(limits);
  ComboBox5 = EditableList({});
  ComboBox6 = EditableList({});
  limitsLayout->addRow("Min resistivity", ComboBox5);
  limitsLayout->addRow("Max resistivity", ComboBox6);
  layout->addWidget(limits);

  auto* smoothing = new QGroupBox("Smoothing");
  auto* smoothingLayout = new QFormLayout(smoothing);
  ComboBox3 = EditableList({"0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "1"});
  smoothingLayout->addRow("Smoothing factor", ComboBox3);
  Edit1 = new QLineEdit;
  smoothingLayout->addRow("Depth smoothing", Edit1);
  auto* ratioRow = new QWidget;
  auto* ratioLayout = new QHBoxLayout(ratioRow);
  ratioLayout->setContentsMargins(0, 0, 0, 0);
  ComboBox4 = EditableList({"1", "0.5", "0.1", "2", "10"});
  ratioLayout->addWidget(ComboBox4);
  // A host of fixed size without a layout: ComboBox4Change sets the picture's geometry by hand,
  // and no layout may move it or shift the row as its size changes.
  auto* shapeHost = new QWidget;
  shapeHost->setFixedSize(kShapeSize + 4, kShapeSize + 4);
  Shape1 = new RatioShape(shapeHost);
  ratioLayout->addWidget(shapeHost);
  smoothingLayout->addRow("Smoothness ratio", ratioRow);
  layout->addWidget(smoothing);

  GroupBox4 = new QGroupBox("Focusing parameters");
  auto* focusLayout = new QFormLayout(GroupBox4);
  Edit2 = new QLineEdit;
  focusLayout->addRow("Threshold", Edit2);
  ComboBox7 = new QComboBox;
  ComboBox7->addItems({"Own", "Other"});
  focusLayout->addRow("Filter", ComboBox7);
  ComboBox7->hide();
  layout->addWidget(GroupBox4);

  auto* grouping = new QGroupBox;
  auto* groupingLayout = new QVBoxLayout(grouping);
  CheckBox15 = new QCheckBox("Cells grouping");
  groupingLayout->addWidget(CheckBox15);
  AdvStringGrid1 = new QTableWidget(2, 3);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  // setItemDelegate does not take ownership, so the delegate gets the table as its parent.
  AdvStringGrid1->setItemDelegate(new GroupBorderDelegate(
      [this]() -> const Points& { return Form().inversion.LayerGroups; }, AdvStringGrid1));
  // Mouse presses inside a table go to its viewport, not to the table widget, so the filter for
  // right clicks has to sit there.
  AdvStringGrid1->viewport()->installEventFilter(this);
  AdvStringGrid1->setMouseTracking(true);
  groupingLayout->addWidget(AdvStringGrid1);
  auto* surface = new QFormLayout;
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(0, 3);
  surface->addRow("Number of  surface layers", SpinEdit1);
  CheckBox4 = new QCheckBox("Automatic initial smoothing");
  surface->addRow(CheckBox4);
  CheckBox4->hide();
  groupingLayout->addLayout(surface);
  layout->addWidget(grouping);

  auto* dataOptions = new QGroupBox("Data");
  auto* dataLayout = new QFormLayout(dataOptions);
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"Total", "Secondary"});
  dataLayout->addRow("Calculation scheme", ComboBox1);
  CheckBox5 = new QCheckBox("Automatically switch electrodes");
  CheckBox6 = new QCheckBox("Robust weighting scheme");
  dataLayout->addRow(CheckBox5);
  dataLayout->addRow(CheckBox6);
  layout->addWidget(dataOptions);

  auto* buttons = new QHBoxLayout;
  abcPicBtn1 = new QPushButton("Apply");
  abcPicBtn2 = new QPushButton("Cancel");
  abcPicBtn3 = new QPushButton("Default");
  buttons->addWidget(abcPicBtn1);
  buttons->addWidget(abcPicBtn2);
  buttons->addWidget(abcPicBtn3);
  layout->addLayout(buttons);

  connect(abcPicBtn1, &QPushButton::clicked, this, [this] { abcPicBtn1Click(); });
  connect(abcPicBtn2, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(abcPicBtn3, &QPushButton::clicked, this, [this] { abcPicBtn3Click(); });
  // LoadSettings sets the index under `filling_` and calls the handler itself once all the
  // controls are filled.
  connect(ComboBox10, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ComboBox10Change();
  });
  connect(ComboBox4, &QComboBox::currentTextChanged, this, [this] { ComboBox4Change(); });
  // `clicked` comes from the user only. With `toggled`, the setChecked in LoadSettings would run
  // the handler too, and that one can drop the grouping.
  connect(CheckBox15, &QCheckBox::clicked, this, [this] { CheckBox15Click(); });
  // `toggled` fires only on a change of state, so LoadSettings sets the enabled state of these
  // three fields itself as well.
  for (auto [check, control] : {std::pair<QCheckBox*, QWidget*>{CheckBox1, SpinEdit2},
                                {CheckBox2, ComboBox2},
                                {CheckBox3, Edit3}})
    connect(check, &QCheckBox::toggled, control, &QWidget::setEnabled);
  // The inversion reads these two itself.
  connect(SpinEdit1, &QSpinBox::valueChanged, this,
          [this](int value) { Form().setup.SpinEdit1 = value; });
  connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) { Form().setup.CheckBox4 = on; });
  // itemChanged is also sent for changes made by the program. Without the `filling_` test,
  // FillGrid would validate its own writes and call itself again through the handler.
  connect(AdvStringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_) AdvStringGrid1CellValidate(item->column(), item->row(), Std(item->text()));
  });
}

// Fills the controls from the main window's settings with `filling_` raised, so that setting the
// method box does not act as a user's choice. The grouping table is not filled here; FillGrid does
// that.
void TSetupForm::LoadSettings() {
  TMainForm& f = Form();
  const InversionSettings& inv = f.inversion;
  filling_ = true;
  const double u = f.view.ParamMode == 1 ? f.display.IPUnitFactor : 1.0;
  // There is nothing to group without data. `inv` refers to the same settings object, so the next
  // line already shows the box unchecked.
  if (!f.flags.HasData) f.inversion.GroupCells = false;
  CheckBox15->setChecked(inv.GroupCells);

  CheckBox1->setChecked(inv.UseIterNumb);
  SpinEdit2->setValue(inv.IterNumb);
  CheckBox2->setChecked(inv.useRms);
  ComboBox2->setEditText(Text(FloatToStrDigits(inv.minRMS, 0, true)));
  CheckBox3->setChecked(inv.UseRMSred);
  Edit3->setText(Text(FloatToStrDigits(inv.RMSred, 0, true)));
  // A filter loaded from a file (2) is no item of the hidden list: it stays as it is.
  const bool listed = inv.FlatnessFilterSource >= 0 && inv.FlatnessFilterSource <= 1;
  ComboBox7->setCurrentIndex(listed ? inv.FlatnessFilterSource : -1);
  Edit2->setText(Text(FloatToStrDigits(inv.es, 1, true)));
  Edit1->setText(Text(FloatToStrDigits(inv.alfa, 1, true)));
  ComboBox3->setEditText(Text(FloatToStrDigits(inv.DampingFac, 0, true)));
  ComboBox4->setEditText(Text(FloatToStrDigits(inv.FlatnessRatio, 0, true)));
  ComboBox1->setCurrentIndex(inv.SecondaryPotential ? 1 : 0);
  CheckBox5->setChecked(f.prep.CorrectPolarity);
  CheckBox6->setChecked(inv.robustweights);
  // Clamped so that a number outside the list still selects an item; ComboBox10Change below then
  // writes the selected one back to the settings.
  ComboBox10->setCurrentIndex(std::clamp(inv.InversionStyle, 0, 6));
  SpinEdit1->setValue(std::clamp(f.setup.SpinEdit1, 0, 3));
  CheckBox4->setChecked(f.setup.CheckBox4);

  const StartModelSettings& sm = f.startModel;
  // The limits have a pair of fields for each parameter: minres0 and maxres0 for mode 0, minres1
  // and maxres1 otherwise. In mode 1 the second pair is shown multiplied by the display factor:
  // with a factor of 100, a stored 0.05 appears as 5, and StoreSettings divides it again.
  if (f.view.ParamMode != 0) {
    SetList(ComboBox5, {0.0, 0.01 * u, 0.1 * u, 1.0 * u, 5.0 * u});
    SetList(ComboBox6, {99.0 * u, 50.0 * u, 10.0 * u, 5.0 * u, 1.0 * u});
    ComboBox5->setEditText(Text(FloatToStrDigits(u * sm.minres1, 0, true)));
    ComboBox6->setEditText(Text(FloatToStrDigits(u * sm.maxres1, 0, true)));
  } else {
    SetList(ComboBox5, {0.0001, 0.001, 0.01, 0.1, 1.0});
    SetList(ComboBox6, {100000.0, 10000.0, 1000.0, 100.0, 10.0});
    ComboBox5->setEditText(Text(FloatToStrDigits(sm.minres0, 0, true)));
    ComboBox6->setEditText(Text(FloatToStrDigits(sm.maxres0, 0, true)));
  }
  SpinEdit2->setEnabled(CheckBox1->isChecked());
  ComboBox2->setEnabled(CheckBox2->isChecked());
  Edit3->setEnabled(CheckBox3->isChecked());
  // Lowered before the two handlers run, because ComboBox10Change may reach FillGrid, which
  // expects the flag to be down.
  filling_ = false;
  ComboBox10Change();
  ComboBox4Change();
}

// Each number goes through Take, so text that does not parse or lies out of range leaves its own
// field unchanged and does not hold up the others. An RMS error of 20, above the bound of 10,
// keeps the old minRMS.
void TSetupForm::StoreSettings() {
  TMainForm& f = Form();
  InversionSettings& inv = f.inversion;
  Take(ComboBox2->currentText(), 0.001, 10.0, inv.minRMS);
  inv.useRms = CheckBox2->isChecked();
  Take(Edit3->text(), 0.1, 10.0, inv.RMSred);
  inv.UseRMSred = CheckBox3->isChecked();
  inv.IterNumb = SpinEdit2->value();
  // No item is selected when the filter source is not in the list, and that source must survive
  // "Apply".
  if (ComboBox7->currentIndex() >= 0) inv.FlatnessFilterSource = ComboBox7->currentIndex();
  inv.UseIterNumb = CheckBox1->isChecked();
  StartModelSettings& sm = f.startModel;
  if (f.view.ParamMode != 0) {
    const double u = f.display.IPUnitFactor;
    double v = 0.0;
    // Taken into `v` first because the bounds apply to the shown value; only an accepted value is
    // divided by the factor and stored.
    if (Take(ComboBox5->currentText(), 0.0, 20.0 * u, v)) sm.minres1 = v / u;
    if (Take(ComboBox6->currentText(), 0.01 * u, 99.0 * u, v)) sm.maxres1 = v / u;
  } else {
    Take(ComboBox5->currentText(), 0.00001, 1000.0, sm.minres0);
    Take(ComboBox6->currentText(), 0.001, 10000000.0, sm.maxres0);
  }
  f.prep.CorrectPolarity = CheckBox5->isChecked();
  inv.InversionStyle = ComboBox10->currentIndex();
  const bool secondary = ComboBox1->currentIndex() == 1;
  // Compared before SecondaryPotential is overwritten below. The flag is only raised here: a
  // change already marked stays marked even if the scheme is the same.
  if (!f.flags.ModelChanged) f.flags.ModelChanged = secondary != inv.SecondaryPotential;
  inv.SecondaryPotential = secondary;
  Take(ComboBox3->currentText(), 0.00001, 5.0, inv.DampingFac);
  Take(Edit2->text(), 0.0001, 10.0, inv.es);
  Take(Edit1->text(), 0.0, 10.0, inv.alfa);
  Take(ComboBox4->currentText(), 0.1, 10.0, inv.FlatnessRatio);
  inv.robustweights = CheckBox6->isChecked();
  inv.GroupCells = CheckBox15->isChecked();
}

// Loading again after storing replaces refused input by the value in force: a smoothing factor of
// 7 is above 5, so the box goes back to the stored factor before the window closes.
void TSetupForm::abcPicBtn1Click() {
  StoreSettings();
  LoadSettings();
  close();
}

// Skips StoreSettings, so typed numbers are dropped. What the handlers have written at once, such
// as the method and the grouping, stays.
void TSetupForm::CancelClick() {
  close();
}

// The reset works on the main window's settings, not on the controls, so they are loaded
// afterwards. It takes the number of model layers, which is the last row's index plus one.
void TSetupForm::abcPicBtn3Click() {
  TMainForm& f = Form();
  ResetInversionSettings(f, f.TModelSection2d1->LastRow + 1);
  ShowModelSummary();
  LoadSettings();
}

// Brings the dependent controls into line with the chosen method and stores the method at once.
// LoadSettings calls it too; when the method already equals the stored one, nothing is written and
// the summary is not recomputed.
void TSetupForm::ComboBox10Change() {
  TMainForm& f = Form();
  const int style = ComboBox10->currentIndex();
  GroupBox4->setEnabled(style == kFocused || f.inversionMenus.Robust);
  // The smoothing factor is locked only when `optimdf` is on, Method is 0 and the chosen method is
  // neither Occam nor Focused.
  ComboBox3->setEnabled(style == kOccam || style == kFocused || !f.inversionMenus.optimdf ||
                        f.inversionMenus.Method != 0);
  if (style >= 0 && style < static_cast<int>(std::size(kMethodHints)))
    ComboBox10->setToolTip(kMethodHints[style]);
  // Only for a window on screen, so that loading the settings before it is shown changes neither
  // value. The focused method raises a factor below 0.01: 0.005 becomes 0.01 and 0.02 stays. This
  // changes the box; DampingFac follows when StoreSettings reads it.
  if (style == kFocused && isVisible()) {
    double factor = 0.0;
    if (Take(ComboBox3->currentText(), 0.00001, 5.0, factor) && factor < 0.01)
      ComboBox3->setEditText("0.01");
    if (f.inversion.StartModelAsApriori == 1) f.inversion.StartModelAsApriori = 0;
  }
  if (style != f.inversion.InversionStyle) {
    f.inversion.InversionStyle = style;
    ShowModelSummary();
  }
}

// Redraws the ratio picture while the user types; text that is not yet a number in range leaves
// the last picture. The longer axis stays at 20 pixels and the other shrinks: a ratio of 0.5 gives
// 20 by 10, a ratio of 2 gives 10 by 20.
void TSetupForm::ComboBox4Change() {
  const double ratio = StrToFloatInRange(Std(ComboBox4->currentText()), 0.001, 100.0, true);
  if (ratio == NoValue || !std::isfinite(ratio)) return;
  int width = kShapeSize, height = kShapeSize;
  if (ratio <= 1.0)
    height = static_cast<int>(std::nearbyint(kShapeSize * ratio));
  else
    width = static_cast<int>(std::nearbyint(kShapeSize / ratio));
  // The list's place in the window is known only after the layout has run, which is why showEvent
  // calls this again. shapeRect_ is centred on the list's height: for a top of 100, a height of 24
  // and a picture 10 high, its top is 100 + 12 - 5 = 107.
  const QRect list(ComboBox4->mapTo(this, QPoint(0, 0)), ComboBox4->size());
  const int top = static_cast<int>(std::nearbyint(list.top() + list.height() / 2.0 - height / 2.0));
  shapeRect_ = QRect(list.right() + 4, top, width, height);
  // Centred in the 24 pixel host: a 20 by 10 picture sits at (2, 7).
  Shape1->setGeometry((kShapeSize + 4 - width) / 2, (kShapeSize + 4 - height) / 2, width, height);
  Shape1->update();
}

// Without data the box springs back to unchecked; setChecked sends no `clicked`, so this does not
// run again. Switching the grouping off discards it, and switching it on again starts from
// ungrouped layers.
void TSetupForm::CheckBox15Click() {
  TMainForm& f = Form();
  if (!f.flags.HasData) CheckBox15->setChecked(false);
  f.inversion.GroupCells = CheckBox15->isChecked();
  if (!f.inversion.GroupCells) f.inversion.LayerGroups = Points();
  SyncLayerGroups();
  ShowModelSummary();
}

// Keeps LayerGroups at one entry per model layer while grouping is on and empty while it is off. A
// list of the right length keeps the user's grouping; any other length means that it belongs to
// another layer count, so it is replaced.
void TSetupForm::SyncLayerGroups() {
  TMainForm& f = Form();
  InversionSettings& inv = f.inversion;
  const int layers = f.TModelSection2d1->LastRow + 1;
  if (f.flags.HasData && CheckBox15->isChecked()) {
    AdvStringGrid1->setEnabled(true);
    if (inv.LayerGroups.Length() != layers) inv.LayerGroups = UngroupedLayers(layers);
  } else {
    inv.LayerGroups = Points();
    AdvStringGrid1->setEnabled(false);
  }
  FillGrid();
  RepaintOverlay();
}

bool TSetupForm::SetGroupWidth(int layer, int width) {
  // The qv:: prefix is needed here and in SetNewLayerIndex: the member's name hides the free
  // function that does the work.
  return qv::SetGroupWidth(Form().inversion.LayerGroups, layer, width);
}

bool TSetupForm::SetNewLayerIndex(int layer, int index) {
  return qv::SetNewLayerIndex(Form().inversion.LayerGroups, layer, index);
}

void TSetupForm::PutCell(int column, int row, int value) {
  QTableWidgetItem* item = AdvStringGrid1->item(row, column);
  // An existing item is reused, not replaced: FillGrid also runs from within itemChanged, whose
  // sender still holds the edited item.
  if (!item) {
    item = new QTableWidgetItem;
    AdvStringGrid1->setItem(row, column, item);
  }
  item->setData(Qt::EditRole, value);
  item->setTextAlignment(Qt::AlignCenter);
  item->setToolTip(GridHint(column));
  if (column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

// Rewrites the whole table from LayerGroups. Entry i goes to row i + 1, and the new layer index,
// stored from 0, is shown from 1. At least two rows remain, so an empty grouping still has a row
// under the titles.
void TSetupForm::FillGrid() {
  const Points& groups = Form().inversion.LayerGroups;
  // A plain flag, not a counter: it is down when this method returns, so FillGrid must not be
  // called while LoadSettings is still filling its controls.
  filling_ = true;
  AdvStringGrid1->setRowCount(std::max(2, groups.Length() + 1));
  const char* titles[] = {"N", "Width", "Layer"};
  for (int c = 0; c < 3; ++c) {
    auto* title = new QTableWidgetItem(titles[c]);
    title->setFlags(Qt::ItemIsEnabled);
    title->setTextAlignment(Qt::AlignCenter);
    AdvStringGrid1->setItem(0, c, title);
  }
  for (int i = 0; i < groups.Length(); ++i) {
    PutCell(0, i + 1, i + 1);
    PutCell(1, i + 1, groups[i].x);
    PutCell(2, i + 1, groups[i].y + 1);
  }
  AdvStringGrid1->setToolTip(CheckBox15->isChecked() ? QString() : GridHint(-1));
  AdvStringGrid1->viewport()->update();
  filling_ = false;
}

bool TSetupForm::AdvStringGrid1CellValidate(int column, int row, const std::string& text) {
  Points& groups = Form().inversion.LayerGroups;
  const int entry = row - 1;
  // Titles, the number column and rows without an entry are refused before the list is indexed.
  if ((column != 1 && column != 2) || entry < 0 || entry >= groups.Length()) return false;
  int value = 0;
  bool accepted = false;
  if (!ParseInteger(text, value)) {
    platform::ShowMessage("'" + text + "' is not a valid integer value",
                          platform::MessageKind::Error);
  } else {
    // The layer column is typed from 1 and stored from 0, so a typed 3 becomes index 2.
    accepted = column == 1 ? SetGroupWidth(entry, value) : SetNewLayerIndex(entry, value - 1);
  }
  // Done for refused input too: it puts the stored value back into the cell in place of the typed
  // text.
  FillGrid();
  ShowModelSummary();
  RepaintOverlay();
  return accepted;
}

void TSetupForm::AdvStringGrid1RightClick(int column, int row) {
  Points& groups = Form().inversion.LayerGroups;
  const int entry = row - 1;
  if ((column != 1 && column != 2) || entry < 0 || entry >= groups.Length()) return;
  const bool widths = column == 1;
  // Widths are accepted from 1 to 99, heights from 1 to 8. The offered width is cut to 99 so that
  // the first suggestion does not exceed the limit.
  const int most = widths ? 99 : 8;
  std::string offered = widths ? std::to_string(std::min(groups[entry].x, 99)) : "1";
  // Asked again until the answer is a whole number in range; Cancel leaves it.
  for (;;) {
    const std::optional<std::string> answer = platform::InputBox(
        widths ? "Set widths" : "Set heights", widths ? "Set widths" : "Set heights", offered);
    if (!answer) return;
    int value = 0;
    if (ParseInteger(*answer, value) && value >= 1 && value <= most) {
      if (widths)
        SetWidthsFrom(groups, entry, value);
      else
        SetHeightsFrom(groups, entry, value);
      break;
    }
    // The refused text is offered again so that the user can correct it instead of typing it anew.
    offered = *answer;
  }
  FillGrid();
  ShowModelSummary();
  RepaintOverlay();
}

QString TSetupForm::GridHint(int column) const {
  switch (column) {
    case 0:
      return "Index of models old layer";
    case 1:
      return "Width of block in new layer(in cells number). Edit this value in table or use right "
             "click to apply value for all values";
    case 2:
      return "New layer index. You can change layers height by layers grouping. Edit this value in "
             "table or use right click to apply value for all values";
    default:
      return "Use \"Cell grouping\" options to decrease number of parameters";
  }
}

// Writes the number of data points and of model unknowns to the status line. A visible layered
// model reports nodes, a visible polygon chart its polygons, and everything else its blocks.
// Without data it returns before touching the table or the status line.
void TSetupForm::ShowModelSummary() {
  TMainForm& f = Form();
  if (!f.flags.HasData) return;
  FillGrid();
  int points = 0;
  for (const source& s : f.data.Sources) points += ReceiverCount(s);
  const TTModelSection2d& section = *f.TModelSection2d1;
  const std::string head = std::to_string(points) + " points,  ";
  // The blocks are the calculation object's parameters once it has the model: the cells
  // that "Group cutted off cells" joins to their row's edge are no blocks of their own.
  const int parameters =
      !section.LayeredMode || f.display.ModelType == 0 ? f.TransferModelToSolver() : -1;
  // The layered model's unknowns are its boundary nodes, the polygon model's its bodies.
  if (section.LayeredMode && !f.PolygonChartVisible && section.isVisible()) {
    int nodes = 0;
    for (const layer& l : section.Layers) nodes += l.Boundary.Length();
    f.ShowStatus(7, head + std::to_string(nodes) + " nodes");
    return;
  }
  if (f.PolygonChartVisible && f.PolygonChart1) {
    int bodies = 0;
    for (const SPolygon& group : f.PolygonChart1->Model.polygons) bodies += group.Length();
    // One body is not counted, and an empty model stays at 0: groups of 3 and 2 bodies give 4
    // polygons.
    f.ShowStatus(7, head + std::to_string(std::max(bodies - 1, 0)) + " polygons");
    return;
  }
  const int blocks = parameters >= 0
                         ? parameters
                         : InversionBlockCount(f.inversion.LayerGroups, f.inversion.GroupCells,
                                               section.LastColumn + 1, section.LastRow + 1);
  f.ShowStatus(7, head + std::to_string(blocks) + " blocks");
}

// The model section has precedence; the pseudo section is taken only when that one is not visible.
platform::Chart* TSetupForm::OverlayChart() const {
  TMainForm& f = Form();
  if (f.TModelSection2d1 && f.TModelSection2d1->isVisible()) return f.TModelSection2d1;
  if (f.PseudoSection2d3 && f.PseudoSection2d3->isVisible()) return f.PseudoSection2d3;
  return nullptr;
}

void TSetupForm::RepaintOverlay() {
  if (overlayChart_) overlayChart_->update();
}

void TSetupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TMainForm& f = Form();
  // Hooks only once. If the hook were saved again while the overlay is installed, savedAfterDraw_
  // would hold the overlay itself and each repaint would call itself without end.
  if (!overlayChart_) {
    overlayChart_ = OverlayChart();
    if (overlayChart_) {
      savedAfterDraw_ = overlayChart_->OnAfterDraw;
      platform::Chart* chart = overlayChart_;
      // The chart's former hook runs first, so the outlines lie on top of what it draws. The
      // grouping is read at paint time, so RepaintOverlay is all that an edit needs.
      overlayChart_->OnAfterDraw = [this, chart](QPainter& painter) {
        if (savedAfterDraw_) savedAfterDraw_(painter);
        const TMainForm& form = Form();
        DrawInversionGridOverlay(painter, *chart, *form.TModelSection2d1,
                                 form.inversion.LayerGroups, form.inversion.GroupCells);
      };
    }
  }
  // The model may have got another number of layers while the window was hidden.
  if (f.inversion.LayerGroups.Length() != f.TModelSection2d1->LastRow + 1) SyncLayerGroups();
  ShowModelSummary();
  ComboBox4Change();
  RepaintOverlay();
}

// Gives the chart its own hook back and repaints it to remove the outlines. The pointer is cleared
// so that the destructor does not restore a second time and the next show picks the chart that is
// visible then.
void TSetupForm::hideEvent(QHideEvent* event) {
  if (overlayChart_) {
    overlayChart_->OnAfterDraw = savedAfterDraw_;
    overlayChart_->update();
    overlayChart_ = nullptr;
    savedAfterDraw_ = nullptr;
  }
  QDialog::hideEvent(event);
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvStringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Right presses end here, even outside the cells, so the table does not also handle them as a
    // selection. The position is relative to the viewport, as indexAt expects.
    if (mouse->button() == Qt::RightButton) {
      const QModelIndex index = AdvStringGrid1->indexAt(mouse->position().toPoint());
      if (index.isValid()) AdvStringGrid1RightClick(index.column(), index.row());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
