/*
 * Builds the dialog and keeps its grid, its chart and the layer table in step. The table is the
 * single source: typing, pasting, dragging, the spin box and the two model buttons change it
 * through free functions, then the grid columns are rewritten and the curves redrawn from it.
 * While the code itself writes to widgets, filling_ is set so that their change signals are not
 * taken for user edits. LoadFromModel prepares the table, axes and bands but writes no cells and
 * draws no curves, so the caller follows it with the column and curve calls. Apply maps the layers
 * and closes the dialog.
 */
#include "modeltools/ui/start_model_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

namespace qv {

namespace {

// Column indexes are cast straight to LayerColumn, so the order of the grid's columns and of that
// enum must agree.
constexpr int kColumns = 6;
// Used by both the press test and the hover cursor, so that they agree on how near a curve the
// mouse has to be. The comparison is strict: exactly 3 pixels away is a miss.
constexpr double kGrabPixels = 3.0;
const char* const kLimitLabelPercent = "          Set limites +/-, %";
const char* const kLimitLabel = "          Set limites +/- ";

QString CellText(double v) {
  return QString::fromStdString(FormatValue(v, 1, true));
}

}  // namespace

Tconstrfrm::Tconstrfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("constrfrm");
  setWindowTitle("Start model and constraints");

  Chart1 = new platform::Chart;
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(420, 480);
  Chart1->Title.text = "Distribution p vs depth";
  Chart1->Legend.visible = false;
  Chart1->ZoomEnabled = false;
  Chart1->Panning = platform::PanMode::None;
  Chart1->LeftAxis().Title.text = "z,m";
  // Depth grows downwards on the screen.
  Chart1->LeftAxis().Inverted = true;
  auto line = [this](platform::ChartColor color) {
    auto* s = new platform::LineSeries(Chart1);
    s->Color = color;
    // Points stay in the order they are added. A staircase runs down in depth while its values
    // jump back and forth, so sorting by x would scramble it.
    s->XOrder = platform::ValueOrder::None;
    s->Pointer.visible = false;
    s->LinePen.width = 2;
    return s;
  };
  Series1 = line(platform::kBlack);
  Series2 = line(platform::kRed);
  Series3 = line(platform::kBlue);
  // Its points are never seen; LoadFromModel places them at the corners of the model's range to
  // stretch the axes.
  Series4 = new platform::PointSeries(Chart1);
  Series4->XOrder = platform::ValueOrder::None;
  Series4->Pointer.visible = false;
  // Painting ahead of the series puts the bands underneath the curves.
  Chart1->OnBeforeDrawSeries = [this](QPainter& painter) { Chart1AfterDraw(painter); };
  Chart1->OnMouseDown = [this](QMouseEvent& event) {
    Chart1->CancelMouse = true;
    if (event.button() != Qt::LeftButton) return;
    // The value curve is tried first, then the lower and upper limits; where curves coincide, the
    // first one hit is dragged.
    for (platform::LineSeries* s : {Series1, Series2, Series3}) {
      Chart1ClickSeries(*s, event.position());
      if (dragMode_ != -1) break;
    }
  };
  Chart1->OnMouseMove = [this](QMouseEvent& event) { Chart1MouseMove(event.position()); };
  Chart1->OnMouseUp = [this](QMouseEvent&) { Chart1MouseUp(); };
  // Without tracking, Qt reports moves only while a button is held, and the cursor would not
  // change on hovering.
  Chart1->setMouseTracking(true);

  AdvStringGrid1 = new QTableWidget(1, kColumns);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "Z", "H", "P", "min", "max"});
  AdvStringGrid1->verticalHeader()->hide();
  // The filter sees Ctrl+V before the grid handles the key itself.
  AdvStringGrid1->installEventFilter(this);
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(1, 300);
  CheckBox1 = new QCheckBox;
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setChecked(true);
  Label1 = new QLabel(kLimitLabel);
  Edit1 = new QLineEdit;
  Edit1->setObjectName("Edit1");
  auto button = [](const char* name, const char* text, const char* tip) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    return b;
  };
  SpeedButton1 = button("SpeedButton1", "Apply", "Apply the layers to the model");
  SpeedButton2 =
      button("SpeedButton2", "Model, spread", "Layers of the model rows, limits of their spread");
  SpeedButton3 = button("SpeedButton3", "Model, extremes",
                        "Layers of the model rows, limits of their extremes");

  auto* count = new QHBoxLayout;
  count->addWidget(new QLabel("Number of layers"));
  count->addWidget(SpinEdit1);
  count->addWidget(CheckBox1);
  count->addWidget(Label1);
  count->addWidget(Edit1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton2);
  buttons->addWidget(SpeedButton3);
  buttons->addStretch();
  buttons->addWidget(SpeedButton1);
  auto* right = new QVBoxLayout;
  right->addLayout(count);
  right->addWidget(AdvStringGrid1);
  right->addLayout(buttons);
  // The widgets above were made without a parent; installing this layout on the dialog makes the
  // dialog their owner.
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Chart1, 1);
  layout->addLayout(right, 1);

  // setValue from code emits valueChanged as well, hence the test of filling_.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) SpinEdit1Change();
  });
  // The grid counts rows from 0, the table functions from 1.
  connect(AdvStringGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (!filling_) CellEdited(row + 1, column);
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { Table.LimitsOn = on; });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SetFromModelProfile(true); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SetFromModelProfile(false); });
}

// ---- Table

double Tconstrfrm::LimitField() const {
  // Read afresh whenever the layer count changes; typing in the field triggers nothing by itself.
  return StrToValue(Edit1->text().toStdString());
}

void Tconstrfrm::LoadFromModel() {
  // The box was checked before its signal was connected, so its initial state reaches the table
  // only here.
  Table.LimitsOn = CheckBox1->isChecked();
  // On failure the widgets keep what they showed before.
  if (!qv::LoadFromModel(Table)) return;
  Edit1->setText(QString::fromStdString(Table.LimitFieldText));
  Label1->setText(Table.LogScale ? kLimitLabelPercent : kLimitLabel);
  SetRowCount(1);
  // SetRowCount has just cleared the flag, so it is set again to keep the spin box from changing
  // the layer count.
  filling_ = true;
  SpinEdit1->setValue(1);
  filling_ = false;
  Chart1->BottomAxis().SetAutomatic(true);
  Chart1->BottomAxis().Logarithmic = Table.LogScale;
  // The reversed start values mark an empty range. Values 5, NoValue and 120 give 5 to 120; if no
  // usable value turns up, lo stays above hi and no points are added.
  double lo = 1e300, hi = -1e300;
  for (const auto* list :
       {&Table.ProfileMin, &Table.ProfileLow, &Table.ProfileMax, &Table.ProfileHigh})
    for (const double v : *list)
      if (v != NoValue && std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  Series4->Clear();
  if (lo <= hi && !Table.ModelDepths.empty()) {
    Series4->AddXY(lo, 0.0);
    Series4->AddXY(hi, Table.ModelDepths.back());
  }
}

// Creates only the missing items and leaves the text of existing ones alone, but works out the
// flags of every cell again, because whether a cell can be edited depends on the table's present
// state. It ends with filling_ false, so a caller that needs the flag afterwards must set it
// again.
void Tconstrfrm::SetRowCount(int layers) {
  filling_ = true;
  AdvStringGrid1->setRowCount(std::max(layers, 0));
  for (int r = 0; r < layers; ++r)
    for (int c = 0; c < kColumns; ++c) {
      QTableWidgetItem* item = AdvStringGrid1->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        AdvStringGrid1->setItem(r, c, item);
      }
      item->setTextAlignment(Qt::AlignCenter);
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      if (CanEditLayerCell(Table, r + 1, static_cast<LayerColumn>(c))) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
    }
  filling_ = false;
}

// Rows beyond the end of the list show "*": three values in a grid of four rows leave the last
// cell starred. setText emits cellChanged, and without the flag each write would come back through
// CellEdited, which rewrites the columns again.
void Tconstrfrm::WriteColumn(int column, const std::vector<double>& values, int rows) {
  filling_ = true;
  for (int r = 0; r < rows && r < AdvStringGrid1->rowCount(); ++r)
    if (QTableWidgetItem* item = AdvStringGrid1->item(r, column))
      item->setText(r < static_cast<int>(values.size()) ? CellText(values[r]) : "*");
  filling_ = false;
}

void Tconstrfrm::ShowMinColumn() {
  WriteColumn(4, Table.LayerLower, AdvStringGrid1->rowCount());
}
void Tconstrfrm::ShowMaxColumn() {
  WriteColumn(5, Table.LayerUpper, AdvStringGrid1->rowCount());
}
void Tconstrfrm::ShowValueColumn() {
  WriteColumn(3, Table.LayerValue, AdvStringGrid1->rowCount());
}
void Tconstrfrm::ShowThicknessColumn() {
  WriteColumn(2, Table.LayerThickness, AdvStringGrid1->rowCount());
}
void Tconstrfrm::ShowDepthColumn() {
  std::vector<double> numbers;
  // The layer numbers are rewritten together with the tops.
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) numbers.push_back(r + 1);
  WriteColumn(0, numbers, AdvStringGrid1->rowCount());
  WriteColumn(1, Table.LayerTops, AdvStringGrid1->rowCount());
}

void Tconstrfrm::ShowAllColumns() {
  // The row count comes first, since WriteColumn neither adds rows nor creates items.
  SetRowCount(static_cast<int>(Table.LayerValue.size()));
  ShowDepthColumn();
  ShowThicknessColumn();
  ShowValueColumn();
  ShowMinColumn();
  ShowMaxColumn();
}

void Tconstrfrm::SpinEdit1Change() {
  // With no current cell the grid reports -1, which is taken as the first row.
  const int selected = std::max(AdvStringGrid1->currentRow(), 0);
  if (ChangeLayerCount(Table, SpinEdit1->value(), selected, LimitField())) ShowAllColumns();
  DrawConstraints();
}

void Tconstrfrm::CellEdited(int row, int column) {
  QTableWidgetItem* item = AdvStringGrid1->item(row - 1, column);
  if (!item) return;
  // Refused text: the columns show the table as it was.
  ValidateLayerCell(Table, row, static_cast<LayerColumn>(column), item->text().toStdString());
  ShowAllColumns();
  DrawConstraints();
}

void Tconstrfrm::PasteColumn() {
  const int column = AdvStringGrid1->currentColumn();
  const int start = std::max(AdvStringGrid1->currentRow(), 0);
  if (column < 0) return;
  // Empty parts are kept so that a blank line in the middle still takes up its row. Pasting
  // "10\n\n30\n" from the second row offers 10 to row 2, an empty text to row 3 and 30 to row 4;
  // the last empty part is just the closing line end.
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::KeepEmptyParts);
  const int rows = AdvStringGrid1->rowCount();
  // Only this column takes the paste, and no row beyond the table's.
  for (int i = 0; i < lines.size() && start + i < rows; ++i) {
    // Only the text before the first tab counts, and trimming also removes the carriage return of
    // Windows line ends.
    const QString text = lines[i].section('\t', 0, 0).trimmed();
    if (lines[i].isEmpty() && i == lines.size() - 1) break;  // the final line end
    const int row = start + i + 1;
    // A cell that cannot be edited is passed over but still uses up its line, so the following
    // values stay aligned.
    if (CanEditLayerCell(Table, row, static_cast<LayerColumn>(column)))
      ValidateLayerCell(Table, row, static_cast<LayerColumn>(column), text.toStdString());
  }
  // The pasted column is the source and the other one follows from it: tops give thicknesses,
  // thicknesses give tops.
  if (column == static_cast<int>(LayerColumn::Top)) ThicknessesFromDepths(Table);
  if (column == static_cast<int>(LayerColumn::Thickness)) DepthsFromThicknesses(Table);
  ShowAllColumns();
  DrawConstraints();
}

void Tconstrfrm::SetFromModelProfile(bool spread) {
  // The qualifier is needed because the member of the same name hides the free function.
  qv::SetFromModelProfile(Table, spread);
  // If the spin box reported this change, SpinEdit1Change would run ChangeLayerCount on the layers
  // just built. The box cannot show less than 1 or more than 300, while the grid takes its row
  // count from the table.
  filling_ = true;
  SpinEdit1->setValue(std::clamp(Table.TableLayerCount, 1, 300));
  filling_ = false;
  ShowAllColumns();
  DrawConstraints();
}

void Tconstrfrm::SpeedButton1Click() {
  MapTableToModel(Table);
  accept();
}

// Qt sends ShortcutOverride ahead of the key press. Accepting it claims Ctrl+V for the grid so
// that no shortcut takes it, and the real key press then follows. Pasting on both events would
// paste twice.
bool Tconstrfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvStringGrid1 &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_V && key->modifiers() & Qt::ControlModifier) {
      if (event->type() == QEvent::KeyPress) PasteColumn();
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Tconstrfrm::keyPressEvent(QKeyEvent* event) {
  // Ctrl+V is consumed anywhere in the window.
  if (event->key() == Qt::Key_V && event->modifiers() & Qt::ControlModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- Chart

void Tconstrfrm::DrawConstraints() {
  const std::pair<platform::LineSeries*, StairCurve> curves[] = {
      {Series1, StairCurve::Value}, {Series2, StairCurve::Lower}, {Series3, StairCurve::Upper}};
  for (const auto& [series, curve] : curves) {
    series->Clear();
    // A hidden point is still added, without colour, so point indexes keep matching the staircase;
    // Chart1ClickSeries works out layer and boundary numbers from them.
    for (const StairPoint& p : StaircaseCurve(Table, curve)) {
      const int i = series->AddXY(p.value, p.depth);
      if (!p.visible) series->SetPointColor(i, platform::kColorNone);
    }
  }
  Chart1->Invalidate();
}

// Needs at least one model depth and a low and a high value for each row; Chart1AfterDraw returns
// early when there are no rows. The outline goes down the low side and back up the high side.
// Depths 0, 5, 12 give low points at 0, 5, 5 and bottom, then high points at bottom, 5, 5 and 0.
void Tconstrfrm::DrawBand(QPainter& painter, const std::vector<double>& low,
                          const std::vector<double>& high, const QColor& color) {
  const std::size_t rows = Table.ModelDepths.size() - 1;
  QPolygonF polygon;
  // The last boundary is drawn at the bottom of the axis instead of its own depth, so the band
  // reaches the edge of the plot.
  auto depth = [&](std::size_t i) {
    return i == rows ? Chart1->LeftAxis().Maximum() : Table.ModelDepths[i];
  };
  for (std::size_t i = 0; i < rows; ++i) {
    polygon << Series1->ToPixel(low[i], depth(i)) << Series1->ToPixel(low[i], depth(i + 1));
  }
  // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
  for (std::size_t i = rows; i-- > 0;) {
    polygon << Series1->ToPixel(high[i], depth(i + 1)) << Series1->ToPixel(high[i], depth(i));
  }
  QColor fill = color;
  fill.setAlphaF(0.2);  // 80 % transparent
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPolygon(polygon);
}

void Tconstrfrm::Chart1AfterDraw(QPainter& painter) {
  // Depths are row boundaries, one more than the rows; the empty case is split off because the
  // unsigned subtraction would wrap.
  const std::size_t rows = Table.ModelDepths.empty() ? 0 : Table.ModelDepths.size() - 1;
  if (rows == 0 || Table.ProfileMean.size() != rows || Table.ProfileMin.size() != rows ||
      Table.ProfileLow.size() != rows)
    return;
  painter.save();
  painter.setClipRect(Chart1->PlotRectF());
  // The wider colour goes down first, and the translucent blue band is laid over it.
  DrawBand(painter, Table.ProfileMin, Table.ProfileMax, Qt::yellow);
  DrawBand(painter, Table.ProfileLow, Table.ProfileHigh, Qt::blue);
  painter.restore();
}

StairCurve Tconstrfrm::CurveOf(const platform::ChartSeries& series) const {
  if (&series == Series2) return StairCurve::Lower;
  if (&series == Series3) return StairCurve::Upper;
  return StairCurve::Value;
}

void Tconstrfrm::Chart1ClickSeries(platform::ChartSeries& series, const QPointF& pixel) {
  auto* s = dynamic_cast<platform::LineSeries*>(&series);
  if (!s || (s != Series1 && s != Series2 && s != Series3)) return;
  for (int i = 0; i + 1 < s->Count(); ++i) {
    if (s->PointColor(i) == platform::kColorNone) continue;  // a gap
    const QPointF p = s->ToPixel(s->X(i), s->Y(i));
    const QPointF q = s->ToPixel(s->X(i + 1), s->Y(i + 1));
    // Corners are rounded to no grid, so a segment counts as upright or level when its ends differ
    // by less than half a pixel.
    const bool vertical = std::abs(p.x() - q.x()) < 0.5;
    const bool horizontal = std::abs(p.y() - q.y()) < 0.5;
    if (vertical && pixel.y() >= std::min(p.y(), q.y()) && pixel.y() <= std::max(p.y(), q.y()) &&
        std::abs(pixel.x() - p.x()) < kGrabPixels) {
      dragMode_ = 0;
      // Points 2k and 2k+1 bound layer k, and the level step from 2k+1 to 2k+2 is boundary k+1. So
      // segment 4 is the value of layer 2, and segment 3 is boundary 3 / 2 + 1 = 2, the top of
      // that layer.
      dragIndex_ = i / 2;
    } else if (horizontal && pixel.x() >= std::min(p.x(), q.x()) &&
               pixel.x() <= std::max(p.x(), q.x()) && std::abs(pixel.y() - p.y()) < kGrabPixels) {
      dragMode_ = 1;
      dragIndex_ = i / 2 + 1;
    } else {
      continue;
    }
    dragCurve_ = CurveOf(*s);
    return;
  }
}

void Tconstrfrm::UpdateHoverCursor(const QPointF& pixel) {
  // Shrinks with each closer segment, so the nearest one over all three curves decides the cursor.
  double best = kGrabPixels;
  Qt::CursorShape shape = Qt::ArrowCursor;
  for (platform::LineSeries* s : {Series1, Series2, Series3})
    for (int i = 0; i + 1 < s->Count(); ++i) {
      if (s->PointColor(i) == platform::kColorNone) continue;
      const QPointF p = s->ToPixel(s->X(i), s->Y(i));
      const QPointF q = s->ToPixel(s->X(i + 1), s->Y(i + 1));
      if (std::abs(p.x() - q.x()) < 0.5 && pixel.y() >= std::min(p.y(), q.y()) &&
          pixel.y() <= std::max(p.y(), q.y()) && std::abs(pixel.x() - p.x()) < best) {
        best = std::abs(pixel.x() - p.x());
        shape = Qt::SizeHorCursor;  // a value
      } else if (std::abs(p.y() - q.y()) < 0.5 && pixel.x() >= std::min(p.x(), q.x()) &&
                 pixel.x() <= std::max(p.x(), q.x()) && std::abs(pixel.y() - p.y()) < best) {
        best = std::abs(pixel.y() - p.y());
        shape = Qt::SizeVerCursor;  // a boundary
      }
    }
  Chart1->setCursor(shape);
}

void Tconstrfrm::Chart1MouseMove(const QPointF& pixel) {
  if (dragMode_ == -1) {
    UpdateHoverCursor(pixel);
    return;
  }
  if (dragMode_ == 0) {
    const double value = Chart1->BottomAxis().PixelToValue(pixel.x());
    // A refused drag leaves grid and curves as they are, and the drag goes on with the next move.
    if (!DragValue(Table, dragCurve_, dragIndex_, value)) return;
    ShowValueColumn();
    ShowMinColumn();
    ShowMaxColumn();
  } else {
    const double depth = Chart1->LeftAxis().PixelToValue(pixel.y());
    // The bottom of the axis is passed along as the depth limit for the boundary.
    if (!DragBoundary(Table, dragIndex_, depth, Chart1->LeftAxis().Maximum())) return;
    ShowDepthColumn();
    ShowThicknessColumn();
  }
  DrawConstraints();
}

void Tconstrfrm::Chart1MouseUp() {
  // The curve is left as it was, since it is read only while a value is being dragged.
  dragMode_ = -1;
  dragIndex_ = -1;
}

}  // namespace qv
