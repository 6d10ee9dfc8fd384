/*
 * Shows the measured records as table rows, one per source and receiver, and writes edits straight
 * into the host's MainState. FillGrid rebuilds the rows; each keeps its flat record number, from
 * which RecordOfRow finds the record again after a sort. An edit runs from the delegate through
 * EditCell to RecordChanged, which has the host redraw. While filling_ is set the form ignores its
 * own cell signals, and ownChanges_ keeps those redraws from refilling the table. Between
 * BeginFieldDisplay and EndFieldDisplay editing is refused, and picking a row draws a field
 * picture over the model section.
 */
#include "modeltools/ui/data_editor_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "modeltools/field_display_grid.h"
#include "numeric/number_text.h"
#include "presentation/decay_cell.h"
#include "presentation/field_grid_scaling.h"
#include "presentation/record_edit_rules.h"
#include "presentation/record_picking.h"
#include "presentation/ui/pseudo_setup_form.h"
#include "presentation/ui/two_parameters_overlay.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Item data role holding a cell's number. Sorting goes by this role because the display text would
// order 10 before 9.
constexpr int kSortRole = Qt::UserRole + 1;
// Levels of the field picture.
constexpr int kFieldLevels = 50;
const QColor kSelectionColor(255, 255, 144);

QString Number(double v) {
  return QString::fromStdString(FormatValue(v, 0, true));
}

// Draws the decay curves of column 7 and hands edits to the form, which refuses or
// applies them.
class EditorDelegate : public QStyledItemDelegate {
 public:
  // The form is also the parent, which frees the delegate; a view does not own the delegate it is
  // given.
  explicit EditorDelegate(TEditForm& form) : QStyledItemDelegate(&form), form_(form) {}

  // A null editor is how a refused cell stays closed. Used gets none even when editable, because
  // it is changed through its check box and the itemChanged handler.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (!form_.CellEditable(index.row(), index.column()) || index.column() == editcol::Used)
      return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

  // Reads the editor's user property, which is the text for a line edit, and never touches the
  // model. The cell changes only when EditCell accepts the text and rewrites it, so a refused
  // entry leaves the old value showing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const QByteArray property = editor->metaObject()->userProperty().name();
    form_.EditCell(index.row(), index.column(), editor->property(property).toString());
  }

  // Replaces the number by a curve only in the Resistance column, while DecayCells holds and the
  // row still names a record; the other cells take the standard painting. The white fill covers
  // the selection colour in that cell, and fewer than two points leave it blank.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    int s = -1, r = -1;
    if (index.column() != editcol::Resistance || !form_.DecayCells() ||
        !form_.RecordOfRow(index.row(), s, r)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect rect = option.rect;
    painter->fillRect(rect, Qt::white);
    const auto pixels = DecayCellPolyline(
        form_.DecayPairs(s, r), {rect.left(), rect.bottom(), rect.width(), rect.height()});
    if (pixels.size() < 2) return;
    QPolygon line;
    for (const auto& [x, y] : pixels) line.append(QPoint(x, y));
    painter->save();
    painter->setPen(Qt::black);
    painter->drawPolyline(line);
    painter->restore();
  }

 private:
  TEditForm& form_;
};

}  // namespace

TEditForm::TEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TEditForm");
  setWindowTitle("Electrode editor");
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
  resize(463, 275);

  PageControl1 = new QTabWidget(this);
  TabSheet1 = new QWidget(PageControl1);
  PageControl1->addTab(TabSheet1, "Array");
  AdvStringGrid1 = new QTableView(TabSheet1);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setFont(QFont("Tahoma"));
  Cells = new QStandardItemModel(0, editcol::Count, this);
  Cells->setSortRole(kSortRole);
  // Setting the model also creates the selection model, so this has to come before the
  // currentChanged connection further down.
  AdvStringGrid1->setModel(Cells);
  AdvStringGrid1->setItemDelegate(new EditorDelegate(*this));
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->verticalHeader()->setDefaultSectionSize(21);
  AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(50);
  AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  AdvStringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
  QPalette palette = AdvStringGrid1->palette();
  palette.setColor(QPalette::Highlight, kSelectionColor);
  palette.setColor(QPalette::HighlightedText, QColor(0, 0, 128));
  palette.setColor(QPalette::Base, Qt::white);
  AdvStringGrid1->setPalette(palette);
  QHeaderView* header = AdvStringGrid1->horizontalHeader();
  header->setSectionsClickable(true);
  // Mouse presses arrive at the header's viewport and not at the header itself, so the filter must
  // sit there for eventFilter to see a right click.
  header->viewport()->installEventFilter(this);
  auto* sheetLayout = new QVBoxLayout(TabSheet1);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->addWidget(AdvStringGrid1);

  // A child of the header, so that it can lie over the Weight section; PlaceWeightColumnBox keeps
  // it there.
  WeightColumnBox = new QComboBox(header);
  WeightColumnBox->setObjectName("WeightColumnBox");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  // The order matters: FillGrid chooses the coordinate by item index, with 0 (and no selection)
  // meaning xRead. Filling the list before the signal is connected keeps FillGrid from running
  // during construction.
  ComboBox1->addItems({"cable pos", "X pos", "Y pos", "Z pos", "topo"});
  ComboBox1->setCurrentIndex(0);
  BitBtn1 = new QToolButton(this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setFixedSize(20, 20);
  BitBtn1->setToolTip("Contour-section setup");
  BitBtn1->setText("...");
  BitBtn1->hide();
  auto* corner = new QWidget(PageControl1);
  auto* cornerLayout = new QHBoxLayout(corner);
  cornerLayout->setContentsMargins(0, 0, 0, 0);
  cornerLayout->addWidget(BitBtn1);
  cornerLayout->addWidget(ComboBox1);
  PageControl1->setCornerWidget(corner, Qt::TopRightCorner);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(PageControl1);

  PseudoSection2dn1 = std::make_unique<TPseudoSection2d>();
  // Its labels cannot be switched on: the field picture goes over another chart.
  PseudoSection2dn1->LabelsDisabled = true;

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { FillGrid(); });
  // The activated signal comes only from a choice by the user, so the setCurrentIndex(0) in
  // FillGrid does not start ChooseWeightColumn.
  connect(WeightColumnBox, &QComboBox::activated, this,
          [this](int item) { ChooseWeightColumn(item); });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
  connect(header, &QHeaderView::geometriesChanged, this, [this] { PlaceWeightColumnBox(); });
  connect(header, &QHeaderView::sectionResized, this, [this] { PlaceWeightColumnBox(); });
  // The signal is sent for text and sort data as well as for check marks, hence the column test.
  // ToggleRow writes the same item again and sets filling_ so that this handler does not call it
  // in a loop.
  connect(Cells, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (filling_ || item->column() != editcol::Used) return;
    const bool checked = item->checkState() == Qt::Checked;
    MainState* st = State();
    if (!st || !st->flags.HasData || FieldDisplayActive) {
      // Nothing changes without data: the box goes back.
      filling_ = true;
      item->setCheckState(checked ? Qt::Unchecked : Qt::Checked);
      filling_ = false;
      return;
    }
    ToggleRow(item->row(), checked);
  });
  // Without the filling_ test, rows removed or moved by the form itself would count as picks and
  // make the host redraw its graphs.
  connect(AdvStringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!filling_ && current.isValid()) PickRow(current.row());
          });
  connect(BitBtn1, &QToolButton::clicked, this, [this] { FieldSetup(); });
}

TEditForm::~TEditForm() {
  // Hiding the children while the dialog goes must not reach the handlers of a form
  // that is no longer whole.
  for (QObject* sender : std::initializer_list<QObject*>{AdvStringGrid1->horizontalHeader(),
                                                         AdvStringGrid1->selectionModel(), Cells,
                                                         ComboBox1, WeightColumnBox, BitBtn1})
    QObject::disconnect(sender, nullptr, this, nullptr);
  AdvStringGrid1->horizontalHeader()->viewport()->removeEventFilter(this);
  // The picture tool and its corner series are built on the section, and the tool's OnResize
  // captures this form, so they have to be deleted before the form is gone.
  EndFieldDisplay();
}

// Null until a host is set. Code that reads the data must test the result first.
MainState* TEditForm::State() const {
  return Host ? &Host->State() : nullptr;
}

QString TEditForm::CellText(int row, int column) const {
  const QStandardItem* item = Cells->item(row, column);
  return item ? item->text() : QString();
}

// Turns a table row into source s and receiver r by way of the number in its first column, so it
// holds in any sort order. The number counts from 1: a row showing 7 is flat record 6. Callers
// must not use s and r when the result is false.
bool TEditForm::RecordOfRow(int row, int& s, int& r) const {
  s = r = -1;
  const MainState* st = State();
  if (!st || row < 0 || row >= Cells->rowCount()) return false;
  bool ok = false;
  const int number = CellText(row, editcol::Number).toInt(&ok);
  // A row left from an older data set names no record any more.
  return ok && FlatIndexToRecord(st->data.Sources, number - 1, s, r);
}

// Searches row by row because sorting separates the row position from the record number. Flat
// record 6 is the row showing 7; -1 means that the record has no row.
int TEditForm::RowOfRecord(int flat) const {
  for (int row = 0; row < Cells->rowCount(); ++row)
    if (CellText(row, editcol::Number).toInt() == flat + 1) return row;
  return -1;
}

// Creates the item on first use, centred and not editable; FillGrid then opens the columns that
// may be edited. An existing item keeps its flags, so rewriting a value does not lock or unlock
// the cell.
void TEditForm::SetCellText(int row, int column, const QString& text, double sortValue) {
  QStandardItem* item = Cells->item(row, column);
  if (!item) {
    item = new QStandardItem;
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    Cells->setItem(row, column, item);
  }
  item->setText(text);
  item->setData(sortValue, kSortRole);
}

// Decides whether the Resistance column draws curves. It takes ParamMode 1, at least five
// channels, and an IP window as the second channel; with four channels the column stays numeric.
bool TEditForm::DecayCells() const {
  const MainState* st = State();
  if (!st || st->view.ParamMode != 1) return false;
  const arofchannelM& channels = st->raw.ChannelList;
  return channels.Length() > 4 && channels[1].Kind == channelkind::IPWindow;
}

// Collects (time, value) points for one receiver in channel order. Channels without a value are
// left out, so the curve joins their neighbours directly. The caller must pass a valid s and r, as
// they are not checked here.
std::vector<std::pair<double, double>> TEditForm::DecayPairs(int s, int r) const {
  std::vector<std::pair<double, double>> pairs;
  const MainState* st = State();
  if (!st) return pairs;
  const grpar& receiver = st->data.Sources[s].receivers[r];
  const arofchannelM& channels = st->raw.ChannelList;
  for (int c = 0; c < channels.Length() && c < receiver.channels.Length(); ++c)
    if (channels[c].Kind == channelkind::IPWindow && receiver.channels[c] != NoValue)
      pairs.emplace_back(channels[c].Time, receiver.channels[c]);
  return pairs;
}

// Uses State() and the indexes unchecked, so callers must have resolved the row first. NoValue is
// kept out of the IP unit factor: scaled, the marker would turn into an ordinary number. A record
// beyond the end of an array also shows as NoValue.
void TEditForm::WriteValueCells(int row, int s, int r) {
  const MainState& st = *State();
  const source& rec = st.data.Sources[s];
  const bool ip = st.view.ParamMode == 1;
  const double apparent = r < rec.appObs.Length() ? rec.appObs[r] : NoValue;
  const double shown =
      apparent == NoValue ? NoValue : (ip ? apparent * st.display.IPUnitFactor : apparent);
  SetCellText(row, editcol::Apparent, Number(shown), shown);
  const double resistance = r < rec.resObs.Length() ? rec.resObs[r] : NoValue;
  SetCellText(row, editcol::Resistance, Number(resistance), resistance);
}

// The combo box decides what the column holds: item 1 the current, item 2 the self potential,
// anything else the weight. The caller must have checked the state and the record.
void TEditForm::WriteWeightCell(int row, int s, int r) {
  const MainState& st = *State();
  const source& rec = st.data.Sources[s];
  const grpar& g = rec.receivers[r];
  double v = NoValue;
  switch (WeightColumnBox->currentIndex()) {
    case 1:
      v = g.current;
      break;
    case 2:
      v = g.selfPotential;
      break;
    default:
      v = r < rec.weight.Length() ? rec.weight[r] : NoValue;
      break;
  }
  SetCellText(row, editcol::Weight, Number(v), v);
}

// Rebuilds the whole table from the state and drops the sort order and the weight column choice.
// That loss is why single edits rewrite their own cells instead of calling this.
void TEditForm::FillGrid() {
  MainState* st = State();
  filling_ = true;
  AdvStringGrid1->setUpdatesEnabled(false);
  Cells->removeRows(0, Cells->rowCount());
  sortColumn_ = -1;
  AdvStringGrid1->horizontalHeader()->setSortIndicatorShown(false);
  // The three items are added on the first fill only; later fills just go back to "weight".
  if (WeightColumnBox->count() != 3) {
    WeightColumnBox->clear();
    WeightColumnBox->addItems({"weight", "current", "SP"});
  }
  WeightColumnBox->setCurrentIndex(0);
  const bool ip = st && st->view.ParamMode == 1;
  QStringList headers{"",
                      "Used",
                      "C1",
                      "C2",
                      "P1",
                      "P2",
                      ip ? QString::fromUtf8("ηa") : QString::fromUtf8("ρa"),
                      DecayCells() ? "Decay" : "R",
                      "weight"};
  Cells->setHorizontalHeaderLabels(headers);
  // Without a state the table stays empty with its headers. This early exit has to undo both the
  // update lock and filling_, or the form would stay frozen and deaf to its signals.
  if (!st) {
    AdvStringGrid1->setUpdatesEnabled(true);
    filling_ = false;
    return;
  }
  const int choice = ComboBox1->currentIndex();
  const Asource& sources = st->data.Sources;
  const elecarray& el = st->data.Electrodes;
  // The Y choice takes the value stored with the record and needs only a real electrode. The
  // others look the electrode up, and an index outside the list gives NoValue. For "topo" the
  // depth is taken from the surface height: 120 with a depth of 5 gives 115.
  auto coordinate = [&](int electrode, double y) {
    if (choice == 2) return electrode == NoElectrode ? NoValue : y;
    if (electrode < 0 || electrode >= el.Length()) return NoValue;
    const elecrec& e = el[electrode];
    switch (choice) {
      case 1:
        return e.x;
      case 3:
        return e.depth;
      case 4:
        return e.topoAtX - e.depth;
      default:
        return e.xRead;
    }
  };
  const bool editable = st->flags.HasData && !FieldDisplayActive;
  for (int s = 0; s < sources.Length(); ++s) {
    const source& rec = sources[s];
    // The three arrays are indexed by r below without further tests, so the shortest one limits
    // the loop. With 10 receivers but 8 entries in nIndex, 8 rows are made. The other arrays are
    // checked where they are read.
    const int receivers =
        std::min({rec.receivers.Length(), rec.mIndex.Length(), rec.nIndex.Length()});
    for (int r = 0; r < receivers; ++r) {
      const int flat = RecordToFlatIndex(sources, s, r);
      if (flat < 0) continue;
      const int row = Cells->rowCount();
      Cells->insertRow(row);
      SetCellText(row, editcol::Number, QString::number(flat + 1), flat + 1);
      SetCellText(row, editcol::Used, {}, rec.receivers[r].activeRes ? 1 : 0);
      QStandardItem* used = Cells->item(row, editcol::Used);
      // Only a check box that may be changed is made checkable. Setting its state sends
      // itemChanged, which filling_ holds back.
      used->setCheckable(editable);
      used->setCheckState(rec.receivers[r].activeRes ? Qt::Checked : Qt::Unchecked);
      const double coords[4] = {
          coordinate(rec.aIndex, rec.aY), coordinate(rec.bIndex, rec.bY),
          coordinate(rec.mIndex[r], r < rec.mY.Length() ? rec.mY[r] : NoValue),
          coordinate(rec.nIndex[r], r < rec.nY.Length() ? rec.nY[r] : NoValue)};
      for (int c = 0; c < 4; ++c) SetCellText(row, editcol::C1 + c, Number(coords[c]), coords[c]);
      WriteValueCells(row, s, r);
      WriteWeightCell(row, s, r);
      // SetCellText creates cells locked, so the editable ones are opened here. The answer depends
      // on DataType, ParamMode and HasData; all three enter DataSignature, so a change of mode
      // leads to a refill with new flags.
      for (int c : {editcol::Apparent, editcol::Resistance, editcol::Weight})
        Cells->item(row, c)->setEditable(CellEditable(row, c));
    }
  }
  if (Cells->rowCount() > 0) {
    // Makes the first row current without a signal, so a refill does not count as a pick. NoUpdate
    // leaves the row unselected.
    const QSignalBlocker block(AdvStringGrid1->selectionModel());
    AdvStringGrid1->selectionModel()->setCurrentIndex(Cells->index(0, 0),
                                                      QItemSelectionModel::NoUpdate);
  }
  AdvStringGrid1->setColumnWidth(editcol::Number, 34);
  AdvStringGrid1->setUpdatesEnabled(true);
  PlaceWeightColumnBox();
  // Remembers what the rows were built from; DataSetChanged refills only when the data no longer
  // match it.
  signature_ = DataSignature();
  filling_ = false;
}

// The one rule for what may be edited, asked by the delegate, FillGrid and EditCell alike.
// DataType 0 opens the apparent value and DataType 1 the resistance, the latter not in IP mode.
// The field display closes every column.
bool TEditForm::CellEditable(int row, int column) const {
  const MainState* st = State();
  if (!st || !st->flags.HasData || FieldDisplayActive) return false;
  if (row < 0 || row >= Cells->rowCount()) return false;
  const bool ip = st->view.ParamMode == 1;
  switch (column) {
    case editcol::Used:
    case editcol::Weight:
      return true;
    case editcol::Apparent:
      return st->display.DataType == 0;
    case editcol::Resistance:
      return st->display.DataType == 1 && !ip;
    default:
      return false;
  }
}

// Redraws after one record has changed. The counter stops a DataSetChanged call made during the
// redraw from refilling the table, which would lose the sort order and the current row. Taking the
// signature last makes the form's own change count as already shown.
void TEditForm::RecordChanged(int s, int r) {
  ++ownChanges_;
  Host->DrawData(true);
  Host->DrawData(false);
  Host->ShowRecordGraph(s, r);
  Host->ShowRecordGraphAt(s, r);
  --ownChanges_;
  signature_ = DataSignature();
}

// Rows that no longer name a record are ignored. During the field display a pick also draws the
// field belonging to the record.
void TEditForm::PickRow(int row) {
  int s = -1, r = -1;
  if (!Host || !RecordOfRow(row, s, r)) return;
  Host->ShowRecordGraphAt(s, r);
  Host->ShowRecordGraph(s, r);
  if (FieldDisplayActive) DrawField(s, r);
}

void TEditForm::ToggleRow(int row, bool checked) {
  MainState* st = State();
  int s = -1, r = -1;
  if (!st || !st->flags.HasData || !RecordOfRow(row, s, r)) return;
  grpar& g = st->data.Sources[s].receivers[r];
  g.activeRes = checked;
  // A reading out of use in resistivity is out of use in IP too; in IP mode the box
  // holds the chargeability's flag alone.
  if (!checked && st->view.ParamMode == 0) g.activeIP = false;
  // Brings the item in line with the flag for calls that did not come from a click, and renews its
  // sort value, which a click alone leaves unchanged.
  if (QStandardItem* used = Cells->item(row, editcol::Used)) {
    filling_ = true;
    used->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    used->setData(checked ? 1 : 0, kSortRole);
    filling_ = false;
  }
  st->display.PseudoSectionRebuild = {true, true};
  RecordChanged(s, r);
}

// Puts every record that has a row back into use by setting activeRes; activeIP is not touched.
// The host redraws once after the loop instead of once per row.
void TEditForm::CheckAll() {
  MainState* st = State();
  if (!st || FieldDisplayActive) return;
  filling_ = true;
  for (int row = 0; row < Cells->rowCount(); ++row) {
    int s = -1, r = -1;
    if (!RecordOfRow(row, s, r)) continue;
    st->data.Sources[s].receivers[r].activeRes = true;
    if (QStandardItem* used = Cells->item(row, editcol::Used)) {
      used->setCheckState(Qt::Checked);
      used->setData(1, kSortRole);
    }
  }
  filling_ = false;
  ++ownChanges_;
  Host->DrawData(false);
  Host->DrawData(true);
  --ownChanges_;
  signature_ = DataSignature();
}

// Returns false when the entry is refused, and then the data are unchanged. True means that it was
// stored or made no difference.
bool TEditForm::EditCell(int row, int column, const QString& text) {
  MainState* st = State();
  int s = -1, r = -1;
  if (!st || !CellEditable(row, column) || !RecordOfRow(row, s, r)) return false;
  source& rec = st->data.Sources[s];
  const std::string typed = text.trimmed().toStdString();
  if (column == editcol::Weight) {
    if (r >= rec.weight.Length()) return false;
    double weight = rec.weight[r];
    // The rule function works on a copy and is told whether the column shows weights at present.
    // The array is written only when it answers Applied.
    if (EditRecordWeight(typed, WeightColumnBox->currentIndex() == 0, weight) !=
        RecordEdit::Applied)
      return false;
    rec.weight[r] = weight;
    WriteWeightCell(row, s, r);
    // The weight edit asks for a redraw only in this combination of plot and added data; otherwise
    // just the cell is rewritten.
    if (st->view.DataPlotType == 0 && st->display.AddDataType == 2) {
      ++ownChanges_;
      Host->DrawData(false);
      Host->ShowRecordGraphAt(s, r);
      --ownChanges_;
    }
    signature_ = DataSignature();
    return true;
  }
  if (column != editcol::Apparent && column != editcol::Resistance) return false;
  if (r >= rec.appObs.Length() || r >= rec.resObs.Length()) return false;
  const bool ip = st->view.ParamMode == 1;
  // Both values are edited in a copy and stored together, so a refused entry cannot leave one
  // changed without the other.
  RecordValues values{rec.appObs[r], rec.resObs[r], rec.receivers[r].geomFactor,
                      r < rec.resObsAlt.Length() ? rec.resObsAlt[r] : NoValue};
  if (ip && values.otherResistance == NoValue && column == editcol::Apparent) return false;
  const RecordEditMode mode{st->flags.HasData, st->display.DataType, ip, st->display.IPUnitFactor};
  const RecordEdit result = EditRecordValue(column, typed, mode, values);
  if (result == RecordEdit::Refused) return false;
  // Counts as success, but skips the writing and the redraw.
  if (result == RecordEdit::Unchanged) return true;
  rec.appObs[r] = values.apparent;
  rec.resObs[r] = values.resistance;
  WriteValueCells(row, s, r);
  RecordChanged(s, r);
  return true;
}

// Rewrites one column in place, so the sort order survives. Setting the index matters when the
// call does not come from the box itself, because WriteWeightCell reads the choice from there.
void TEditForm::ChooseWeightColumn(int item) {
  if (!State()) return;
  WeightColumnBox->setCurrentIndex(item);
  AdvStringGrid1->setUpdatesEnabled(false);
  filling_ = true;
  for (int row = 0; row < Cells->rowCount(); ++row) {
    int s = -1, r = -1;
    if (RecordOfRow(row, s, r)) WriteWeightCell(row, s, r);
  }
  filling_ = false;
  AdvStringGrid1->setUpdatesEnabled(true);
}

// Clicking the same column again reverses the order: ascending, descending, ascending. Another
// column starts ascending, as does the first click after FillGrid, which resets sortColumn_ to -1.
// The Weight column does not sort. An edit does not re-sort the rows; that waits for the next
// click.
void TEditForm::SortByColumn(int column) {
  if (column == editcol::Weight || column < 0 || column >= editcol::Count) return;
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  filling_ = true;
  Cells->sort(column, sortOrder_);
  filling_ = false;
  QHeaderView* header = AdvStringGrid1->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, sortOrder_);
}

void TEditForm::PlaceWeightColumnBox() {
  QHeaderView* header = AdvStringGrid1->horizontalHeader();
  // The viewport position takes the header's scroll offset into account. The box is at least 60
  // pixels wide, so over a section of the default 50 it reaches 10 pixels past the edge.
  const int x = header->sectionViewportPosition(editcol::Weight);
  WeightColumnBox->setGeometry(x, 0, std::max(header->sectionSize(editcol::Weight), 60),
                               header->height());
  WeightColumnBox->setVisible(!header->isSectionHidden(editcol::Weight));
}

void TEditForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceWeightColumnBox();
}

// A right press on the Used header puts all rows back into use and is consumed by returning true.
// Other presses go on to the header, which turns left clicks into sorting.
bool TEditForm::eventFilter(QObject* watched, QEvent* event) {
  QHeaderView* header = AdvStringGrid1->horizontalHeader();
  if (watched == header->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton &&
        header->logicalIndexAt(mouse->position().toPoint()) == editcol::Used) {
      CheckAll();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TEditForm::closeEvent(QCloseEvent* event) {
  if (Host) Host->ClearRecordMarkers();
  event->accept();
  QDialog::closeEvent(event);
}

// Condenses the data behind the table into one number by xor and multiply, so the order of the
// values counts too. The -2 marks entries that an array is too short to hold. Only what is mixed
// in here can cause a refill, so a new column that must follow outside changes has to be added.
std::size_t TEditForm::DataSignature() const {
  const MainState* st = State();
  if (!st) return 0;
  std::size_t h = 1469598103934665603ull;
  auto mix = [&h](double v) {
    h ^= std::hash<double>{}(v);
    h *= 1099511628211ull;
  };
  for (const source& rec : st->data.Sources) {
    mix(rec.aIndex);
    mix(rec.bIndex);
    for (int r = 0; r < rec.receivers.Length(); ++r) {
      mix(r < rec.mIndex.Length() ? rec.mIndex[r] : -2);
      mix(r < rec.nIndex.Length() ? rec.nIndex[r] : -2);
      mix(rec.receivers[r].activeRes);
      mix(r < rec.appObs.Length() ? rec.appObs[r] : -2);
      mix(r < rec.resObs.Length() ? rec.resObs[r] : -2);
      mix(r < rec.weight.Length() ? rec.weight[r] : -2);
    }
  }
  mix(st->view.ParamMode);
  mix(st->display.DataType);
  mix(st->flags.HasData);
  return h;
}

// Refills only for changes from outside. While the form is hidden or shows fields, the old
// signature is kept, so a later call still finds the difference.
void TEditForm::DataSetChanged() {
  if (ownChanges_ == 0 && isVisible() && !FieldDisplayActive && DataSignature() != signature_)
    FillGrid();
}

// ---- The field display

void TEditForm::BeginFieldDisplay() {
  // From here on CellEditable refuses, PickRow draws fields and DataSetChanged keeps still. This
  // holds even without a section, in which case no picture is set up.
  FieldDisplayActive = true;
  FieldPictures = 0;
  BitBtn1->show();
  TTModelSection2d* section = Host ? Host->FieldSection() : nullptr;
  if (!section) return;
  TPseudoSection2d& renderer = *PseudoSection2dn1;
  renderer.GridMode = true;
  renderer.LevelCount = kFieldLevels;
  renderer.FixedLevels = false;
  renderer.UserLimits = false;
  renderer.LogScale = false;
  renderer.IsolinesVisible = true;
  renderer.GridFlattening = section->TopoDecay;
  renderer.GridZ = section->GetDepthNodes();
  // The topography is used only when there is one surface depth per X node; otherwise an array of
  // the same length takes its place, so GridTop still matches GridX.
  renderer.GridTop = section->SurfaceDepth.Length() == section->XNodes.Length()
                         ? section->GetTopography()
                         : arofdoubleM(section->XNodes.Length());
  renderer.GridX = CopyDoubles(section->XNodes);
  // Empty values mean that nothing has been drawn yet; OnResize and FieldSetup test for this
  // before they render.
  renderer.GridValues = ararofdoubleM();
  // Clears what an earlier start left behind, so that two pictures do not lie on the section. The
  // tool goes before the series it was built on.
  delete fieldTool_.data();
  delete fieldCorners_.data();
  fieldCorners_ = new platform::PointSeries(section);
  fieldCorners_->Pointer.visible = false;
  fieldCorners_->ShowInLegend = false;
  // Keeps the corner points in the order they are added; sorting them by X would mix up which
  // corner is which.
  fieldCorners_->XOrder = platform::ValueOrder::None;
  fieldTool_ = new platform::ChartImageTool(section, fieldCorners_);
  if (Host) Host->ClipFieldPicture(*fieldTool_);
  // The picture is rendered for the section's pixel size, so a resize needs a new rendering, not a
  // stretched image.
  fieldTool_->OnResize = [this](platform::ChartImageTool&) {
    if (!PseudoSection2dn1->GridValues.IsEmpty()) ShowFieldPicture(DrawMode.DrawContours);
  };
}

void TEditForm::EndFieldDisplay() {
  // The section is reached through the tool, so it must be fetched before the tool is deleted.
  // With no tool there is nothing to repaint, and only the flag and the button are reset.
  TTModelSection2d* section =
      fieldTool_ ? qobject_cast<TTModelSection2d*>(fieldTool_->ParentChart()) : nullptr;
  delete fieldTool_.data();
  delete fieldCorners_.data();
  if (section) section->Invalidate();
  FieldDisplayActive = false;
  BitBtn1->hide();
}

void TEditForm::DrawField(int s, int r) {
  MainState* st = State();
  TTModelSection2d* section = Host->FieldSection();
  if (!st || !section || !fieldTool_) return;
  const source& rec = st->data.Sources[s];
  ararofdoubleM grid;
  if (!DrawMode.DrawSensitivity) {
    // The potential belongs to the current pair: the same pair is drawn already.
    if (rec.aIndex == DrawMode.LastSourceA && rec.bIndex == DrawMode.LastSourceB) return;
    if (!Host->SourcePotentialGrid(rec.aIndex, rec.bIndex, grid)) grid = ararofdoubleM();
  } else {
    // Sensitivity depends on the receiver as well as on the source pair, so it is computed anew
    // for each pick, unlike the potential.
    grid = SensitivityNodeGrid(st->data.Electrodes, rec, r, *section);
  }
  const double scale = grid.IsEmpty() ? 0.0 : ScaleFieldGrid(grid);
  // Noted even when no grid was obtained, so that further picks with the same pair do not ask for
  // the potential again.
  DrawMode.LastSourceA = rec.aIndex;
  DrawMode.LastSourceB = rec.bIndex;
  ++FieldPictures;
  if (scale == 0.0 || grid.Length() != section->XNodes.Length()) {
    // A field without values (or off the mesh) has nothing to draw.
    PseudoSection2dn1->GridValues = ararofdoubleM();
    fieldTool_->SetPicture(QImage());
    section->Invalidate();
    return;
  }
  PseudoSection2dn1->GridValues = grid;
  ShowFieldPicture(DrawMode.DrawContours);
}

// Renders the grid values in the separate pseudo-section and hands the image to the tool on the
// model section. Copying the section's size and axes first makes the pixels of both charts agree.
// The corners and image rectangle are read only after the rebuild and layout, since they result
// from them.
void TEditForm::ShowFieldPicture(bool fill) {
  TTModelSection2d* section =
      fieldTool_ ? qobject_cast<TTModelSection2d*>(fieldTool_->ParentChart()) : nullptr;
  if (!section) return;
  TPseudoSection2d& renderer = *PseudoSection2dn1;
  renderer.resize(section->size());
  CopySectionAxes(*section, renderer);
  renderer.PointCount = 1;
  renderer.SmoothMode = false;
  renderer.RebuildSection(true);
  // Isolines alone unless the colour bands are asked for.
  const bool bands = FillVectorBands;
  // FillVectorBands is shared beyond this form, so it is changed only around the two calls that
  // need it and then put back.
  FillVectorBands = fill;
  renderer.UpdateColorScaleLimits();
  renderer.RefreshPoints();
  FillVectorBands = bands;
  renderer.UpdateLayout();
  fieldCorners_->BeginUpdate();
  // The corners tie the image to axis positions on the section; they are replaced in one update,
  // together with the picture.
  fieldCorners_->Clear();
  for (int i = 0; i < renderer.CornerSeries->Count(); ++i)
    fieldCorners_->AddXY(renderer.CornerSeries->X(i), renderer.CornerSeries->Y(i));
  fieldCorners_->EndUpdate();
  // Rounds outwards to whole pixels so no edge is cut off: a span from 10.4 to 15.6 becomes 10 to
  // 16. An empty rectangle clears the picture.
  const QRect rect = renderer.ImageTool->ImageRect().toAlignedRect();
  fieldTool_->SetPicture(
      rect.isEmpty() ? QImage() : renderer.RenderVectorImage(rect.size(), rect.topLeft(), 1.0));
  section->Invalidate();
}

// The dialog works on the renderer itself, and the picture is redrawn however the dialog was
// closed. Passing false leaves DrawMode as it was.
void TEditForm::FieldSetup() {
  TPseudosetupForm setup;
  setup.LoadFromSection(*PseudoSection2dn1);
  setup.exec();
  // Drawn once more as isolines; the next pick draws as the mode says.
  if (!PseudoSection2dn1->GridValues.IsEmpty()) ShowFieldPicture(false);
}

}  // namespace qv
