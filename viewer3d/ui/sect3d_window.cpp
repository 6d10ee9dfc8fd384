/*
 * Runs the 3D sections viewer's window: it builds the controls, ties them to the scene and keeps
 * table, line plan, slice and 3D view in step. An edit of a coordinate goes through CellValidate
 * or PasteIntoTable into the scene's rows, AfterLineChange rebuilds the rows touched, and
 * RefreshScene brings extents, colour limits, slice, plan and view up to date. The scene's rows
 * are the data and the table cells their text, so a refused edit is undone by writing the cells
 * again from the row. Settings travel between the controls and the caller's kept state through
 * TakeKept and StoreKept, the latter called after nearly every change. Closing writes the lines
 * into the model files once per showing.
 */
#include "viewer3d/ui/sect3d_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/script_runner.h"
#include "platform/ui/string_grid.h"
#include "presentation/ui/buffer_sections.h"
#include "presentation/ui/surfer_runner.h"
#include "sections/grad_palette.h"
#include "state/kept_display.h"
#include "viewer3d/slice_surfer.h"
#include "viewer3d/ui/line_sections.h"
#include "viewer3d/ui/slice_surfer_form.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/ui/view3d_scales.h"
#include "viewer3d/viewer_main_link.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// SetRowCells writes the coordinate cells with this text at 0 decimals and PasteIntoTable compares
// cells against it to find edits. Both must format alike, or untouched cells would count as
// changed.
QString Coordinate(double v, int decimals) {
  return Q(FormatValue(v, decimals, true));
}

}  // namespace

// The three callbacks get working defaults here and are called through the members later, so
// replacing them after construction takes effect. Start states are set before the signals are
// connected, so no handler runs while the widgets it uses are still missing.
Tsect3dfrm::Tsect3dfrm(Viewer3DState& kept, QWidget* parent) : QDialog(parent), kept_(kept) {
  setWindowTitle("3D sections viewer");
  Ask = [this](const QString& q) {
    return QMessageBox::question(this, windowTitle(), q) == QMessageBox::Yes;
  };
  Inform = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m); };
  PickModelFile = [this] {
    return QFileDialog::getOpenFileName(this, {}, {}, "2D model files (*.mod2d *.inv)");
  };

  auto* layout = new QVBoxLayout(this);
  auto* tools = new QToolBar(this);
  layout->addWidget(tools);
  tools
      ->addAction("Open", this,
                  [this] {
                    const QString projects = "Project file (*.prj)";
                    // The dialog starts on this filter and writes back the one chosen, which alone
                    // decides how the file is read: the project filter gives index 1, the borehole
                    // filter 2, whatever the file's extension.
                    QString filter = projects;
                    const QString name = QFileDialog::getOpenFileName(
                        this, {}, {}, projects + ";;Boreholes (*.crt)", &filter);
                    if (!name.isEmpty()) OpenFile(name.toStdString(), filter == projects ? 1 : 2);
                  })
      ->setToolTip("Open 3D multisection project");
  tools
      ->addAction("Save", this,
                  [this] {
                    const QStringList filters{"Project file (*.prj)", "XY plane (*.dat)",
                                              "Voxler 3d grid (*.dat)", "kml map (*.kml)"};
                    // The position in the list picks the format, since SaveFile counts from 1: the
                    // kml filter stands at index 3 and is passed as 4. Reordering the list changes
                    // what gets written.
                    QString filter = filters[0];
                    const QString name =
                        QFileDialog::getSaveFileName(this, {}, {}, filters.join(";;"), &filter);
                    if (!name.isEmpty())
                      SaveFile(name.toStdString(), static_cast<int>(filters.indexOf(filter)) + 1);
                  })
      ->setToolTip("Save 3D multisection project");
  tools->addAction("Add", this, [this] { AddRow(); })
      ->setToolTip("Add row to table. Every row may be used  for one mod2d file.");
  tools->addAction("Remove", this, [this] { RemoveCurrentRow(); })
      ->setToolTip(
          "Remove current row from table. If row contains mod2d model, it will be removed from "
          "project.");
  tools->addSeparator();
  SpeedButton9 = new QToolButton(this);
  SpeedButton9->setText("XY");
  SpeedButton9->setCheckable(true);
  SpeedButton9->setChecked(true);
  SpeedButton9->setToolTip("XY plane visibility");
  tools->addWidget(SpeedButton9);
  abcPicSpeedBtn1 = new QToolButton(this);
  abcPicSpeedBtn1->setToolTip(
      "Select type of cutting XY plane construction.\r\nAbsolute depth(constant) or\r\nDepth from "
      "surface(>0)  ");
  tools->addWidget(abcPicSpeedBtn1);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setToolTip("Sets active parameter to plot image");
  ComboBox1->setVisible(false);
  tools->addWidget(ComboBox1);
  Edit1 = new QLineEdit("0", this);
  Edit1->setToolTip("Sets depth of XY plane cutting ");
  Edit1->setMaximumWidth(70);
  tools->addWidget(Edit1);
  tools->addAction("Build XY slices in surfer", this, [this] { SpeedButton14Click(); })
      ->setObjectName("SpeedButton14");
  tools->addAction("Multi sections", this, [this] { MultiSectionsClick(); })
      ->setObjectName("MultiSections");
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  tools->addWidget(up);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  tools->addWidget(down);

  PageControl1 = new QTabWidget(this);
  layout->addWidget(PageControl1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->addWidget(new QLabel(StatusBar1), 1);
  StatusPanel1 = new QLabel(StatusBar1);
  StatusBar1->addWidget(StatusPanel1, 1);
  layout->addWidget(StatusBar1);
  auto* split = new QSplitter(Qt::Horizontal);
  AdvStringGrid1 = new QTableWidget(2, kColumns, split);
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "File Name", "X0", "Y0", "X1", "Y1", "v"});
  AdvStringGrid1->verticalHeader()->setVisible(false);
  const int widths[kColumns] = {20, 127, 70, 71, 66, 72, 27};
  for (int c = 0; c < kColumns; ++c) AdvStringGrid1->setColumnWidth(c, widths[c]);
  // Columns 2 to 5 hold X0, Y0, X1, Y1. The same range is tested in the itemChanged handler,
  // CellValidate and PasteIntoTable, so a change of the column layout has to be made in all of
  // them.
  AdvStringGrid1->setItemDelegate(new platform::StringGridDelegate(
      AdvStringGrid1, [](int, int column) { return column >= 2 && column <= 5; }));
  // Two filters are needed: key presses reach the table itself, while mouse presses in an item
  // view reach its viewport.
  AdvStringGrid1->installEventFilter(this);
  AdvStringGrid1->viewport()->installEventFilter(this);
  Chart1 = new platform::Chart(split);
  Chart1->BottomAxis().Title.text = "X";
  Chart1->LeftAxis().Title.text = "Y";
  Chart1->LeftAxis().EqualScale = true;
  Chart1->Legend.visible = false;
  Series1 = new platform::LineSeries(Chart1);
  Series1->XOrder = platform::ValueOrder::None;
  Series1->LinePen.width = 2;
  Series1->Pointer.visible = true;
  Series1->Pointer.style = platform::PointerStyle::Circle;
  Series1->Pointer.horizSize = Series1->Pointer.vertSize = 3;
  // The colourless points that DrawLinesPlan adds as breaks between lines lie on a line's last
  // point; without this they would get a circle of their own.
  Series1->OnPointerStyle = [this](int index, platform::SeriesPointer& pointer) {
    if (Series1->PointColor(index) == platform::kColorNone)
      pointer.style = platform::PointerStyle::Nothing;
  };
  split->setStretchFactor(1, 1);
  PageControl1->addTab(split, "Lines");
  auto* view3d = new QWidget;
  auto* view3dLayout = new QVBoxLayout(view3d);
  view3dLayout->setContentsMargins(0, 0, 0, 0);
  View3DPage = new TView3DPage(Scene);
  View3DScales = new TView3DScales(*View3DPage);
  // The page gets the address of the member, so ViewerBoreholes can be refilled by
  // LoadBoreholesFile without handing it over again.
  View3DPage->Boreholes = &ViewerBoreholes;
  view3dLayout->addWidget(View3DScales);
  view3dLayout->addWidget(View3DPage, 1);
  PageControl1->addTab(view3d, "3D View");
  View3DPage->PopupMenu1->addAction("Copy slice to map", this, [this] {
    if (!CopySliceToMap() && Inform)
      Inform(
          "There is no XY slice to copy: switch the XY plane on and give it a depth that "
          "cuts the sections.");
  });
  View3DPage->PopupMenu1->addAction("Remove slice", this, [this] { RemoveSliceFromMap(); });
  AddViewTools(*tools);
  auto* options = new QWidget;
  auto* optionsLayout = new QVBoxLayout(options);
  auto* limits = new QGroupBox("Color scale limits");
  auto* limitsLayout = new QHBoxLayout(limits);
  MSextmin = new QLineEdit;
  MSextmax = new QLineEdit;
  MSuseext = new QCheckBox("Automatic color scale");
  MSuseext->setChecked(true);
  MSextmin->setEnabled(false);
  MSextmax->setEnabled(false);
  limitsLayout->addWidget(MSextmin);
  limitsLayout->addWidget(MSextmax);
  limitsLayout->addWidget(MSuseext);
  optionsLayout->addWidget(limits);
  CheckBox5 = new QCheckBox("Draw boreholes");
  CheckBox5->setChecked(true);
  optionsLayout->addWidget(CheckBox5);
  optionsLayout->addStretch();
  PageControl1->addTab(options, "Options");
  resize(900, 560);

  AdvStringGrid1->setRowCount(1);
  platform::SetGridCellText(*AdvStringGrid1, 0, 0, "1");

  // itemChanged also fires for cells the program writes; filling_ marks those, so they are not
  // taken for edits by the user. A refused coordinate is put back by SetRowCells, while an
  // accepted one stays as typed.
  connect(AdvStringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    const int row = item->row(), column = item->column();
    // Ticking a box arrives as an item change too. It only sets the row's flag, so no geometry is
    // rebuilt.
    if (column == 6) {
      const int index = row + 1;
      if (index >= 0 && index < static_cast<int>(Scene.Rows.size()))
        Scene.Rows[index].Visible = item->checkState() == Qt::Checked;
      return;
    }
    if (column >= 2 && column <= 5 && !CellValidate(column, row, item->text())) SetRowCells(row);
  });
  // The current row's line is drawn in red, so the plan depends on the selection as well as on the
  // scene.
  connect(AdvStringGrid1, &QTableWidget::currentCellChanged, this, [this] { DrawLinesPlan(); });
  connect(SpeedButton9, &QToolButton::toggled, this, [this](bool on) {
    Slice.Visible = on;
    abcPicSpeedBtn1->setVisible(on);
    Edit1->setVisible(on);
    RebuildSlice();
  });
  connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
    View3DPage->DrawBoreholes = on;
    StoreKept();
    View3DPage->update();
  });
  connect(abcPicSpeedBtn1, &QToolButton::clicked, this, [this] { ToggleSliceMode(); });
  // textEdited comes from typing and not from setText, so the code that fills the field itself
  // decides when the slice is rebuilt.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) { SetSliceDepthText(t); });
  connect(up, &QToolButton::clicked, this, [this] { SpinSlice(true); });
  connect(down, &QToolButton::clicked, this, [this] { SpinSlice(false); });
  // activated comes from the user's choice and not from setCurrentIndex, so refilling the list in
  // FillTable does not start a change of parameter.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ChangeParameter(index); });
  connect(MSuseext, &QCheckBox::toggled, this, [this](bool on) {
    MSextmin->setEnabled(!on);
    MSextmax->setEnabled(!on);
    Scene.AutomaticColorScale = on;
    ShowColorLimits();
  });
  // Both fields are judged together, and a pair that fails leaves the scene's limits as they were.
  // For example 10 and 5, or 10 and 10, are refused because the upper limit must be greater; 0 and
  // 100 pass for a linear parameter but not for a logarithmic one.
  auto typedLimit = [this] {
    const double lo = StrToValue(MSextmin->text().toStdString());
    const double hi = StrToValue(MSextmax->text().toStdString());
    if (lo == NoValue || hi == NoValue || !(hi > lo)) return;
    const int p = std::clamp(Scene.ActiveParam, 0, 3);
    if (Scene.ParamIsLog[p] && !(lo > 0.0)) return;  // no logarithm of the colour scale
    Scene.ColorLimits[p] = {lo, hi};
    StoreKept();
    View3DPage->update();
  };
  connect(MSextmin, &QLineEdit::editingFinished, this, typedLimit);
  connect(MSextmax, &QLineEdit::editingFinished, this, typedLimit);

  // Comes last because it writes into the widgets, the 3D page and the palette texture, which must
  // exist by then.
  TakeKept();
}

// Copies the kept settings one way, into the scene, the slice and the controls, without rebuilding
// the slice or storing anything back. It can therefore run again before a later showing.
void Tsect3dfrm::TakeKept() {
  // Kept as a picture number: 0 is the absolute level and any other value the depth below the
  // surface. StoreKept writes 0 or 1 to match.
  Slice.Mode =
      kept_.PictureButtonImage == 0 ? SliceMode::AbsoluteLevel : SliceMode::DepthBelowSurface;
  if (!kept_.Edit1.empty()) Slice.DepthText = kept_.Edit1;
  // A kept range is a complex number with the minimum in its real part and the maximum in its
  // imaginary part. If fewer than four are kept, the remaining parameters hold on to their present
  // limits.
  for (int p = 0; p < 4 && p < kept_.Ranges.Length(); ++p)
    Scene.ColorLimits[p] = {kept_.Ranges[p].re, kept_.Ranges[p].im};
  Edit1->setText(Q(Slice.DepthText));
  abcPicSpeedBtn1->setText(Slice.Mode == SliceMode::AbsoluteLevel ? "Level" : "Depth");
  {
    // Quietly: their handlers would keep the window's state before all of it is taken.
    const QSignalBlocker quietBoreholes(CheckBox5), quietScale(MSuseext);
    CheckBox5->setChecked(kept_.CheckBox5);
    MSuseext->setChecked(kept_.MSuseext);
  }
  // With the signals blocked the handlers did not run, so their effects on the page, the scene and
  // the two limit fields are applied by hand here.
  View3DPage->DrawBoreholes = kept_.CheckBox5;
  Scene.AutomaticColorScale = kept_.MSuseext;
  MSextmin->setEnabled(!kept_.MSuseext);
  MSextmax->setEnabled(!kept_.MSuseext);
  if (!kept_.Palette.empty())
    Palette.PaletteFromString(kept_.Palette);
  else
    Palette.ApplyDefaultPreset();
  // Set once the palette is filled, so that the kept flag has the last word, and before the
  // texture is built from the palette.
  Palette.Stepped = kept_.PaletteStepped;
  View3DPage->BuildPaletteTexture(Palette);
}

// Writes the settings as a whole rather than the one that changed, so a call made halfway through
// TakeKept would overwrite kept values not yet read. The palette is not written here. The depth
// comes from the slice, not from the field, so text being typed is kept only after RebuildSlice
// has read it.
void Tsect3dfrm::StoreKept() {
  kept_.PictureButtonImage = Slice.Mode == SliceMode::AbsoluteLevel ? 0 : 1;
  kept_.Edit1 = Slice.DepthText;
  kept_.MSuseext = MSuseext->isChecked();
  kept_.CheckBox5 = CheckBox5->isChecked();
  arofcomplexM ranges(4);
  for (int p = 0; p < 4; ++p) ranges[p] = {Scene.ColorLimits[p].Min, Scene.ColorLimits[p].Max};
  kept_.Ranges = ranges;
}

// Writes a scene row into its table cells; a table row with no scene row behind it just gets its
// alignment. The guard is a plain flag that ends up false, so a caller that sets filling_ itself
// must not expect it to hold after this call.
void Tsect3dfrm::SetRowCells(int gridRow) {
  filling_ = true;
  const int index = gridRow + 1;
  if (index < static_cast<int>(Scene.Rows.size())) {
    const fdata& r = Scene.Rows[index];
    platform::SetGridCellText(*AdvStringGrid1, gridRow, 0, QString::number(index));
    platform::SetGridCellText(
        *AdvStringGrid1, gridRow, 1,
        index == 1 ? QString("Current line") : Q(FileNameWithoutFolder(r.FileName)));
    // The cells show the two ends of the line; points between them do not appear in the table and
    // stay untouched by edits of the ends.
    if (!r.Line.empty()) {
      platform::SetGridCellText(*AdvStringGrid1, gridRow, 2, Coordinate(r.Line.front().x, 0));
      platform::SetGridCellText(*AdvStringGrid1, gridRow, 3, Coordinate(r.Line.front().y, 0));
      platform::SetGridCellText(*AdvStringGrid1, gridRow, 4, Coordinate(r.Line.back().x, 0));
      platform::SetGridCellText(*AdvStringGrid1, gridRow, 5, Coordinate(r.Line.back().y, 0));
    }
    // The tick's item does not exist until the row is first filled. The table owns it from setItem
    // on, and later calls reuse it.
    auto* tick = AdvStringGrid1->item(gridRow, 6);
    if (!tick) AdvStringGrid1->setItem(gridRow, 6, tick = new QTableWidgetItem);
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(r.Visible ? Qt::Checked : Qt::Unchecked);
  }
  for (int c = 0; c < kColumns; ++c)
    if (auto* item = AdvStringGrid1->item(gridRow, c)) item->setTextAlignment(Qt::AlignCenter);
  filling_ = false;
}

// Sizes the table from the scene, with one row as the least: five scene rows give four table rows,
// and an empty scene gives max(1, -1) = 1. The size is made an int before the subtraction, as an
// unsigned zero minus one would wrap round.
void Tsect3dfrm::FillTable() {
  // Table row t shows row t + 1 of the scene: the slice row has none.
  AdvStringGrid1->setRowCount(std::max<int>(1, static_cast<int>(Scene.Rows.size()) - 1));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) SetRowCells(r);
  // A row is always current, so that the plan shows one line in red.
  if (AdvStringGrid1->currentRow() < 0 ||
      AdvStringGrid1->currentRow() >= AdvStringGrid1->rowCount())
    AdvStringGrid1->setCurrentCell(0, 1);
  ComboBox1->clear();
  ComboBox1->addItems({"Resistivity", "Polarizability"});
  ComboBox1->setCurrentIndex(0);
  // The choice of parameter appears only if the first line row holds more than one set of values;
  // with a single set there is nothing to switch to.
  ComboBox1->setVisible(Scene.Rows.size() > 1 && Scene.Rows[1].Values.size() > 1);
  RefreshScene();
}

// Rebuilds the series from scratch, starting at row 1 to leave out the slice row. With no current
// cell currentRow() is -1, which makes current 0, so no line turns red.
void Tsect3dfrm::DrawLinesPlan() {
  Series1->Clear();
  const int current = AdvStringGrid1->currentRow() + 1;
  for (size_t r = 1; r < Scene.Rows.size(); ++r) {
    const auto& line = Scene.Rows[r].Line;
    if (line.empty()) continue;
    const platform::ChartColor colour =
        static_cast<int>(r) == current ? platform::kRed : platform::kBlack;
    for (const PlanPoint& p : line) Series1->AddXY(p.x, p.y, {}, colour);
    // A point of no colour after the last one: no segment joins this line to the next.
    Series1->AddXY(line.back().x, line.back().y, {}, platform::kColorNone);
  }
  // The lines' extent with a margin, so that a line on the frame stays visible.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (Series1->Extent(true, false, x0, x1) && Series1->Extent(false, false, y0, y1)) {
    // One margin, 5 % of the larger extent, serves both axes. Lines covering X 0 to 1000 and Y 0
    // to 200 get 50, so the axes run from -50 to 1050 and from -50 to 250. A line running straight
    // north still gets a bottom axis of some width, and the 1e-6 keeps the margin above zero when
    // the points coincide.
    const double margin = 0.05 * std::max({x1 - x0, y1 - y0, 1e-6});
    Chart1->BottomAxis().SetMinMax(x0 - margin, x1 + margin);
    Chart1->LeftAxis().SetMinMax(y0 - margin, y1 + margin);
  }
  Chart1->Invalidate();
}

// The common last step after the rows have changed. It does not build the line rows, so callers do
// that first, as AfterLineChange and LoadModelIntoRow do; the extents are computed ahead of the
// steps that follow.
void Tsect3dfrm::RefreshScene() {
  Scene.ComputeSceneExtents();
  ShowColorLimits();
  RebuildSlice();
  DrawLinesPlan();
  View3DPage->update();
}

// The active parameter is clamped because there are four pairs of limits. The fields show one
// decimal, while the scene keeps the full values. Setting the text does not emit editingFinished,
// so showing the limits is not taken for typing them.
void Tsect3dfrm::ShowColorLimits() {
  Scene.UpdateColorLimits();
  const ColorLimit& limit = Scene.ColorLimits[std::clamp(Scene.ActiveParam, 0, 3)];
  MSextmin->setText(Coordinate(limit.Min, 1));
  MSextmax->setText(Coordinate(limit.Max, 1));
  StoreKept();
}

// Changes a copy of the line and puts it into the scene only when it still has length, so a false
// return leaves the row as it was. With a line from (0, 0) to (100, 0), typing 0 for X1 would
// bring both ends together and is refused.
bool Tsect3dfrm::CellValidate(int column, int gridRow, const QString& text) {
  const int index = gridRow + 1;
  if (column < 2 || column > 5 || index < 0 || index >= static_cast<int>(Scene.Rows.size()))
    return false;
  fdata& row = Scene.Rows[index];
  const double v = StrToValue(text.toStdString());
  if (v == NoValue || row.Line.empty()) return false;
  std::vector<PlanPoint> line = row.Line;
  // Columns 2 and 3 belong to the first point, 4 and 5 to the last; an even column is X and an odd
  // one Y. Column 5 is thus the Y of the last point.
  PlanPoint& end = column <= 3 ? line.front() : line.back();
  (column % 2 == 0 ? end.x : end.y) = v;
  if (!UsableLine(line)) return false;  // both ends on one point: no line to place
  row.Line = line;
  AfterLineChange({index});
  return true;
}

// Refreshes once after the whole list is built, so a paste over many rows costs a single slice
// rebuild instead of one per row.
void Tsect3dfrm::AfterLineChange(const std::vector<int>& rows) {
  for (int r : rows) Scene.BuildRow(r);
  RefreshScene();
}

// Reads into a local row first, so a file that fails leaves the scene unchanged; a failure with no
// error text returns false silently. On success the whole row is replaced, its line included, not
// just the model values.
bool Tsect3dfrm::LoadModelIntoRow(int gridRow, const std::string& fileName) {
  fdata row;
  std::string error;
  if (!Scene.LoadModelFile(fileName, row, error)) {
    if (!error.empty() && Inform) Inform(Q(error));
    return false;
  }
  const int index = gridRow + 1;
  // An index equal to the number of scene rows means append. With three scene rows, table row 2
  // gives index 3 and adds a row, while table row 3 gives 4 and is refused.
  if (index < 1 || index > static_cast<int>(Scene.Rows.size())) return false;
  if (index == static_cast<int>(Scene.Rows.size())) {
    Scene.Rows.push_back({});
    AdvStringGrid1->setRowCount(AdvStringGrid1->rowCount() + 1);
  }
  Scene.Rows[index] = std::move(row);
  Scene.BuildRowSoundings(index);
  Scene.BuildRow(index);
  SetRowCells(gridRow);
  RefreshScene();
  // A warning does not undo the load: the row is already in place and drawn, and the result is
  // still true.
  if (const std::string far = FarLineWarning(Scene, index); !far.empty() && Inform) Inform(Q(far));
  return true;
}

// The new row is a place to load a model file into. As long as its line is empty, CellValidate
// refuses coordinates typed there, since there are no end points to move.
void Tsect3dfrm::AddRow() {
  Scene.Rows.push_back({});
  AdvStringGrid1->setRowCount(static_cast<int>(Scene.Rows.size()) - 1);
  SetRowCells(AdvStringGrid1->rowCount() - 1);
}

// The slice row (0) and the current line (1) cannot be removed, so the first removable table row
// is 1, at scene index 2.
void Tsect3dfrm::RemoveCurrentRow() {
  const int index = AdvStringGrid1->currentRow() + 1;
  if (Scene.Rows.size() < 3 || index < 2 || index >= static_cast<int>(Scene.Rows.size())) return;
  // The scene goes first: removing the table row can move the current cell, which redraws the plan
  // from the scene at once.
  Scene.Rows.erase(Scene.Rows.begin() + index);
  AdvStringGrid1->removeRow(index - 1);
  Scene.ComputeSceneExtents();
  ShowColorLimits();
  DrawLinesPlan();
}

QString Tsect3dfrm::CopyFromTable() const {
  return platform::GridSelectionText(*AdvStringGrid1);
}

// Works in two passes: the block goes into the cells with the change handler muted, then each row
// is judged as a whole. Moving a line from (0, 0)-(100, 0) to (100, 0)-(200, 0) shows why: taken
// cell by cell, X0 = 100 would meet the old end and be refused, though the finished line is good.
void Tsect3dfrm::PasteIntoTable(const QString& text) {
  const int top = std::max(0, AdvStringGrid1->currentRow()), left = AdvStringGrid1->currentColumn();
  // Refuses a paste that starts in the number or name column; this also covers the -1 returned
  // when no cell is current.
  if (left < 2) return;
  filling_ = true;
  platform::PasteGridBlock(*AdvStringGrid1, top, left, platform::SplitGridText(text),
                           [](int, int column) { return column >= 2 && column <= 5; });
  filling_ = false;
  std::vector<int> changed;
  for (int gridRow = 0; gridRow < AdvStringGrid1->rowCount(); ++gridRow) {
    const int index = gridRow + 1;
    if (index >= static_cast<int>(Scene.Rows.size()) || Scene.Rows[index].Line.empty()) continue;
    std::vector<PlanPoint> line = Scene.Rows[index].Line;
    bool rowChanged = false;
    for (int c = 2; c <= 5; ++c) {
      PlanPoint& end = c <= 3 ? line.front() : line.back();
      double& value = c % 2 == 0 ? end.x : end.y;
      const QString cell = platform::GridCellText(*AdvStringGrid1, gridRow, c);
      const double v = StrToValue(cell.toStdString());
      // The number has to differ from the text shown, not from the stored value. A stored
      // coordinate with a fraction appears without it, and comparing numbers would cut the
      // fraction off in cells nobody pasted into.
      if (v != NoValue && cell != Coordinate(value, 0)) {
        value = v;
        rowChanged = true;
      }
    }
    if (rowChanged && UsableLine(line)) {
      Scene.Rows[index].Line = line;
      changed.push_back(index);
    }
    SetRowCells(gridRow);  // refused and untouched cells show the line as it is
  }
  if (!changed.empty()) AfterLineChange(changed);
}

// The prompts look at Ask and Inform when they are called; with no Ask set, a question is answered
// with no. The table is refilled only after the project has loaded.
bool Tsect3dfrm::LoadProjectFile(const std::string& fileName) {
  ProjectPrompts prompts;
  prompts.Ask = [this](const std::string& q) { return Ask && Ask(Q(q)); };
  prompts.Note = [this](const std::string& n) {
    if (Inform) Inform(Q(n));
  };
  std::string error;
  if (!LoadProject(Scene, fileName, prompts, error)) {
    if (Inform) Inform(Q(error));
    return false;
  }
  FillTable();
  return true;
}

bool Tsect3dfrm::OpenFile(const std::string& fileName, int filterIndex) {
  return filterIndex == 2 ? LoadBoreholesFile(fileName) : LoadProjectFile(fileName);
}

bool Tsect3dfrm::LoadBoreholesFile(const std::string& fileName) {
  if (!ReadBoreholeFile) return false;
  const std::string error = ReadBoreholeFile(fileName, ViewerBoreholes);
  if (!error.empty()) {
    if (Inform) Inform(Q(error));
    return false;
  }
  return true;
}

bool Tsect3dfrm::SaveProjectFile(const std::string& fileName) {
  return SaveProject(Scene, fileName);
}

// Takes visibility and depth from the controls, so callers that set a new depth put it into Edit1
// first. Whatever the result, the settings are stored at the end.
bool Tsect3dfrm::RebuildSlice() {
  Slice.Visible = SpeedButton9->isChecked();
  Slice.DepthText = Edit1->text().toStdString();
  // The window takes no input while the slice is built; the progress shows meanwhile.
  setEnabled(false);
  // The progress callback runs the event loop so that the label repaints. User input stays queued,
  // but paints and timers are handled, so code they reach may meet the slice half built.
  const bool built = BuildSlice(Scene, Slice, 0, [this](int inserted, int n) {
    StatusPanel1->setText(QString::fromStdString(SliceProgressText(inserted, n)));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  StatusPanel1->clear();
  setEnabled(true);
  StoreKept();
  return built;
}

void Tsect3dfrm::SetSliceDepthText(const QString& text) {
  // Left alone when the text is equal, as it is while typing: setText would throw the cursor to
  // the end of the field.
  if (Edit1->text() != text) Edit1->setText(text);
  // Unfinished text such as a lone minus sign is no number, and the slice stays as it is until the
  // text becomes one.
  if (StrToValue(text.toStdString()) != NoValue) RebuildSlice();
}

void Tsect3dfrm::ToggleSliceMode() {
  Slice.Mode = Slice.Mode == SliceMode::DepthBelowSurface ? SliceMode::AbsoluteLevel
                                                          : SliceMode::DepthBelowSurface;
  abcPicSpeedBtn1->setText(Slice.Mode == SliceMode::AbsoluteLevel ? "Level" : "Depth");
  if (StrToValue(Edit1->text().toStdString()) != NoValue) RebuildSlice();
  // Needed when the depth is no number: RebuildSlice, which stores too, is then skipped and the
  // new mode would not be kept.
  StoreKept();
}

// Up moves the depth towards zero and down away from it, by a factor of 1.2. From 100, down gives
// 120 and up gives 83.3, put into the field with no decimals; the next step starts from the text
// in the field.
void Tsect3dfrm::SpinSlice(bool up) {
  const double v = StrToValue(Edit1->text().toStdString());
  if (v == NoValue) return;
  Edit1->setText(Coordinate(up ? v / 1.2 : v * 1.2, 0));
  RebuildSlice();
}

void Tsect3dfrm::ChangeParameter(int index) {
  if (index < 0) return;
  Scene.ActiveParam = index;
  for (size_t r = 1; r < Scene.Rows.size(); ++r) Scene.BuildRow(static_cast<int>(r));
  // The automatic scale is switched on for a moment so that the limits are worked out for the new
  // parameter even when the user has fixed them. The tick box is not touched, so the StoreKept
  // inside ShowColorLimits still keeps the user's own choice.
  const bool automatic = Scene.AutomaticColorScale;
  Scene.AutomaticColorScale = true;
  Scene.ComputeSceneExtents();
  ShowColorLimits();
  Scene.AutomaticColorScale = automatic;
  DrawLinesPlan();
  RebuildSlice();
}

// Starts at row 2, as rows 0 and 1 are the slice and the current line. A file that cannot be
// written is reported and the loop goes on with the next.
void Tsect3dfrm::WriteLinesIntoModelFiles() {
  for (size_t r = 2; r < Scene.Rows.size(); ++r) {
    std::string error;
    if (!Scene.WriteGeocoordToModelFile(static_cast<int>(r), error) && Inform) Inform(Q(error));
  }
}

// Closing by the close box comes here twice, because QDialog::closeEvent rejects the dialog and so
// reaches done. The flag lets the first call do the work, and showEvent clears it for the next
// showing.
void Tsect3dfrm::FinishViewing() {
  if (finished_) return;
  finished_ = true;
  WriteLinesIntoModelFiles();
  StoreKept();
}

// Esc and the dialog's own buttons end here without a close event.
void Tsect3dfrm::done(int result) {
  // Must run before QDialog::done, which ends a modal exec: the caller then finds the kept
  // settings complete and the lines written.
  FinishViewing();
  QDialog::done(result);
}

void Tsect3dfrm::closeEvent(QCloseEvent* event) {
  FinishViewing();
  QDialog::closeEvent(event);
}

void Tsect3dfrm::showEvent(QShowEvent* event) {
  finished_ = false;
  QDialog::showEvent(event);
  DrawLinesPlan();
}

// Adds copy and paste to the table and loads a model by a right click on the number or name
// column. Returning true stops the event, so such a click does not move the current cell, even if
// the file choice is cancelled.
bool Tsect3dfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy)) {
      QApplication::clipboard()->setText(CopyFromTable());
      return true;
    }
    if (key->matches(QKeySequence::Paste)) {
      PasteIntoTable(QApplication::clipboard()->text());
      return true;
    }
  }
  if (watched == AdvStringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = AdvStringGrid1->indexAt(mouse->position().toPoint());
    if (at.isValid() && at.column() <= 1 && mouse->button() == Qt::RightButton && PickModelFile) {
      const QString name = PickModelFile();
      if (!name.isEmpty()) LoadModelIntoRow(at.row(), name.toStdString());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The settings window is made once and owned by this one, so what was entered there lasts between
// uses. The path runs from depth range and dialog through ordered depths and a runner to the
// script, and leaves early where one of these is lacking.
void Tsect3dfrm::SpeedButton14Click() {
  if (!srffrm) srffrm = new Tsrffrm(this);
  if (!ShowSliceSettings)
    ShowSliceSettings = [](Tsrffrm& settings) { return settings.exec() == QDialog::Accepted; };
  SliceDepthRange(Scene, Slice.Mode, srffrm->DMin, srffrm->DMax);
  srffrm->setWindowTitle(Slice.Mode == SliceMode::DepthBelowSurface ? "Depths from surface"
                                                                    : "Absolute depths ");
  // Called with the count unchanged but after the new DMin and DMax are in place, since scene or
  // slice mode may have changed since the last use.
  srffrm->SetSliceCount(srffrm->SpinEdit3->value());
  if (!ShowSliceSettings(*srffrm) || srffrm->SliceDepths.empty()) return;
  // Fewer than three rows means that there is no row beyond the slice and the current line.
  if (!ScripterPath || Scene.Rows.size() < 3) return;
  // A copy, so that the ordering below leaves the settings window's own list as it was.
  std::vector<double> depths = srffrm->SliceDepths;
  const bool stack = srffrm->CheckBox1->isChecked();
  OrderSliceDepths(depths, Slice.Mode, stack);
  // No direct route here: without a known runner the user is asked for one.
  if (!platform::IsExistingFile(*ScripterPath) && !SurferNotFound(*ScripterPath, AskScripterPath))
    return;
  const std::string& folder = platform::PrivateFolder();
  if (folder.empty()) {
    platform::ShowMessage("No private folder for the contouring program's files.",
                          platform::MessageKind::Error);
    return;
  }
  TGradPalette palette;
  if (!kept_.Palette.empty()) palette.PaletteFromString(kept_.Palette);
  palette.Stepped = kept_.PaletteStepped;
  Slice.Visible = SpeedButton9->isChecked();
  Scene.ComputeSceneExtents();
  std::string error;
  const auto script = ExportSlicesScript(Scene, Slice, palette, ChargeabilityScale, folder,
                                         srffrm->SpinEdit1->value(), srffrm->SpinEdit2->value(),
                                         depths, stack, error);
  // Done ahead of the error check, so the field agrees with the slice's depth text after a failed
  // export too. setText does not set off a rebuild here.
  Edit1->setText(QString::fromStdString(Slice.DepthText));
  if (!error.empty()) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  if (script) RunSurferScript(script, *ScripterPath);
}

// The window comes from the caller and may return with settings from an earlier use, so mode,
// panes, sections, indices and BindPane are set anew. Showing comes last, when the sections are
// already in place.
void Tsect3dfrm::MultiSectionsClick() {
  Tbufffrm* window = BufferWindow ? BufferWindow() : nullptr;
  if (!window) return;
  window->DisplayMode = buffermode::Lines;
  window->HideAllPanes();
  window->Sections = LineSections(Scene, ChargeabilityScale);
  window->LowestIndex = 1;
  window->StartIndex = 1;
  window->BindPane = nullptr;
  ShowSections(*window, 1, true);
  if (ShowBufferWindow) ShowBufferWindow(*window);
}

}  // namespace qv
