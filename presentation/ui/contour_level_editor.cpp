/*
 * Edits a set of contour levels with their colours and visibility in a table, and loads or saves
 * them as level files. The arrays Levels, IntervalColors, IsolineColors and LevelVisible are the
 * real data: FillGrid copies levels and ticks into cells, CellChanged writes edits back, and the
 * delegate paints colours straight from the arrays. Right clicks and header clicks reach
 * GridMouseDown through an event filter. Levels are stored unscaled and multiplied by ValueFactor
 * for display, so typed values are divided on the way in.
 */
#include "presentation/ui/contour_level_editor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/ui/automatic_levels_form.h"
#include "sections/contour_level_editing.h"
#include "sections/contour_level_file.h"
#include "sections/ui/palette_editor.h"

namespace qv {
namespace {

// Points to a form without owning it. A second form built while the first exists does not replace
// it, and the destructor clears the pointer just for the registered form.
Tcontsetfrm* editorInstance = nullptr;

// The order has to agree with the header labels and widths set in the constructor.
enum Column { kNumber = 0, kIntervalColor = 1, kIsolineColor = 2, kLevel = 3, kVisible = 4 };

// Colours are packed with red in the lowest byte, so 255 is pure red; FromQColor is the inverse
// and packs (255, 128, 0) as 33023.
QColor ToQColor(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::int32_t FromQColor(const QColor& c) {
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// A dot counts as the start of an extension just when it follows the last slash: "set.clr" becomes
// "set.lvl", while "a.b/set" becomes "a.b/set.lvl".
std::string LvlName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + ".lvl";
}

// Column 1 shows the colours below and above the level, split at the cell's middle;
// column 2 the isoline colour as a line through the middle.
class LevelColorDelegate : public QStyledItemDelegate {
 public:
  explicit LevelColorDelegate(Tcontsetfrm& form) : QStyledItemDelegate(&form), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int r = index.row(), c = index.column();
    // Without isoline colours both colour columns fall back to the plain cell.
    if ((c != kIntervalColor && c != kIsolineColor) || form_.IsolineColors.IsEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect cell = option.rect;
    const int middle = (cell.top() + cell.bottom()) / 2;
    painter->save();
    if (c == kIntervalColor) {
      // The bounds test leaves a half unpainted when the colour array is too short for it.
      auto fill = [&](int i, int top, int bottom) {
        if (i < form_.IntervalColors.Length())
          painter->fillRect(QRect(QPoint(cell.left(), top), QPoint(cell.right(), bottom)),
                            ToQColor(form_.IntervalColors[i]));
      };
      // Interval r lies below level r and interval r + 1 above it, so n levels need n + 1 interval
      // colours. GridMouseDown picks by the same split.
      fill(r, cell.top(), middle);
      fill(r + 1, middle, cell.bottom());
    } else {
      painter->fillRect(cell, Qt::white);
      if (r < form_.IsolineColors.Length()) {
        painter->setPen(QPen(ToQColor(form_.IsolineColors[r]), 2));
        painter->drawLine(QPoint(cell.left() + 2, middle), QPoint(cell.right() - 2, middle));
      }
    }
    painter->restore();
  }

 private:
  Tcontsetfrm& form_;
};

}  // namespace

Tcontsetfrm* ContourLevelEditorInstance() {
  return editorInstance;
}

Tcontsetfrm::Tcontsetfrm(QWidget* parent) : QDialog(parent) {
  if (!editorInstance) editorInstance = this;
  setWindowTitle("Edit levels");
  // The qualifier is needed because the member of the same name hides the function.
  ColorNames = qv::ColorNames();
  ValueFactor = 1.0;
  auto* bar = new QToolBar(this);
  LoadButton = new QToolButton(this);
  LoadButton->setText("Load");
  LoadButton->setToolTip("Load levels from file");
  SaveButton = new QToolButton(this);
  SaveButton->setText("Save");
  SaveButton->setToolTip("Save levels to file");
  bar->addWidget(LoadButton);
  bar->addWidget(SaveButton);

  AdvStringGrid1 = new QTableWidget(0, 5, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setToolTip("Use right click on table to change contour colors");
  AdvStringGrid1->setHorizontalHeaderLabels({"", "C_color", "L_color", "Level", "L_visible"});
  AdvStringGrid1->horizontalHeaderItem(kIntervalColor)
      ->setToolTip("Use right click for palette setup");
  AdvStringGrid1->horizontalHeaderItem(kIsolineColor)
      ->setToolTip("Use right click for palette setup");
  AdvStringGrid1->verticalHeader()->setVisible(false);
  AdvStringGrid1->setShowGrid(true);
  AdvStringGrid1->setStyleSheet("QTableWidget { gridline-color: silver; }");
  AdvStringGrid1->setItemDelegate(new LevelColorDelegate(*this));
  // These triggers work just on cells flagged editable, which FillGrid grants to the level column
  // alone.
  AdvStringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
  // Item views receive their mouse events on the viewport, so the filter has to sit there and not
  // on the table or header itself.
  AdvStringGrid1->viewport()->installEventFilter(this);
  AdvStringGrid1->horizontalHeader()->viewport()->installEventFilter(this);
  AdvStringGrid1->horizontalHeader()->setSectionsClickable(false);
  const int widths[5] = {36, 70, 70, 84, 70};
  for (int c = 0; c < 5; ++c) AdvStringGrid1->setColumnWidth(c, widths[c]);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(AdvStringGrid1);
  resize(380, 420);

  connect(AdvStringGrid1, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { CellChanged(item); });
  connect(LoadButton, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SaveButton, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

Tcontsetfrm::~Tcontsetfrm() {
  if (editorInstance == this) editorInstance = nullptr;
}

// Replaces the cells with new items; the table deletes those it held before. filling_ keeps the
// itemChanged signals raised meanwhile from being read as edits.
void Tcontsetfrm::FillGrid() {
  filling_ = true;
  const int rows = Levels.Length();
  AdvStringGrid1->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    auto* number = new QTableWidgetItem(QString::number(r + 1));
    number->setFlags(Qt::ItemIsEnabled);
    number->setBackground(palette().button());
    AdvStringGrid1->setItem(r, kNumber, number);
    for (int c : {kIntervalColor, kIsolineColor}) {
      auto* color = new QTableWidgetItem;
      color->setFlags(Qt::ItemIsEnabled);
      color->setToolTip("Use right click to set specific color");
      AdvStringGrid1->setItem(r, c, color);
    }
    auto* level =
        new QTableWidgetItem(QString::fromStdString(FormatValue(Levels[r] * ValueFactor, 1, true)));
    level->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    AdvStringGrid1->setItem(r, kLevel, level);
    auto* visible = new QTableWidgetItem;
    visible->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // A level beyond the end of LevelVisible counts as visible.
    const bool shown = r >= LevelVisible.Length() || LevelVisible[r];
    visible->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    AdvStringGrid1->setItem(r, kVisible, visible);
    for (int c = 0; c < 5; ++c) AdvStringGrid1->item(r, c)->setTextAlignment(Qt::AlignCenter);
  }
  filling_ = false;
  // The colour cells hold no data of their own, so a repaint is what brings changed colours to the
  // screen.
  AdvStringGrid1->viewport()->update();
}

void Tcontsetfrm::CellChanged(QTableWidgetItem* item) {
  if (filling_) return;
  const int r = item->row();
  if (item->column() == kVisible && r < LevelVisible.Length()) {
    LevelVisible[r] = item->checkState() == Qt::Checked;
  } else if (item->column() == kLevel && r < Levels.Length()) {
    const double v = StrToValue(item->text().trimmed().toStdString());
    if (v != NoValue && std::isfinite(v)) {
      // Brings the typed number back to stored units: with a ValueFactor of 1000, typing 250
      // stores 0.25.
      Levels[r] = v / Factor();
      Changed = true;
    } else {
      // Refused: the cell shows the level again.
      filling_ = true;
      // Setting the text raises itemChanged again, hence the flag around it.
      item->setText(QString::fromStdString(FormatValue(Levels[r] * ValueFactor, 1, true)));
      filling_ = false;
    }
  }
}

// Translates presses into table positions where row 0 is the header and level r is row r + 1.
// Header presses are consumed here. In the body just right clicks are, so left clicks still reach
// the table for editing and ticking.
bool Tcontsetfrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  if (watched == AdvStringGrid1->horizontalHeader()->viewport()) {
    const int column = AdvStringGrid1->horizontalHeader()->logicalIndexAt(pos);
    if (column >= 0) GridMouseDown(0, column, mouse->button(), false);
    return true;
  }
  if (watched == AdvStringGrid1->viewport()) {
    const QModelIndex index = AdvStringGrid1->indexAt(pos);
    if (index.isValid() && mouse->button() == Qt::RightButton) {
      const QRect cell = AdvStringGrid1->visualRect(index);
      // Which half of the cell was hit matters in the interval column, where each half shows a
      // different colour.
      GridMouseDown(index.row() + 1, index.column(), Qt::RightButton,
                    pos.y() < (cell.top() + cell.bottom()) / 2);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Tcontsetfrm::GridMouseDown(int row, int column, Qt::MouseButton button, bool upperHalf) {
  if (row == 0 && column == kVisible) {
    // On this header the left button shows all levels and another button hides them.
    for (bool& v : LevelVisible) v = button == Qt::LeftButton;
    FillGrid();
  } else if (button == Qt::RightButton && row >= 1) {
    const int r = row - 1;
    if (column == kIsolineColor && r < IsolineColors.Length()) {
      if (const auto c = PickColor(IsolineColors[r])) IsolineColors[r] = *c;
    } else if (column == kIntervalColor) {
      // The upper half belongs to the interval below the level, the lower half to the one above.
      // In the last row the lower half reaches the extra colour at the end of the array.
      const int i = upperHalf ? r : r + 1;
      if (i < IntervalColors.Length())
        if (const auto c = PickColor(IntervalColors[i])) IntervalColors[i] = *c;
    }
  } else if (button == Qt::RightButton && row == 0 && column == kLevel && !Levels.IsEmpty()) {
    // The form opens with the first and last level as its limits, which is why an empty set is
    // turned away above.
    Tmimalevfrm form(this);
    form.Edit1->setText(QString::fromStdString(FormatValue(Levels[0] * ValueFactor, 1, true)));
    form.Edit2->setText(
        QString::fromStdString(FormatValue(Levels[Levels.High()] * ValueFactor, 1, true)));
    if (RunAutomatic(form)) {
      double min = StrToValue(form.Edit1->text().trimmed().toStdString());
      double max = StrToValue(form.Edit2->text().trimmed().toStdString());
      // Both limits have to be readable numbers; otherwise the levels stay as they are.
      if (min != NoValue && max != NoValue) {
        // The limits were typed in displayed units, while the levels are kept unscaled.
        min /= Factor();
        max /= Factor();
        if (AutomaticLevels(Levels, min, max, form.CheckBox1->isChecked())) {
          Changed = true;
          FillGrid();
        }
      }
    }
  } else if (button == Qt::RightButton && row == 0 && column == kIsolineColor) {
    EditPalette(IsolinePalette, IsolineColors);
  } else if (button == Qt::RightButton && row == 0 && column == kIntervalColor) {
    EditPalette(ImagePalette, IntervalColors);
  }
  AdvStringGrid1->viewport()->update();
}

// Without a palette the click does nothing. The editor works directly on the palette passed in,
// and the histogram shows how the values fall among the levels.
void Tcontsetfrm::EditPalette(TGradPalette* palette, arofintM& colors) {
  if (!palette) return;
  Tgradfrmsetup editor(this);
  editor.EditedPalette = palette;
  editor.PaletteHistogram = BuildLevelHistogram();
  editor.ShowPalette();
  RunPaletteEditor(editor);
  editor.PaletteHistogram = arofintM();
  // Runs however the editor was closed, because RunPaletteEditor reports no result. The colours
  // are recomputed from the palette, replacing those picked singly. The test keeps an empty array
  // from passing -1.
  if (!colors.IsEmpty()) colors = palette->BuildColorTable(colors.Length() - 1);
}

arofintM Tcontsetfrm::BuildLevelHistogram() const {
  return qv::BuildLevelHistogram(Levels, HistogramValues, HistogramLog);
}

// Derives the palettes from the colour arrays, the reverse of EditPalette. A missing palette is
// replaced by a local one whose result is thrown away, so the other is still rebuilt.
void Tcontsetfrm::RebuildPalettes() {
  TGradPalette scratchImage, scratchIsolines;
  qv::RebuildPalettes(IntervalColors, IsolineColors, ImagePalette ? *ImagePalette : scratchImage,
                      IsolinePalette ? *IsolinePalette : scratchIsolines);
}

// Used as a divisor, so zero, infinity and NaN give way to 1.
double Tcontsetfrm::Factor() const {
  return ValueFactor != 0 && std::isfinite(ValueFactor) ? ValueFactor : 1.0;
}

// Reads into a separate set, so a failed reading leaves the present levels untouched. A problem in
// a reading that still succeeded is shown as a warning and the levels are taken over.
bool Tcontsetfrm::LoadLevelsFile(const std::string& fileName) {
  ContourLevelSet read;
  const LevelFileReading result = ReadLevelsFile(fileName, Factor(), read);
  if (!result.problem.empty())
    platform::ShowMessage(
        result.problem, result.ok ? platform::MessageKind::Warning : platform::MessageKind::Error);
  if (!result.ok) return false;
  Levels = read.Levels;
  IntervalColors = read.IntervalColors;
  IsolineColors = read.IsolineColors;
  LevelVisible = read.LevelVisible;
  LevelCount = IsolineColors.Length();
  // Has to follow the assignments, since it works from the colours just loaded.
  RebuildPalettes();
  FillGrid();
  return true;
}

// The file always gets the .lvl ending, whatever extension was chosen. False means it could not be
// written.
bool Tcontsetfrm::SaveLevelsFile(const std::string& chosenName) {
  return platform::WriteFileReplacing(
      LvlName(chosenName),
      LevelsFileText(Levels, IntervalColors, IsolineColors, LevelVisible, ValueFactor));
}

void Tcontsetfrm::SpeedButton1Click() {
  const std::string name = AskSaveFileName();
  if (!name.empty()) SaveLevelsFile(name);
}

void Tcontsetfrm::SpeedButton2Click() {
  const std::string name = AskOpenFileName();
  if (name.empty()) return;
  // Changed is set here and not in LoadLevelsFile, so calling that method directly leaves the flag
  // alone.
  if (LoadLevelsFile(name)) Changed = true;
  AdvStringGrid1->viewport()->update();
}

std::optional<std::int32_t> Tcontsetfrm::PickColor(std::int32_t current) {
  const QColor chosen = QColorDialog::getColor(ToQColor(current), this);
  // A cancelled dialog returns an invalid colour; the empty result tells GridMouseDown to keep the
  // old one.
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

bool Tcontsetfrm::RunAutomatic(Tmimalevfrm& form) {
  return form.exec() == QDialog::Accepted;
}

void Tcontsetfrm::RunPaletteEditor(Tgradfrmsetup& editor) {
  editor.exec();
}

// A cancelled dialog gives an empty name, which SpeedButton2Click takes as nothing to load;
// AskSaveFileName follows the same rule for saving.
std::string Tcontsetfrm::AskOpenFileName() {
  return QFileDialog::getOpenFileName(this, QString(), QString(),
                                      "Level files[*.lvl, *.clr] (*.lvl *.lev *.clr)")
      .toStdString();
}

std::string Tcontsetfrm::AskSaveFileName() {
  return QFileDialog::getSaveFileName(this, QString(), QString(), "Levels files (*.lvl)")
      .toStdString();
}

}  // namespace qv
