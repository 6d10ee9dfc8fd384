/*
 * Builds the borehole editor and keeps its grid, tool bar fields and chart in step with one list.
 * Boreholes holds the data, Current picks the one being edited, and objects_ holds the chart
 * objects at the same indices, so adding, removing or sorting boreholes must be matched there. A
 * typical edit checks that there is a borehole, changes it, calls FillLayerGrid to show the values
 * now held and SpeedButton6Click to fit the depths and redraw. Lengths are stored unscaled and
 * pass through LengthFactor on their way to and from the screen.
 */
#include "modeltools/ui/borehole_editor_form.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "modeltools/ui/borehole_chart.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/chart/ui/style_editors.h"
#include "platform/messages.h"
#include "presentation/ui/logging_plot_settings_form.h"

namespace qv {

namespace {

// The default behind ChooseFile. A cancelled dialog gives an empty path, which the callers take as
// nothing to do.
std::string AskFile(QWidget* parent, bool save, const QString& filters, int* filter) {
  QString selected;
  const QString name =
      save ? QFileDialog::getSaveFileName(parent, QString(), QString(), filters, &selected)
           : QFileDialog::getOpenFileName(parent, QString(), QString(), filters, &selected);
  // Reports which filter was chosen by its place in the list: the second of "A;;B" gives 1. A
  // selection not found gives -1, raised to 0, the first filter.
  if (filter) *filter = std::max(0, static_cast<int>(filters.split(";;").indexOf(selected)));
  return name.toStdString();
}

int ExecModal(QDialog& dialog) {
  return dialog.exec();
}

// The chart layer's brush editor on a layer's pattern and colour; the pattern comes
// back in 7 bits.
bool EditLayerPatternInBrushEditor(QWidget* parent, std::int32_t& pattern, std::int32_t& colour) {
  // The editor works on copies, so cancelling leaves the caller's pattern and colour as they were.
  int chosen = pattern;
  platform::ChartColor colorChosen = colour;
  if (!platform::EditPattern(chosen, colorChosen, parent)) return false;
  pattern = chosen;
  colour = colorChosen;
  return true;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The values are the grid's column numbers and must keep the order of the header labels set in
// BuildTable.
enum Column { kN = 0, kH = 1, kZ = 2, kC = 3, kCaption = 4 };

}  // namespace

// Shared by all editors; 0 means not chosen yet, and BuildBoreholeSeries then uses 2.
double Tbhfrm1::DefaultBoreholeWidth = 0.0;
// Dialogs are reached through static pointers, so one assignment replaces them for every editor.
std::string (*Tbhfrm1::ChooseFile)(QWidget*, bool, const QString&, int*) = &AskFile;
bool (*Tbhfrm1::EditPattern)(QWidget*, std::int32_t&,
                             std::int32_t&) = &EditLayerPatternInBrushEditor;
int (*Tbhfrm1::RunModal)(QDialog&) = &ExecModal;

Tbhfrm1::Tbhfrm1(QWidget* parent) : QDialog(parent) {
  setObjectName("bhfrm1");
  setWindowTitle("Add borehole data");
  resize(1000, 640);
  Settings = new Tcrsett(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  // BuildTools adds its bar to layout(), so the layout must exist by now. Being added first puts
  // the bar above the table and the chart.
  BuildTools();
  auto* split = new QSplitter(this);
  BuildTable();
  split->addWidget(AdvStringGrid1);
  Chart1 = new platform::Chart(split);
  split->addWidget(Chart1);
  split->setSizes({256, 744});
  layout->addWidget(split, 1);
  StatusBar1 = new QStatusBar(this);
  layout->addWidget(StatusBar1);

  // Chart: white, no legend or title, depth growing downward, ranges set by hand.
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->MarginLeft = 10;
  Chart1->BottomAxis().StartPosition = 5;
  Chart1->BottomAxis().EndPosition = 95;
  Chart1->LeftAxis().Inverted = true;
  Chart1->BottomAxis().SetAutomatic(false);
  Chart1->LeftAxis().SetAutomatic(false);
  Chart1->BottomAxis().Grid.visible = false;
  Chart1->LeftAxis().Grid.visible = false;
  Series1 = new platform::LineSeries(Chart1);
  Series1->ShowInLegend = false;
  // The column pictures were painted for the zoomed range, so they are painted again. The depth
  // axis is not refitted, which would override the range just restored.
  Chart1->OnUndoZoom = [this] { RedrawBoreholes(); };
  // The column pictures follow the chart's size.
  Chart1->OnResize = [this] {
    // Resizes that arrive before the window is visible are skipped.
    if (isVisible()) RedrawBoreholes();
  };
  Chart1->OnMouseMove = [this](QMouseEvent& e) {
    const platform::ChartAxis& x = Chart1->BottomAxis();
    const platform::ChartAxis& y = Chart1->LeftAxis();
    const double vx = x.PixelToValue(e.position().x());
    // Shows the depth as the axis labels do, with the factor's sign dropped. An axis value of 10
    // with offset 5 and factor -2 reads 30.
    const double vy = (y.PixelToValue(e.position().y()) + y.LabelOffset) * std::fabs(y.LabelFactor);
    StatusBar1->showMessage(Q(FormatValue(vx, 1, true) + " " + FormatValue(vy, 1, true)));
  };
  // The first column in list order that covers the mouse takes the press. Curves have an inactive
  // tool and are passed over.
  Chart1->OnMouseDown = [this](QMouseEvent& e) {
    for (int i = 0; i < Boreholes.Length() && i < static_cast<int>(objects_.size()); ++i) {
      platform::ChartImageTool* tool = objects_[static_cast<size_t>(i)].picture;
      if (tool && tool->Active && tool->ParentChart() == Chart1 && tool->Covers(e.position())) {
        PressColumn(i, e);
        return;
      }
    }
  };

  QMenu* file = menus->addMenu("File");
  connect(file->addAction("Open project"), &QAction::triggered, this, [this] { LoadFile(); });
  connect(file->addAction("Save project"), &QAction::triggered, this, [this] { SaveFile(); });
  file->addSeparator();
  connect(file->addAction("Exit"), &QAction::triggered, this, &QDialog::accept);
  QMenu* options = menus->addMenu("Options");
  const auto item = [this, options](const char* text, std::function<void()> f) {
    connect(options->addAction(text), &QAction::triggered, this, std::move(f));
  };
  item("Add borehole", [this] { AddBorehole(); });
  item("Remove borehole", [this] { SpeedButton7Click(); });
  options->addSeparator();
  item("Add layer", [this] { InsertLayer(); });
  item("Remove layer", [this] { DeleteLayer(); });
  options->addSeparator();
  item("Prev borehole", [this] { Previous(); });
  item("Next borehole", [this] { Next(); });
  options->addSeparator();
  item("Refresh image", [this] { SpeedButton6Click(); });
  item("Sort boreholes", [this] { SpeedButton11Click(); });
  options->addSeparator();
  item("Remove background", [this] { ShowBackground(false); });
  item("Show background", [this] { ShowBackground(true); });

  auto* paste = new QShortcut(QKeySequence::Paste, this);
  // The shortcut works for the whole window; PasteLayers itself checks that the grid has the focus
  // and the H column is current.
  paste->setContext(Qt::WindowShortcut);
  connect(paste, &QShortcut::activated, this, [this] { PasteLayers(); });
  // Comes last because it touches the grid, the palette strip and the tool buttons, which must all
  // exist.
  SetEditMode(true);
}

// The objects are created without a chart, and those of a borehole not yet drawn still have none,
// so they are deleted here and not left to Chart1. Chart1 is still alive at this point, since
// child widgets go only in the base destructor.
Tbhfrm1::~Tbhfrm1() {
  FreeBoreholeSeries();
}

void Tbhfrm1::BuildTools() {
  auto* bar = new QToolBar(this);
  layout()->addWidget(bar);
  // The object name matters: SetEditMode finds the layer buttons by it.
  const auto button = [this, bar](const char* name, const char* text, const char* hint,
                                  std::function<void()> f) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, std::move(f));
    return b;
  };
  button("SpeedButton8", "Load", "Load borehole file", [this] { LoadFile(); });
  button("SpeedButton9", "Save", "Save borehole file", [this] { SaveFile(); });
  button("SpeedButton1", "+BH", "Add new borehole", [this] { AddBorehole(); });
  button("SpeedButton7", "-BH", "Remove borehole", [this] { SpeedButton7Click(); });
  button("SpeedButton2", "+L", "Add layer", [this] { InsertLayer(); });
  button("SpeedButton3", "-L", "Delete layer", [this] { DeleteLayer(); });
  SpeedButton12 =
      button("SpeedButton12", "Lith", "Lithological сolumn mode", [this] { SpeedButton12Click(); });
  SpeedButton13 =
      button("SpeedButton13", "Log", "Logging mode(graphic)", [this] { SpeedButton13Click(); });
  // The two buttons are not an exclusive group; SetEditMode is what keeps exactly one of them
  // checked.
  SpeedButton12->setCheckable(true);
  SpeedButton13->setCheckable(true);
  button("SpeedButton4", "<", "Previous borehole", [this] { Previous(); });
  button("SpeedButton5", ">", "Next borehole", [this] { Next(); });
  button("SpeedButton6", "Repaint", "Repaint boreholes", [this] { SpeedButton6Click(true); });
  button("SpeedButton11", "Sort", "Sort boreholes by coordinates",
         [this] { SpeedButton11Click(); });
  const auto edit = [this, bar](QLineEdit*& e, const char* hint, int width) {
    e = new QLineEdit(bar);
    e->setToolTip(hint);
    e->setFixedWidth(width);
    bar->addWidget(e);
  };
  edit(Edit1, "Distance along line", 70);
  edit(Edit2, "borehole caption", 120);
  edit(Edit3, "Borehole angle", 50);
  // The textEdited signal comes only from the user's typing, so the setText calls in FillLayerGrid
  // do not land here. The handlers redraw without refilling the fields, which would rewrite the
  // text while it is being typed.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!HasBoreholes()) return;
    // The field shows the scaled position, so the number is divided back: with a factor of 2, "50"
    // is stored as 25. Text that is no number leaves the position alone.
    const double v = StrToValue(t.toStdString());
    if (v != NoValue) Hole().position = v / LengthFactor();
    SpeedButton6Click();
  });
  connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!HasBoreholes()) return;
    Hole().caption = t.toStdString();
    SpeedButton6Click();
  });
  connect(Edit3, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!HasBoreholes()) return;
    const double v = StrToValue(t.toStdString());
    if (v != NoValue) Hole().inclination = v;
    SpeedButton6Click();
  });
  // A right click on the position field asks for the head's coordinates in place of the usual edit
  // menu.
  Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Edit1, &QLineEdit::customContextMenuRequested, this, [this] { AskHeadPosition(); });
  BuildPaletteStrip();
  bar->addWidget(StringGrid1);
  auto* colour = new QToolButton(bar);
  colour->setObjectName("abcToolbarButton1");
  colour->setText("Colour");
  bar->addWidget(colour);
  connect(colour, &QToolButton::clicked, this, [this, colour] {
    const QColor c = QColorDialog::getColor(ToQColor(Chart1->BackColor), this);
    if (!c.isValid()) return;
    // Packs red into the lowest byte, the order in which ToQColor unpacks it.
    Chart1->BackColor = c.red() | (c.green() << 8) | (c.blue() << 16);
    colour->setStyleSheet(QString("background-color: %1").arg(c.name()));
    Chart1->Invalidate();
  });
  // The click handler is empty because the button opens its menu at once.
  auto* optionsButton = button("SpeedButton10", "Options", "Options", [] {});
  auto* popup = new QMenu(this);
  connect(popup->addAction("Load default palette "), &QAction::triggered, this,
          [this] { LoadDefaultPalette(); });
  connect(popup->addAction("Save default palette"), &QAction::triggered, this,
          [this] { SaveDefaultPalette(); });
  connect(popup->addAction("Set borehole width"), &QAction::triggered, this,
          [this] { SetBoreholeWidth(); });
  optionsButton->setMenu(popup);
  optionsButton->setPopupMode(QToolButton::InstantPopup);
}

void Tbhfrm1::BuildTable() {
  AdvStringGrid1 = new QTableWidget(2, 5, this);
  AdvStringGrid1->setHorizontalHeaderLabels({"N", "H", "Z", "C", "caption"});
  AdvStringGrid1->verticalHeader()->hide();
  const int widths[] = {45, 45, 45, 45, 301};
  for (int c = 0; c < 5; ++c) AdvStringGrid1->setColumnWidth(c, widths[c]);
  AdvStringGrid1->setToolTip("Click on cells of \"C\" column to change layer pattern.");
  AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(AdvStringGrid1, &QTableWidget::cellChanged, this,
          [this](int row, int column) { CellEdited(row, column); });
  // Remembers the row that was left, for PatternCellClicked. Moving sideways within a row stores
  // that same row, so a click on its C cell then opens the editor at once.
  connect(AdvStringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int, int, int previousRow, int) { PickRow = previousRow; });
  connect(AdvStringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == kC) PatternCellClicked(row, nullptr);
  });
  connect(AdvStringGrid1, &QTableWidget::customContextMenuRequested, this, [this](QPoint p) {
    const QModelIndex index = AdvStringGrid1->indexAt(p);
    if (!HasBoreholes() || index.column() != kC || index.row() < 0) return;
    const int layer = index.row();
    if (layer >= Hole().layerPatterns.Length() || layer >= Hole().layerColors.Length()) return;
    // The pair is stored before the menu opens, since Exchange takes it as the one to be replaced.
    ClipPattern = Hole().layerPatterns[layer];
    ClipColor = Hole().layerColors[layer];
    QMenu menu(this);
    QAction* both = menu.addAction("Exchange P&&C");
    QAction* pattern = menu.addAction("Exchange P");
    QAction* colour = menu.addAction("Exchange C");
    // Dismissing the menu returns null, which matches none of the three actions.
    QAction* chosen = menu.exec(AdvStringGrid1->viewport()->mapToGlobal(p));
    if (chosen == both) Exchange(PatternExchange::PatternAndColour);
    if (chosen == pattern) Exchange(PatternExchange::Pattern);
    if (chosen == colour) Exchange(PatternExchange::Colour);
  });
}

// Makes one cell per palette slot. A left click copies the slot to the current layer, a right
// click copies the layer to the slot.
void Tbhfrm1::BuildPaletteStrip() {
  StringGrid1 = new QTableWidget(1, static_cast<int>(Palette.size()), this);
  StringGrid1->setToolTip(
      "Frequently used patterns. Use right-click on blank cell  to copy current\n"
      "layer from borehole table pattern to here. Use  left-click to copy pattern\n"
      "to borehole table.");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setRowHeight(0, 30);
  for (int c = 0; c < StringGrid1->columnCount(); ++c) StringGrid1->setColumnWidth(c, 30);
  StringGrid1->setFixedSize(30 * StringGrid1->columnCount() + 4, 34);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Gives the current grid row, or -1 unless the borehole is of kind 2 and the row has both a
  // pattern and a colour. Both handlers index the lists without further checks.
  const auto layerRow = [this] {
    const int layer = AdvStringGrid1->currentRow();
    const bool ok = HasBoreholes() && Hole().displayKind == 2 && layer >= 0 &&
                    layer < Hole().layerPatterns.Length() && layer < Hole().layerColors.Length();
    return ok ? layer : -1;
  };
  connect(StringGrid1, &QTableWidget::cellClicked, this, [this, layerRow](int, int slot) {
    const int layer = layerRow();
    if (layer < 0) return;
    Hole().layerPatterns[layer] = Palette[static_cast<size_t>(slot)].pattern;
    Hole().layerColors[layer] = Palette[static_cast<size_t>(slot)].colour;
    // A pattern does not change the depths, so a plain redraw is enough and the user's zoom is
    // kept.
    RedrawBoreholes();
    FillLayerGrid(Current);
    PaintPaletteStrip();
  });
  connect(StringGrid1, &QTableWidget::customContextMenuRequested, this, [this, layerRow](QPoint p) {
    const int layer = layerRow(), slot = StringGrid1->indexAt(p).column();
    if (layer < 0 || slot < 0) return;
    Palette[static_cast<size_t>(slot)] = {Hole().layerPatterns[layer], Hole().layerColors[layer]};
    FillLayerGrid(Current);
    PaintPaletteStrip();
  });
  PaintPaletteStrip();
}

// With no boreholes the strip is white, though the slots keep their patterns.
void Tbhfrm1::PaintPaletteStrip() {
  for (int c = 0; c < StringGrid1->columnCount(); ++c) {
    QTableWidgetItem* item = StringGrid1->item(0, c);
    // The cells are created on the first call and then reused; the table owns them.
    if (!item) StringGrid1->setItem(0, c, item = new QTableWidgetItem());
    const PaletteSlot& s = Palette[static_cast<size_t>(c)];
    item->setBackground(Boreholes.IsEmpty() ? QBrush(Qt::white)
                                            : LayerBrush(s.pattern, s.colour, false));
  }
}

// Scale between stored lengths and the numbers shown: multiply to show, divide to read. A factor
// of 0 counts as 1, because input is divided by the result.
double Tbhfrm1::LengthFactor() const {
  const double f = std::fabs(Chart1->LeftAxis().LabelFactor);
  return f > 0 ? f : 1.0;
}

bool Tbhfrm1::LithologicalMode() const {
  return SpeedButton12->isChecked();
}

// Switches the widgets only and leaves the borehole's kind alone. Checking a button from code does
// not emit clicked, so the mode handlers are not called again.
void Tbhfrm1::SetEditMode(bool lithological) {
  SpeedButton12->setChecked(lithological);
  SpeedButton13->setChecked(!lithological);
  for (const char* name : {"SpeedButton2", "SpeedButton3"})
    if (auto* b = findChild<QToolButton*>(name)) b->setEnabled(lithological);
  StringGrid1->setEnabled(lithological);
  AdvStringGrid1->setVisible(lithological);
}

// Refills the grid and the tool bar fields from one borehole. Every cell item is replaced, so no
// item pointer may be kept across this call.
void Tbhfrm1::FillLayerGrid(int index) {
  if (Boreholes.IsEmpty() || index < 0 || index >= Boreholes.Length()) return;
  // Filling would otherwise raise the change signals and run CellEdited on half-filled rows, and
  // restoring the current cell would overwrite PickRow.
  QSignalBlocker block(AdvStringGrid1);
  filling_ = true;
  const carotagedata& b = Boreholes[index];
  const int layers = b.layerDepths.Length();
  // Read before the rows change, because shrinking the table can move the current cell.
  const int row = AdvStringGrid1->currentRow(), column = AdvStringGrid1->currentColumn();
  AdvStringGrid1->clearContents();
  // One row per layer but at least one: 3 layers give 3 rows, none gives a single blank row.
  AdvStringGrid1->setRowCount(std::max(2, layers + 1) - 1);  // the header row is fixed
  const double f = LengthFactor();
  for (int j = 0; j < AdvStringGrid1->rowCount(); ++j)
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem();
      item->setTextAlignment(Qt::AlignCenter);
      const bool layer = j < layers;
      // The number and the pattern are not typed in, and the blank row cannot be edited at all.
      if (c == kN || c == kC || !layer) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (layer) {
        if (c == kN) item->setText(QString::number(j + 1));
        if (c == kH && j < b.layerThicknesses.Length())
          item->setText(Q(FormatValue(b.layerThicknesses[j] * f, 0, true)));
        if (c == kZ) item->setText(Q(FormatValue(b.layerDepths[j] * f, 0, true)));
        if (c == kC && b.displayKind != 0) {
          const std::int32_t p = j < b.layerPatterns.Length() ? b.layerPatterns[j] : 0;
          const std::int32_t colour = j < b.layerColors.Length() ? b.layerColors[j] : 0;
          item->setBackground(LayerBrush(p, colour, false));
        }
        if (c == kCaption && j < b.layerTexts.Length()) item->setText(Q(b.layerTexts[j]));
      }
      AdvStringGrid1->setItem(j, c, item);
    }
  // Puts the selection back, moved up if rows have gone: row 5 becomes row 2 when 3 rows are left.
  if (row >= 0 && column >= 0)
    AdvStringGrid1->setCurrentCell(std::min(row, AdvStringGrid1->rowCount() - 1), column);
  Edit1->setText(Q(FormatValue(b.position * f, 0, true)));
  Edit2->setText(Q(b.caption));
  Edit3->setText(Q(FormatValue(b.inclination, 0, true)));
  // The mode buttons follow the borehole, so stepping from a column to a curve also hides the
  // grid.
  SetEditMode(b.displayKind != 0);
  AdvStringGrid1->setEnabled(LayersEditable(b));
  filling_ = false;
}

// Stores one typed cell in the current borehole. Thickness and depth are passed on as text with
// the length factor, and the function called decides whether to accept them.
void Tbhfrm1::CellEdited(int row, int column) {
  if (filling_ || !HasBoreholes()) return;
  // The text is copied because FillLayerGrid below replaces the item it comes from.
  const std::string text = AdvStringGrid1->item(row, column)->text().toStdString();
  carotagedata& b = Hole();
  if (column == kH) SetLayerThickness(b, row, text, LengthFactor());
  if (column == kZ) SetLayerDepth(b, row, text, LengthFactor());
  if (column == kCaption && row < b.layerTexts.Length()) b.layerTexts[row] = text;
  FillLayerGrid(Current);  // a refused edit shows the held value again
  SpeedButton6Click();
}

void Tbhfrm1::PatternCellClicked(int row, QMouseEvent*) {
  if (!HasBoreholes() || row >= Hole().layerPatterns.Length()) return;
  // The first click on a row only arms it and the second opens the editor. Going from row 0 to row
  // 3 sets PickRow to 0; the click finds 3 different and stores 3, and the next click on row 3
  // edits.
  if (row != PickRow) {
    PickRow = row;
    return;
  }
  EditLayerPattern(row);
}

// Reached from the grid and from a right press on the column in the chart. Layers lacking a
// pattern or a colour are refused.
void Tbhfrm1::EditLayerPattern(int layer) {
  carotagedata& b = Hole();
  if (layer < 0 || layer >= b.layerPatterns.Length() || layer >= b.layerColors.Length()) return;
  std::int32_t pattern = b.layerPatterns[layer], colour = b.layerColors[layer];
  if (!EditPattern(this, pattern, colour)) return;
  // Only the low 7 bits are kept: 130 is stored as 2.
  b.layerPatterns[layer] = pattern & 0x7F;
  b.layerColors[layer] = colour;
  FillLayerGrid(Current);
  SpeedButton6Click();
}

// Works on the whole list, not just the current borehole: the pair stored by the grid's context
// menu is passed on together with the pair chosen here.
void Tbhfrm1::Exchange(PatternExchange what) {
  if (Boreholes.IsEmpty()) return;
  std::int32_t pattern = ClipPattern, colour = ClipColor;
  if (!EditPattern(this, pattern, colour)) return;
  ExchangePatterns(Boreholes, what, ClipPattern, ClipColor, pattern & 0x7F, colour);
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::SpeedButton12Click() {
  if (!HasBoreholes() || !LayersEditable(Hole()) || LithologicalMode()) return;
  MakeLithological(Hole());
  SetEditMode(true);
  BuildBoreholeSeries(Current);
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::AddBorehole() {
  const platform::ChartAxis& x = Chart1->BottomAxis();
  // The new borehole is put in the middle of the shown range: an axis from 0 to 500 puts it at
  // 250.
  Boreholes.Append(NewEditorBorehole((x.Minimum() + x.Maximum()) / 2));
  objects_.resize(static_cast<size_t>(Boreholes.Length()));
  BuildBoreholeSeries(Boreholes.High());
  Current = Boreholes.High();
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::SpeedButton7Click() {
  // The last borehole cannot be removed, so the list does not become empty this way.
  if (Boreholes.Length() < 2 || !HasBoreholes()) return;
  // The objects are removed while Current still names the borehole that goes, so that the later
  // ones move down together with their data.
  Objects gone = objects_[static_cast<size_t>(Current)];
  delete gone.picture.data();
  delete gone.series.data();
  objects_.erase(objects_.begin() + Current);
  RemoveEditorBorehole(Boreholes, Current);
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::InsertLayer() {
  // The qv:: prefix is needed because the member of the same name hides the free function. A false
  // result means nothing changed and nothing is redrawn.
  if (!HasBoreholes() || !qv::InsertLayer(Hole(), AdvStringGrid1->currentRow())) return;
  FillLayerGrid(Current);
  SpeedButton6Click();
  // Gives the grid the focus, without which PasteLayers does nothing.
  AdvStringGrid1->setFocus();
}

void Tbhfrm1::DeleteLayer() {
  if (!HasBoreholes() || !qv::DeleteLayer(Hole(), AdvStringGrid1->currentRow())) return;
  FillLayerGrid(Current);
  SpeedButton6Click();
  AdvStringGrid1->setFocus();
}

// Stops at the first borehole instead of wrapping round; Next stops at the last in the same way.
void Tbhfrm1::Previous() {
  if (Boreholes.IsEmpty()) return;
  Current = std::max(0, Current - 1);
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::Next() {
  if (Boreholes.IsEmpty()) return;
  Current = std::min(Boreholes.High(), Current + 1);
  FillLayerGrid(Current);
  SpeedButton6Click();
}

void Tbhfrm1::SpeedButton11Click() {
  if (Boreholes.IsEmpty()) return;
  SortBoreholes(Boreholes);
  FreeBoreholeSeries();  // the objects follow their boreholes
  for (int i = 0; i < Boreholes.Length(); ++i) BuildBoreholeSeries(i);
  SpeedButton6Click();
}

// Lays the clipboard lines over the H column from the current row down and hands the whole column
// to PasteThicknesses. With 4 layers and row 1 current, "5" and "7" replace the second and third
// thickness, and the others keep their shown text. Lines beyond the last layer are dropped.
void Tbhfrm1::PasteLayers() {
  if (!HasBoreholes() || !AdvStringGrid1->hasFocus() || AdvStringGrid1->currentColumn() != kH)
    return;
  const int layers = Hole().layerThicknesses.Length();
  std::vector<std::string> cells(static_cast<size_t>(layers));
  for (int j = 0; j < layers; ++j)
    cells[static_cast<size_t>(j)] = AdvStringGrid1->item(j, kH)->text().toStdString();
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  for (int i = 0, row = std::max(0, AdvStringGrid1->currentRow()); i < lines.size() && row < layers;
       ++i, ++row) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    // A closing line break leaves an empty last piece, which must not blank the next thickness.
    if (line.isEmpty() && i == lines.size() - 1) break;
    // Only the text before the first tab counts, so of several copied table columns the first is
    // used.
    cells[static_cast<size_t>(row)] = line.section('\t', 0, 0).toStdString();
  }
  PasteThicknesses(Hole(), cells, LengthFactor());
  FillLayerGrid(Current);
  RedrawBoreholes();
}

// Sets the width of every borehole and keeps it as the default for those built later without one.
void Tbhfrm1::SetBoreholeWidth() {
  const std::string shown =
      DefaultBoreholeWidth != 0 ? FormatValue(DefaultBoreholeWidth, 0, true) : "1";
  const std::optional<std::string> answer = platform::InputBox("Percent", "", shown);
  if (!answer) return;
  const double w = StrToValue(*answer);
  // The test is written as !(w > 0) so that it refuses a NaN along with zero and negative widths.
  if (w == NoValue || !(w > 0)) return;  // no number: nothing changes
  for (carotagedata& b : Boreholes) b.columnWidth = w;
  DefaultBoreholeWidth = w;
  SpeedButton6Click();
}

// Offers the stored head coordinates, filling gaps from the profile and the topography. These
// suggestions are stored only if the user confirms them, and the position along the line does not
// change.
void Tbhfrm1::AskHeadPosition() {
  if (!HasBoreholes()) return;
  carotagedata& b = Hole();
  double x = b.x, y = b.y, z = b.z;
  // If either x or y is missing, both are taken from the profile, so the pair belongs to one
  // point.
  if (x == NoValue || y == NoValue) {
    const complex p =
        FileContext.profilePoint ? FileContext.profilePoint(b.position) : complex{NoValue, NoValue};
    x = p.re;
    y = p.im;
  }
  if (z == NoValue && !FileContext.topoPoints.IsEmpty())
    z = InterpolatePairs(FileContext.topoPoints, b.position);
  const std::string shown =
      FormatValue(x, 0, true) + " " + FormatValue(y, 0, true) + " " + FormatValue(z, 0, true);
  const std::optional<std::string> answer = platform::InputBox("UTM xyz positions", "m", shown);
  if (!answer) return;
  const arofdoubleM v = SplitToDoubles(*answer, 0);
  // An answer must hold exactly three numbers, as in "1000 2000 35"; with any other count nothing
  // is stored.
  if (v.Length() != 3) return;
  b.x = v[0];
  b.y = v[1];
  b.z = v[2];
}

void Tbhfrm1::LoadFile() {
  int filter = 0;
  const std::string path =
      ChooseFile(this, false, "Carotage file (*.crt);;Section file (*.sec)", &filter);
  if (path.empty()) return;
  // The chosen filter decides what is loaded, not the file's extension.
  if (filter == 1)
    LoadBackground(path);
  else
    LoadBoreholes(path);
}

void Tbhfrm1::LoadBoreholes(const std::string& path) {
  // A copy is marked as coming from an open editor, so FileContext itself stays unchanged.
  BoreholeFileContext context = FileContext;
  context.editorShowing = true;
  const std::string message = LoadBoreholeFile(path, Boreholes, context);
  if (!message.empty()) {
    platform::ShowMessage(message, platform::MessageKind::Error);
    return;
  }
  // The old objects belong to the former list, so all are rebuilt before anything is drawn.
  FreeBoreholeSeries();
  for (int i = 0; i < Boreholes.Length(); ++i) BuildBoreholeSeries(i);
  // The new list may be shorter: with Current 4 and 2 boreholes loaded it becomes 1. An empty list
  // gives 0.
  Current = std::clamp(Current, 0, std::max(0, Boreholes.High()));
  FillLayerGrid(Current);
  SpeedButton6Click();
}

// Writes either the borehole file or, with the second filter, one bitmap per painted column into
// the chosen folder. In the bitmap case the chosen file name itself is not used.
void Tbhfrm1::SaveFile() {
  int filter = 0;
  std::string path =
      ChooseFile(this, true, "Carotage file (*.crt);;Bitmaps array (*.bmp)", &filter);
  if (path.empty()) return;
  namespace fs = std::filesystem;
  if (filter == 1) {
    const fs::path folder = fs::path(path).parent_path();
    for (int i = 0; i < Boreholes.Length() && i < static_cast<int>(objects_.size()); ++i) {
      platform::ChartImageTool* tool = objects_[static_cast<size_t>(i)].picture;
      if (!tool || tool->Picture().isNull()) continue;
      // Only the file name of the source is used: a picture never lands outside the folder.
      fs::path name = fs::path(Boreholes[i].text2).filename();
      // A borehole without a source name is numbered from 1, so the first one becomes
      // "borehole1.bmp".
      if (name.empty()) name = "borehole" + std::to_string(i + 1);
      name.replace_extension(".bmp");
      // An alpha channel is needed because every pure white pixel becomes transparent below, as
      // the chart shows it.
      QImage picture = tool->Picture().convertToFormat(QImage::Format_ARGB32);
      for (int r = 0; r < picture.height(); ++r)
        for (int c = 0; c < picture.width(); ++c)
          if (picture.pixel(c, r) == qRgb(255, 255, 255))
            picture.setPixel(c, r, qRgba(255, 255, 255, 0));
      if (!picture.save(Q((folder / name).string()), "BMP"))
        platform::ShowMessage("The picture " + (folder / name).string() + " could not be written.",
                              platform::MessageKind::Error);
    }
    return;
  }
  // The extension is set before the existence test, so the question about appending concerns the
  // file really written: "line.txt" becomes "line.crt".
  path = fs::path(path).replace_extension(".crt").string();
  bool append = false;
  if (fs::exists(path))
    append = platform::AskYesNo("Add boreholes to existing file - yes, create new - no", false);
  const std::string message = SaveBoreholeFile(path, Boreholes, append, FileContext);
  if (!message.empty()) platform::ShowMessage(message, platform::MessageKind::Error);
  FillLayerGrid(Current);  // empty captions became positions
}

void Tbhfrm1::LoadDefaultPalette() {
  const std::string path = ChooseFile(this, false, "Palette (*.txt)", nullptr);
  if (path.empty()) return;
  const std::string message = LoadPatternPalette(path, Palette);
  if (!message.empty()) platform::ShowMessage(message, platform::MessageKind::Error);
  // Repainted after a failure too, so the strip shows whatever the palette now holds.
  PaintPaletteStrip();
}

void Tbhfrm1::SaveDefaultPalette() {
  std::string path = ChooseFile(this, true, "Palette (*.txt)", nullptr);
  if (path.empty()) return;
  // Any extension typed is replaced, so the file matches the filter used for loading.
  path = std::filesystem::path(path).replace_extension(".txt").string();
  const std::string message = SavePatternPalette(path, Palette);
  if (!message.empty()) platform::ShowMessage(message, platform::MessageKind::Error);
}

}  // namespace qv
