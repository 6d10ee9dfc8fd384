/*
 * Lets the user design an electrode measuring sequence and see it as a pseudosection and as a
 * table of levels. Design holds the data: controls and worksheet cells change it, Regenerate
 * rebuilds its pattern of records, and RedrawChart turns each record into a chart point for every
 * cable position. RefillWorksheet goes the other way and rewrites the table from Design, with
 * filling_ raised so that its own changes are not taken for edits. Chart points hold indexes into
 * the pattern, so the two must be rebuilt together. The window ends with a result code for a
 * created or a loaded sequence.
 */
#include "survey/ui/survey_design_window.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dataio/raw_import.h"
#include "dataio/sequence_file.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "survey/sequence_files.h"

namespace qv {

namespace {

// The position in this list is the array type handed to ArrayTypeChanged, so the order must agree
// with constants such as kPoleDipole.
const char* const kArrays[] = {"Pole-pole(A-M)",  "Pole-Dipole(A-MN)",    "Dipole-dipole(AB-MN)",
                               "Wenner(A-M-N-B)", "Schlumberger(A-MN-B)", "Gradient(A-MN-B)"};
// The outer index is the array type and the inner one the SubType given to Design. A new array
// type needs an entry here, in kArrays and in the worksheet's kFirst.
const std::vector<std::vector<const char*>> kSubTypes = {
    {"Forward A-M", "Reverse M-A", "A-M & M-A"},
    {"Forward A-MN", "Reverse MN-A", "A-MN & MN-A"},
    {"Forward AB-MN", "Reverse MN-AB", "AB-MN & MN-AB"},
    {"Alpha A-M-N-B", "Betta A-B-M-N", "Gamma A-M-B-N"},
    {"A-MN-B"},
    {"A-MN-B", "MN-A-MN-B-MN"}};

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// The ABEM channel count: asked again until the answer is an integer; a cancelled box
// keeps the count.
void AskChannels(int& channels) {
  for (;;) {
    const auto answer =
        platform::InputBox("Enter channel number", "1..20", std::to_string(channels));
    if (!answer) return;
    bool isInt = false;
    const int value = QString::fromStdString(*answer).trimmed().toInt(&isInt);
    if (isInt) {
      // An integer outside the range is pulled in rather than asked again: 50 becomes 20 and 0
      // becomes 1, while "abc" brings the box back.
      channels = std::clamp(value, 1, 20);
      return;
    }
  }
}

}  // namespace

// Gives the place where a reading is plotted, as x and a depth of zero or more. Both are in the
// units of the electrode positions; RedrawChart multiplies them by the spacing.
std::pair<double, double> PseudoPosition(int type, const PatternRecord& r, Tsurvfrm1::DataX rule) {
  const double a = r.a, b = r.b, m = r.m, n = r.n;
  switch (type) {
    case kPolePole:
      return {(a + m) / 2, std::fabs(a - m) / 2};
    case kPoleDipole: {
      // The depth is the same under either rule; only x differs. With A at 0, M at 2 and N at 3
      // the depth is 2.5, and x is 2.5 by the MN midpoint or 1 by the AM rule.
      const double depth = std::fabs(a - (m + n) / 2);
      if (rule != Tsurvfrm1::DataX::AM) return {(m + n) / 2, depth};
      // A and the nearer potential electrode; N on equal distances.
      const double nearer = std::fabs(a - m) < std::fabs(a - n) ? m : n;
      return {(a + nearer) / 2, depth};
    }
    case kDipoleDipole:
      // The depth is the distance between the two dipoles' midpoints. A 1, B 0, M 2, N 3 give x
      // 1.5 and depth 2.
      return {(a + b + m + n) / 4, std::fabs((a + b) / 2 - (m + n) / 2)};
    case kWenner: {
      // The outermost electrode depends on the sub type: it is B in A-M-N-B but N in A-B-M-N and
      // A-M-B-N. For A 0, M 1, N 2, B 3 the far end is 3, so x and depth are both 1.5.
      const double far = std::max(b, n);
      return {(a + far) / 2, std::fabs(a - far) / 2};
    }
    case kSchlumberger:
      return {(a + b) / 2, std::fabs(a - b) / 2};
    default: {
      const double x = (m + n) / 2;
      // The depth is the distance from the MN midpoint to the nearer current electrode. A 0, B 10,
      // M 3, N 4 give x 3.5 and depth 3.5, since B is 6.5 away.
      return {x, std::min(std::fabs(b - x), std::fabs(a - x))};
    }
  }
}

// Built once on first use: 101 colours running from dark green (0,128,0) at 0 through yellow
// (255,255,0) at 50 to red (255,0,0) at 100. Entry 25 is (128,192,0).
const std::vector<std::array<int, 3>>& SurveyPalette() {
  static const std::vector<std::array<int, 3>> palette = [] {
    std::vector<std::array<int, 3>> p;
    for (int i = 0; i <= 100; ++i) {
      if (i <= 50) {
        const double t = i / 50.0;
        p.push_back({int(std::lround(255 * t)), int(std::lround(128 + 127 * t)), 0});
      } else {
        const double t = (i - 50) / 50.0;
        p.push_back({255, int(std::lround(255 * (1 - t))), 0});
      }
    }
    return p;
  }();
  return palette;
}

// ---- Chart

SurveyChart::SurveyChart(QWidget* parent) : QWidget(parent) {
  // Without tracking Qt sends move events only while a button is held, and the coordinate readout
  // and the tip need them all the time.
  setMouseTracking(true);
  setMinimumSize(400, 220);
}

QRectF SurveyChart::Plot() const {
  // Leaves 50 pixels on the left, 20 on the right and 30 above and below for the title and labels.
  // At the minimum size of 400 by 220 the plot is 330 by 160.
  return QRectF(50, 30, width() - 70, height() - 60);
}

// The vertical range starts at 0 whatever the points are; only its lower end follows the data.
// With no points both ranges are 0 to 1.
void SurveyChart::Range(double& x0, double& x1, double& y0, double& y1) const {
  x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  if (Points.empty()) return;
  x0 = x1 = Points[0].x;
  y1 = Points[0].y;
  for (const Point& p : Points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // ToWidget divides by these spans, so a flat range is widened: points all at x 10 give 10 to 11.
  if (x1 - x0 < 1e-9) x1 = x0 + 1;
  if (y1 - y0 < 1e-9) y1 = y0 + 1;
}

QPointF SurveyChart::ToWidget(const Point& p) const {
  double x0, x1, y0, y1;
  Range(x0, x1, y0, y1);
  const QRectF r = Plot();
  // Depth grows down the screen as pixel rows do, so 0 lies on the upper edge of the plot.
  return {r.left() + (p.x - x0) / (x1 - x0) * r.width(),
          r.top() + (p.y - y0) / (y1 - y0) * r.height()};
}

int SurveyChart::PointAt(QPointF position) const {
  int best = -1;
  // The limit is six pixels, compared as squares to avoid the root. A point 3 across and 4 down
  // scores 25 and is hit; at equal distance the later point wins, which is also the one painted
  // later within its pass.
  double bestDistance = 6 * 6;
  for (size_t i = 0; i < Points.size(); ++i) {
    const QPointF d = ToWidget(Points[i]) - position;
    const double distance = d.x() * d.x() + d.y() * d.y();
    if (distance <= bestDistance) best = static_cast<int>(i), bestDistance = distance;
  }
  return best;
}

void SurveyChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  const QRectF r = Plot();
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, 4, width(), 20), Qt::AlignCenter, "Data survey");
  painter.drawRect(r);
  double x0, x1, y0, y1;
  Range(x0, x1, y0, y1);
  painter.drawText(QRectF(r.left(), r.bottom() + 4, r.width(), 20), Qt::AlignCenter, "X,m");
  painter.drawText(QRectF(r.left() - 4, r.bottom() + 4, 60, 20), Qt::AlignLeft,
                   Text(FormatValue(x0, 0, true)));
  painter.drawText(QRectF(r.right() - 60, r.bottom() + 4, 60, 20), Qt::AlignRight,
                   Text(FormatValue(x1, 0, true)));
  // The vertical label is drawn in a shifted and turned coordinate system; restoring it is needed
  // for everything painted afterwards.
  painter.save();
  painter.translate(14, r.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-40, -10, 80, 20), Qt::AlignCenter, "sp,m");
  painter.restore();
  painter.drawText(QRectF(18, r.bottom() - 10, 30, 20), Qt::AlignRight,
                   Text(FormatValue(y1, 0, true)));
  const auto& palette = SurveyPalette();
  for (int pass = 0; pass < 2; ++pass)  // the selected cell's points on top
    for (const Point& p : Points) {
      if (p.selected != (pass == 1)) continue;
      // The clamp keeps a colour number outside 0 to 100 from indexing past the palette.
      const auto& c = palette[std::clamp(p.colour, 0, 100)];
      painter.setPen(QPen(p.selected ? Qt::red : Qt::blue, 1));
      painter.setBrush(Filled ? QBrush(QColor(c[0], c[1], c[2])) : Qt::NoBrush);
      const double radius = p.size + 1;
      painter.drawEllipse(ToWidget(p), radius, radius);
    }
}

void SurveyChart::mousePressEvent(QMouseEvent* event) {
  // The right button only asks for the menu, at a screen position as the menu needs; any other
  // button picks a point, if one is near enough.
  if (event->button() == Qt::RightButton) {
    emit MenuRequested(event->globalPosition().toPoint());
    return;
  }
  const int point = PointAt(event->position());
  if (point >= 0) emit PointClicked(point);
}

void SurveyChart::mouseMoveEvent(QMouseEvent* event) {
  double x0, x1, y0, y1;
  Range(x0, x1, y0, y1);
  const QRectF r = Plot();
  // The inverse of ToWidget. Over the margins it yields values beyond the range, as the position
  // is not clipped to the plot.
  emit MouseAt(x0 + (event->position().x() - r.left()) / r.width() * (x1 - x0),
               y0 + (event->position().y() - r.top()) / r.height() * (y1 - y0));
  const int point = PointAt(event->position());
  if (point >= 0 && !TipText.isEmpty())
    QToolTip::showText(event->globalPosition().toPoint(), TipText, this);
}

// ---- Window

Tsurvfrm1::Tsurvfrm1(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Electrodes array settings");
  setObjectName("Tsurvfrm1");
  auto* layout = new QVBoxLayout(this);
  auto* toolbar = new QToolBar(this);
  QAction* create = toolbar->addAction("Create");
  create->setToolTip("Create sequence and goto modeling mode");
  QAction* save = toolbar->addAction("Save");
  save->setToolTip("Save sequence to one of instruments format");
  QAction* load = toolbar->addAction("Load");
  load->setToolTip("Load sequence from file");
  FillToggle = toolbar->addAction("Fill");
  FillToggle->setCheckable(true);
  layout->addWidget(toolbar);

  auto* tabs = new QTabWidget(this);
  auto* settings = new QWidget;
  auto* form = new QFormLayout(settings);
  ArrayList = new QComboBox;
  for (const char* a : kArrays) ArrayList->addItem(a);
  ArrayList->setToolTip("Basic electrodes array type");
  SubTypeList = new QComboBox;
  SubTypeList->setToolTip("Sub array type");
  form->addRow("Electrodes array", ArrayList);
  form->addRow("Sub array type", SubTypeList);
  GeometryGroup = new QGroupBox("Array's geometry");
  auto* geometry = new QFormLayout(GeometryGroup);
  // The fields get their starting values before their signals are connected, so Design is not told
  // of them and begins with its own. Changing a default here does not change it there.
  SpacingField = new QLineEdit("5");
  SpacingField->setToolTip("Distance between electrodes");
  ElectrodeCountBox = new QSpinBox;
  ElectrodeCountBox->setRange(4, 512);
  ElectrodeCountBox->setValue(48);
  ElectrodeCountBox->setToolTip("Number of electrodes in one cable");
  CableShiftBox = new QSpinBox;
  CableShiftBox->setRange(1, 256);
  CableShiftBox->setValue(24);
  CableShiftBox->setToolTip("Cables overlapping for roll-along survey ");
  ShiftCountBox = new QSpinBox;
  ShiftCountBox->setRange(0, 10);
  ShiftCountBox->setToolTip("Number of cable positions for roll-along survey");
  geometry->addRow("Minimal separation, m", SpacingField);
  geometry->addRow("Electrodes number", ElectrodeCountBox);
  geometry->addRow("Cable shift, n", CableShiftBox);
  geometry->addRow("Number of shifts", ShiftCountBox);
  form->addRow(GeometryGroup);
  tabs->addTab(settings, "Settings");

  auto* sheet = new QWidget;
  auto* sheetLayout = new QVBoxLayout(sheet);
  Chart = new SurveyChart;
  Worksheet = new QTableWidget;
  Worksheet->horizontalHeader()->hide();
  Worksheet->verticalHeader()->hide();
  sheetLayout->addWidget(Chart, 3);
  sheetLayout->addWidget(Worksheet, 2);
  tabs->addTab(sheet, "Worksheet");
  tabs->setCurrentIndex(1);
  layout->addWidget(tabs);
  auto* status = new QHBoxLayout;
  Status0 = new QLabel;
  Status1 = new QLabel;
  status->addWidget(Status0);
  status->addWidget(Status1, 1);
  layout->addLayout(status);
  resize(820, 640);

  // The lists also emit this signal when ArrayTypeChanged refills them. The filling_ test mutes
  // that, and the sub type's extra test drops the -1 that an emptied list reports.
  connect(ArrayList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) ArrayTypeChanged(i);
  });
  connect(SubTypeList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_ && i >= 0) SubTypeChanged(i);
  });
  connect(SpacingField, &QLineEdit::textChanged, this, &Tsurvfrm1::SpacingTextChanged);
  connect(ElectrodeCountBox, &QSpinBox::valueChanged, this, &Tsurvfrm1::ElectrodeCountChanged);
  connect(CableShiftBox, &QSpinBox::valueChanged, this, &Tsurvfrm1::CableShiftChanged);
  connect(ShiftCountBox, &QSpinBox::valueChanged, this, &Tsurvfrm1::ShiftCountChanged);
  connect(FillToggle, &QAction::toggled, this, [this](bool) { RedrawChart(); });
  connect(create, &QAction::triggered, this, &Tsurvfrm1::Create);
  connect(save, &QAction::triggered, this, [this] {
    // The order matters: the position plus one is the format number given to SaveSequenceAs, from
    // 1 for Syscal to 7 for Pasi.
    const QStringList filters = {
        "Syscal sequence [*.txt] (*.txt)", "ABEM sequence [*.xml] (*.xml)",
        "MAE sequence [*.sem] (*.sem)",    "Multimax sequence[*.txt] (*.txt)",
        "AGI sequence[*.cmd] (*.cmd)",     "MAE sequence1[*.sem] (*.sem)",
        "Pasi sequence[*.gpd] (*.gpd)"};
    QString chosen;
    const QString name =
        QFileDialog::getSaveFileName(this, "Save sequence", {}, filters.join(";;"), &chosen);
    if (!name.isEmpty())
      SaveSequenceAs(static_cast<int>(filters.indexOf(chosen)) + 1, name.toStdString());
  });
  connect(load, &QAction::triggered, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, "Load sequence");
    if (!name.isEmpty()) LoadSequence(name.toStdString());
  });
  connect(Worksheet, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Row 0 holds the headings and columns 0 and 1 the labels. After them the columns go in pairs,
    // a tick at 2 + 2j and its step at 3 + 2j for design column j.
    if (filling_ || item->row() < 1 || item->column() < 2) return;
    if ((item->column() - 2) % 2 == 0) {
      // A step cell reads like "3 [12.5]", so only the part before the first space is taken as the
      // step. If it is refused, the refill restores the old text from Design.
      CellChecked(item->row(), item->column(), item->checkState() == Qt::Checked);
    } else if (!StepEdited(item->row(), item->column(), item->text().section(' ', 0, 0))) {
      RefillWorksheet();
    }
  });
  connect(Worksheet, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (row == 0) HeaderClicked(column, true);
  });
  // The view reports left clicks only: right clicks on the header row come from here.
  Worksheet->viewport()->installEventFilter(this);
  connect(Worksheet, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // Row -1, sent when the table is emptied, and the heading row are ignored. The two label
    // columns count as design column 0, while grid columns 4 and 5 both give 1.
    if (row >= 1) SelectCell(row - 1, std::max(0, (column - 2) / 2));
  });
  connect(Chart, &SurveyChart::PointClicked, this, &Tsurvfrm1::PointClicked);
  connect(Chart, &SurveyChart::MouseAt, this, [this](double x, double sp) {
    Status0->setText(Text("X= " + FormatValue(x, 0, true) + ", sp= " + FormatValue(sp, 0, true)));
  });
  connect(Chart, &SurveyChart::MenuRequested, this, [this](QPoint at) {
    QMenu menu;
    menu.addAction("Filling by max coeff");
    QAction* full = menu.addAction("Filling by max coeff [full]");
    QAction* chosen = menu.exec(at);
    if (!chosen) return;
    const auto text = platform::InputBox("Input treshold coeff", "10..10000", "2000");
    if (text) FillByCoeff(chosen == full, QString::fromStdString(*text));
  });
  // Setting the index emits its signal only when the index really changes, so the direct call
  // makes sure that levels, worksheet and chart are filled in any case.
  ArrayList->setCurrentIndex(kPoleDipole);
  ArrayTypeChanged(kPoleDipole);
}

void Tsurvfrm1::showEvent(QShowEvent* event) {
  // Each showing starts with unfilled points; if the toggle was on, switching it off redraws the
  // chart through its signal.
  FillToggle->setChecked(false);
  QDialog::showEvent(event);
}

bool Tsurvfrm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Worksheet->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // Events of the viewport carry viewport coordinates, which is what indexAt expects. The
      // event is not swallowed, so the table still handles the release.
      const QModelIndex index = Worksheet->indexAt(mouse->position().toPoint());
      if (index.isValid() && index.row() == 0) HeaderClicked(index.column(), false);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// For data that already has a geometry: its fields are hidden and the spacing comes from the
// caller.
void Tsurvfrm1::PrepareForArrayChange(double spacing) {
  GeometryGroup->setVisible(false);
  // A changed text runs SpacingTextChanged at once, which may store a value read back from the
  // text. Assigning Design.Spacing has to come after it to keep the exact number.
  SpacingField->setText(Text(ValueToText(spacing, 6)));
  // The data's own spacing, even where the field would refuse it.
  Design.Spacing = spacing;
  RefillWorksheet();
  Regenerate();
}

void Tsurvfrm1::PrepareForNewSurvey() {
  GeometryGroup->setVisible(true);
}

void Tsurvfrm1::SetDataX(DataX rule) {
  if (rule == ThreeElectrodeX) return;
  ThreeElectrodeX = rule;
  // The rule affects only where points are plotted, so the pattern itself need not be rebuilt.
  RedrawChart();
}

void Tsurvfrm1::ArrayTypeChanged(int type) {
  // The type indexes kSubTypes here and kFirst in the worksheet, both of six entries; this also
  // drops the -1 of an empty list.
  if (type < 0 || type > 5) return;
  ArrayType = type;
  filling_ = true;
  SubTypeList->clear();
  for (const char* s : kSubTypes[type]) SubTypeList->addItem(s);
  SubTypeList->setCurrentIndex(0);
  SubTypeList->setEnabled(type != kSchlumberger);
  filling_ = false;
  // Set by hand because the list's own signal was muted while it was refilled.
  SubType = 0;
  // The levels come first, since the default activity, the worksheet and the pattern are all taken
  // from them.
  Design.BuildLevels(ArrayType, SubType);
  Design.SetDefaultActive(ArrayType);
  RefillWorksheet();
  Regenerate();
}

void Tsurvfrm1::SubTypeChanged(int subType) {
  SubType = subType;
  Regenerate();
}

void Tsurvfrm1::SpacingTextChanged(const QString& text) {
  // Unreadable text or a value outside 0.01 to 1000 gives NoValue, and the last good spacing stays
  // in force while the user is typing.
  const double value = StrToValue(text.toStdString(), 0.01, 1000, true);
  if (value == NoValue) return;
  Design.Spacing = value;
  RefillWorksheet();
  Regenerate();
}

void Tsurvfrm1::ElectrodeCountChanged(int count) {
  Design.ElectrodeCount = count;
  // The box itself starts at 4, so this stops only direct calls from building levels for a cable
  // that is too short.
  if (count <= 3) return;
  Design.BuildLevels(ArrayType, SubType);
  // New levels get the default selection for the array type, so ticks made by hand do not carry
  // over to a new electrode count.
  Design.SetDefaultActive(ArrayType);
  RefillWorksheet();
  Regenerate();
}

void Tsurvfrm1::CableShiftChanged(int shift) {
  Design.CableShift = shift;
  Regenerate();
}

void Tsurvfrm1::ShiftCountChanged(int shifts) {
  Design.ShiftCount = shifts;
  Regenerate();
}

// Throws away all cells and writes them anew from Design. Without filling_ each new item would
// come back through itemChanged as an edit. With no levels the table stays empty.
void Tsurvfrm1::RefillWorksheet() {
  filling_ = true;
  Worksheet->clear();
  Worksheet->setRowCount(0);
  Worksheet->setColumnCount(0);
  const int columns = Design.ColumnCount();
  if (!Design.Levels.empty()) {
    Worksheet->setRowCount(1 + static_cast<int>(Design.Levels.size()));
    Worksheet->setColumnCount(2 + 2 * columns);
    static const char* kFirst[] = {"AM/2", "A0", "00", "AB/2", "AB/2", "A0"};
    auto header = [this](int c, const QString& text) {
      auto* item = new QTableWidgetItem(text);
      item->setFlags(Qt::ItemIsEnabled);
      item->setTextAlignment(Qt::AlignCenter);
      Worksheet->setItem(0, c, item);
    };
    header(0, "#");
    header(1, kFirst[ArrayType]);
    for (int j = 0; j < columns; ++j) {
      // Columns past the seventh repeat the last multiple, as the index stops at 6.
      QString head = ArrayType == kPolePole ? "M"
                     : ArrayType == kWenner
                         ? "1 x a"
                         : QString::number(std::lround(
                               SurveyDesigner::DipoleMultiples[std::min<size_t>(j, 6)])) +
                               " x a";
      header(2 + 2 * j, head);
      header(3 + 2 * j, "step [K]");
    }
    for (int i = 0; i < static_cast<int>(Design.Levels.size()); ++i) {
      const int row = i + 1;
      auto* number = new QTableWidgetItem(QString::number(row));
      number->setFlags(Qt::ItemIsEnabled);
      number->setTextAlignment(Qt::AlignCenter);
      Worksheet->setItem(row, 0, number);
      // Level values are kept in electrode spacings and shown as distances: a value of 3 at a
      // spacing of 5 reads 15.
      auto* value =
          new QTableWidgetItem(Text(FormatValue(Design.Levels[i].value * Design.Spacing, 0, true)));
      value->setFlags(Qt::ItemIsEnabled);
      value->setTextAlignment(Qt::AlignCenter);
      Worksheet->setItem(row, 1, value);
      for (int j = 0; j < columns; ++j) {
        const sublevel& cell = Design.Levels[i].cells[j];
        const ColumnShade& shade = Design.ColumnShades[j];
        QColor background = Worksheet->palette().base().color();
        if (shade.firstLevel >= 0 && i >= shade.firstLevel && !shade.colours.empty()) {
          const int n = static_cast<int>(shade.colours.size()) - 1;
          // The shades start at the column's first shaded level and repeat every n levels. With
          // five colours and first level 2, level 2 takes colour 0, level 5 colour 3 and level 6
          // colour 0 again. The max keeps a single colour from dividing by zero.
          const ShadeColour& c = shade.colours[(i - shade.firstLevel) % std::max(1, n)];
          background = QColor(c.red, c.green, c.blue);
        }
        auto* check = new QTableWidgetItem;
        auto* step = new QTableWidgetItem;
        check->setBackground(background);
        step->setBackground(background);
        check->setTextAlignment(Qt::AlignCenter);
        // A cell that does not exist gets no check state, so no box appears, and its step cannot
        // be edited.
        if (cell.exists) {
          check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
          check->setCheckState(cell.active ? Qt::Checked : Qt::Unchecked);
          // The space after the step is relied on by the itemChanged handler, which cuts the text
          // there.
          step->setText(QString::number(cell.step) + " [" + Text(ValueToText(cell.k, 2)) + "]");
          step->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        } else {
          check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
          step->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        step->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Worksheet->setItem(row, 2 + 2 * j, check);
        Worksheet->setItem(row, 3 + 2 * j, step);
      }
    }
    Worksheet->resizeColumnsToContents();
  }
  filling_ = false;
}

// Switches a whole design column on with the left button and off with the right one, when its tick
// heading is clicked.
void Tsurvfrm1::HeaderClicked(int gridColumn, bool leftButton) {
  if (gridColumn >= 2 && (gridColumn - 2) % 2 == 0) {
    const int j = (gridColumn - 2) / 2;
    // Muted so that the ticks do not each run CellChecked and rebuild the pattern; a single
    // rebuild follows at the end.
    filling_ = true;
    for (int i = 0; i < static_cast<int>(Design.Levels.size()); ++i) {
      sublevel& cell = Design.Levels[i].cells[j];
      if (!cell.exists) continue;
      cell.active = leftButton;
      if (QTableWidgetItem* item = Worksheet->item(i + 1, gridColumn))
        item->setCheckState(leftButton ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
  }
  Regenerate();
}

bool Tsurvfrm1::StepEdited(int row, int gridColumn, const QString& text) {
  // Row 3 and grid column 5 stand for level 2 and design column 1.
  const int i = row - 1, j = (gridColumn - 3) / 2;
  if (i < 0 || i >= static_cast<int>(Design.Levels.size()) || j < 0 || j >= Design.ColumnCount())
    return false;
  bool isInt = false;
  const int step = text.trimmed().toInt(&isInt);
  // Steps must be whole and at least 1. False tells the caller to restore the cell.
  if (!isInt || step <= 0) return false;
  sublevel& cell = Design.Levels[i].cells[j];
  const bool changed = cell.step != step;
  cell.step = step;
  filling_ = true;
  // The user may have typed a bare number, so the bracketed coefficient is put back, even when the
  // step is the same as before.
  if (QTableWidgetItem* item = Worksheet->item(row, gridColumn))
    item->setText(QString::number(step) + " [" + Text(FormatValue(cell.k, 0, true)) + "]");
  filling_ = false;
  if (changed) Regenerate();
  return true;
}

void Tsurvfrm1::CellChecked(int row, int gridColumn, bool active) {
  const int i = row - 1, j = (gridColumn - 2) / 2;
  if (i < 0 || i >= static_cast<int>(Design.Levels.size()) || j < 0 || j >= Design.ColumnCount())
    return;
  // The worksheet already shows the new tick, so only the pattern and chart have to follow.
  Design.Levels[i].cells[j].active = active;
  Regenerate();
}

void Tsurvfrm1::SelectCell(int level, int column) {
  // Moving between the tick and the step of one cell changes nothing and costs no redraw.
  if (SelectedCell[0] == level && SelectedCell[1] == column) return;
  SelectedCell = {level, column};
  RedrawChart();
}

void Tsurvfrm1::PointClicked(int point) {
  if (point < 0 || point >= static_cast<int>(Chart->Points.size())) return;
  const PatternRecord& r = Design.Pattern[Chart->Points[point].record];
  // Stored before the table's current cell is moved. The move calls SelectCell, which then finds
  // the same cell and returns, leaving a single redraw below.
  SelectedCell = {static_cast<int>(r.level), static_cast<int>(r.column)};
  filling_ = true;
  Worksheet->setCurrentCell(SelectedCell[0] + 1, 2 * SelectedCell[1] + 2);
  filling_ = false;
  RedrawChart();
}

void Tsurvfrm1::FillByCoeff(bool full, const QString& thresholdText) {
  double threshold = 0;
  // A threshold that does not parse leaves the design as it is.
  if (!ParseFillThreshold(thresholdText.toStdString(), threshold)) return;
  Design.FillByMaxCoeff(full, threshold);
  RefillWorksheet();
  Regenerate();
}

// Every change to the design that affects the records ends here. The chart must be redrawn
// straight after the rebuild, because PointClicked looks up records by the index stored in each
// point.
void Tsurvfrm1::Regenerate() {
  Design.BuildPattern(ArrayType, SubType);
  RedrawChart();
}

void Tsurvfrm1::RedrawChart() {
  Chart->Points.clear();
  Chart->Filled = FillToggle->isChecked();
  const bool sized =
      ArrayType == kPoleDipole || ArrayType == kDipoleDipole || ArrayType == kSchlumberger;
  // Runs through ShiftCount itself, as position 0 is the unshifted cable: two shifts draw the
  // pattern three times.
  for (int p = 0; p <= Design.ShiftCount && !Design.Pattern.empty(); ++p)
    for (size_t i = 0; i < Design.Pattern.size(); ++i) {
      const PatternRecord& r = Design.Pattern[i];
      const auto [x, depth] = PseudoPosition(ArrayType, r, ThreeElectrodeX);
      SurveyChart::Point point;
      // The shift is counted in electrodes and added before scaling: x 2.5 in the first shift,
      // with a cable shift of 24 and a spacing of 5, lands at 132.5.
      point.x = (x + p * Design.CableShift) * Design.Spacing;
      point.y = depth * Design.Spacing;
      point.record = static_cast<int>(i);
      const int level = static_cast<int>(r.level), column = static_cast<int>(r.column);
      const double k = Design.Levels[level].cells[column].k;
      // The colour follows the logarithm of the coefficient: 100 or less gives 0, 1000 falls near
      // the middle and 10000 gives 99. Much larger values stop at 100.
      point.colour =
          static_cast<int>(std::lround(std::clamp((std::log10(k) - 2) / 2 * 99, 0.0, 100.0)));
      point.selected = SelectedCell[0] == level && SelectedCell[1] == column;
      if (sized) {
        const double w = std::fabs(r.m - r.n);
        // Point size tells the MN length: the third multiple gives size 4 and a length not in the
        // list gives 1. The small tolerance absorbs rounding in the electrode positions.
        const auto& mults = SurveyDesigner::DipoleMultiples;
        const auto found = std::find_if(mults.begin(), mults.end(),
                                        [w](double d) { return std::fabs(d - w) < 1e-7; });
        point.size = 2 + static_cast<int>(found == mults.end() ? -1 : found - mults.begin());
      }
      Chart->Points.push_back(point);
    }
  if (!Design.Pattern.empty()) {
    // The first number counts the records of one cable position, the second all positions: 100
    // records with two shifts give 300.
    PatternCount = static_cast<int>(Design.Pattern.size());
    PointCount = static_cast<int>(Chart->Points.size());
    Status1->setText(
        QString("Number set datum %1, All data number %2").arg(PatternCount).arg(PointCount));
  }
  Chart->update();
}

bool Tsurvfrm1::SaveSequenceAs(int filterIndex, const std::string& fileName) {
  SequenceSource source;
  source.records = Design.ToSurveyDesign().patterns;
  source.arrayType = ArrayType;
  source.electrodeCount = Design.ElectrodeCount;
  source.spacing = Design.Spacing;
  source.cableShift = Design.CableShift;
  source.shiftCount = Design.ShiftCount;
  // Only this format uses the channel count. Cancelling the box keeps the count already in the
  // source, and the file is still saved.
  if (filterIndex == kAbemSequence) AskChannels(source.channels);
  const std::string failure = SaveSequence(filterIndex, fileName, source);
  // An empty text means success; anything else is the message to show.
  if (failure.empty()) return true;
  platform::ShowMessage(failure, platform::MessageKind::Error);
  return false;
}

bool Tsurvfrm1::LoadSequence(const std::string& fileName) {
  if (!Raw) return false;
  ReadSequenceFile(*Raw, fileName, Design.Spacing);
  // Success is judged by the table alone: no rows means nothing was loaded, and the window stays
  // open.
  if (Raw->RawDataTable.Length() == 0) return false;
  // Stored before done, which ends the dialog and lets the caller go on to read it.
  LoadedFileName = fileName;
  done(kSequenceLoaded);
  return true;
}

void Tsurvfrm1::Create() {
  // The designed sequence stays in Design for the caller to collect after this result.
  done(kCreated);
}

}  // namespace qv
