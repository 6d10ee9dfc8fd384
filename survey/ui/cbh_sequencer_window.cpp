/*
 * Lets the user draw electrode cables on a depth plan, generate measuring sequences for them, look
 * them over in tables and charts, and save or load the design. Design holds the data, and the
 * widgets are filled from it: a command or an edit changes Design, then the Fill and Draw methods
 * bring the lists, grids and plots into line. The active cable, second cable and active sequence
 * are indices into Design, with -1 for none, and must be right before those methods run. While
 * code fills a widget, filling_ keeps its change signals from being taken for user input.
 */
#include "survey/ui/cbh_sequencer_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "survey/cbh_files.h"

namespace qv {

namespace {

using platform::kBlack;
using platform::kBlue;
using platform::kColorNone;
using platform::kRed;

// The values are column numbers of GeometryGrid and must follow the order of its header labels, as
// GeometryCellEdited decides by them what an edit changes.
enum GeometryColumn { kRowNumber = 0, kIndex, kX, kZ, kRemote, kSkip };

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Returns a chart without a parent; the tab widget or layout it is then put into takes ownership.
platform::Chart* SectionChart(const QString& title) {
  auto* chart = new platform::Chart;
  chart->Title.text = title;
  chart->Title.visible = !title.isEmpty();
  chart->Legend.visible = false;
  chart->LeftAxis().Inverted = true;  // depth grows downward
  chart->ZoomEnabled = true;
  chart->WheelPassesOn = false;  // the wheel does nothing over the sequencer's charts
  chart->setMinimumSize(320, 240);
  return chart;
}

// Makes either a line without points or points without a line. Callers that want something else,
// such as CableSeries with both, change it afterwards. Points keep insertion order because cables
// may run straight down or turn back in x; sorting by x would join the wrong electrodes.
template <class Series>
Series* AddSeries(platform::Chart* chart, bool line, platform::ChartColor colour) {
  auto* s = new Series(chart);
  s->XOrder = platform::ValueOrder::None;  // points in insertion order
  s->LineVisible = line;
  s->Color = colour;
  s->Pointer.visible = !line;
  s->Pointer.style = platform::PointerStyle::Circle;
  s->Pointer.horizSize = s->Pointer.vertSize = 3;
  return s;
}

// The cables (i, j), i < j, of the pair item `item` of a list of n cables, whose
// pairs follow the n single cables in the order i ascending, j ascending.
std::pair<int32_t, int32_t> CablePair(int n, int item) {
  // With n = 3 the items 0 to 2 are single cables, 3 is (0, 1), 4 is (0, 2) and 5 is (1, 2). An
  // item below n or past the last pair gives (-1, -1). FillCableList must add its pairs in this
  // same order.
  int k = n;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j, ++k)
      if (k == item) return {i, j};
  return {-1, -1};
}

QTableWidgetItem* CentredItem(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

QTableWidgetItem* CheckItem(bool checked) {
  auto* item = new QTableWidgetItem;
  // Without the editable flag, so the cell can be ticked but takes no text.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

}  // namespace

// Builds the whole window once. Widgets end up in a layout, a tab or under this dialog and are
// deleted with it. Signals are connected after the widgets exist and have their first contents, so
// building them triggers no handler.
Tfrmsrv3d::Tfrmsrv3d(QWidget* parent) : QDialog(parent) {
  setObjectName("Tfrmsrv3d");
  setWindowTitle("CBH sequencer");
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);

  // Left panel: commands and the two lists.
  auto* left = new QVBoxLayout;
  body->addLayout(left);
  auto button = [left](const char* caption, const char* hint) {
    auto* b = new QPushButton(caption);
    b->setToolTip(hint);
    left->addWidget(b);
    return b;
  };
  AddCableButton = button("      Add cable",
                          "Add new cable to survey\r\nAdd new node by left click, close path by "
                          "right click");
  RemoveCableButton = button("Remove cable", "Remove active cable");
  AddSequenceButton = button("      Add sequence",
                             "Add new sequence to survey.\r\nArrays settings in \"sequence\" tab.");
  RemoveSequenceButton = button("Remove sequence", "Remove actice sequence from survey");
  SaveButton = button("     Save", "Save sequence, project or qvd file");
  LoadButton = button("     Load", "Load project");
  ApplyButton = button("Apply", "Create new survey");
  left->addWidget(new QLabel(" Cable#"));
  CableList = new QComboBox;
  CableList->setToolTip("Choose active cable from the list");
  left->addWidget(CableList);
  left->addWidget(new QLabel(" Sequence#"));
  SequenceList = new QComboBox;
  SequenceList->setToolTip("Choose active sequence from the list");
  left->addWidget(SequenceList);
  left->addStretch(1);

  Pages = new QTabWidget;
  body->addWidget(Pages, 1);

  // "Cables setup": the plan.
  PlanChart = SectionChart("Cables geometry");
  FrameSeries = AddSeries<platform::LineSeries>(PlanChart, false, kBlack);
  // AddSeries made the points visible. This series is never seen; its points only count towards
  // the range of the axes.
  FrameSeries->Pointer.visible = false;
  FrameSeries->LineVisible = false;
  CableSeries = AddSeries<platform::LineSeries>(PlanChart, true, kBlue);
  CableSeries->Pointer.visible = true;
  CableSeries->Marks.visible = true;
  CableSeries->Marks.style = platform::MarkStyle::Label;
  // An extra value for each point: the index of its cable in Design.SeqCables. DrawCables writes
  // it, and the click handler below reads it to find the cable that was hit.
  CableSeries->AddValueList("TMPINT");
  // The colourless points only break the line between cables.
  CableSeries->OnPointerStyle = [this](int index, platform::SeriesPointer& pointer) {
    if (CableSeries->PointColor(index) == kColorNone) pointer.visible = false;
  };
  PathSeries = AddSeries<platform::LineSeries>(PlanChart, true, kRed);
  PlacedSeries = AddSeries<platform::PointSeries>(PlanChart, false, kRed);
  PlacedSeries->Marks.visible = true;
  Pages->addTab(PlanChart, "Cables setup");

  // "Geometry": the electrode table.
  GeometryGrid = new QTableWidget(0, 6);
  GeometryGrid->setHorizontalHeaderLabels({"#", "ind", "X", "Z", "rmt", "skp"});
  GeometryGrid->setToolTip("You can change electrodes positions in the table");
  GeometryGrid->verticalHeader()->setVisible(false);
  Pages->addTab(GeometryGrid, "Geometry");

  // "Sequence": array settings, filter and the record table.
  auto* sequencePage = new QWidget;
  auto* seqLayout = new QVBoxLayout(sequencePage);
  auto* settings = new QFormLayout;
  seqLayout->addLayout(settings);
  ArrayList = new QComboBox;
  ArrayList->addItems({"Pole-Pole", "Pole-dipole", "Dipole-dipole", "Bipole-bipole"});
  settings->addRow(" Array", ArrayList);
  GeometryList = new QComboBox;
  settings->addRow(" Geometry", GeometryList);
  ReciprocityBox = new QCheckBox(" Add reciprocity");
  ReciprocityBox->setToolTip("Add reciprocity measurements for 2/4 electrodes arrays");
  settings->addRow(ReciprocityBox);
  auto* filter = new QGroupBox("Filter");
  auto* filterLayout = new QFormLayout(filter);
  auto field = [filterLayout](const char* caption, const char* text, const char* hint) {
    auto* edit = new QLineEdit(text);
    edit->setToolTip(hint);
    filterLayout->addRow(caption, edit);
    return edit;
  };
  MaxKField = field(" MaxK", "1000", "Do not create records with geometric coefficient more than");
  MinDipField = field(" MinDIP", "0", "Minimum dipole length in sequence");
  MaxDipField = field(" MaxDIP", "200", "Maximum dipole length in sequence");
  StabilityBox = new QCheckBox(" Unstable test");
  StabilityBox->setChecked(true);
  filterLayout->addRow(StabilityBox);
  seqLayout->addWidget(filter);
  RecordGrid = new QTableWidget(0, 7);
  RecordGrid->setHorizontalHeaderLabels({"#", "A", "B", "M", "N", "K", "skip"});
  RecordGrid->verticalHeader()->setVisible(false);
  const int widths[] = {40, 64, 64, 64, 64, 64, 64};
  for (int c = 0; c < 7; ++c) RecordGrid->setColumnWidth(c, widths[c]);
  seqLayout->addWidget(RecordGrid, 1);
  Pages->addTab(sequencePage, "Sequence");

  // "Survey": record points, electrodes, connection lines.
  SurveyChart = SectionChart({});
  ConnectionLines = AddSeries<platform::LineSeries>(SurveyChart, true, kBlue);
  RecordPoints = AddSeries<platform::PointSeries>(SurveyChart, false, kBlue);
  SurveyElectrodes = AddSeries<platform::PointSeries>(SurveyChart, false, kBlack);
  SurveyElectrodes->Pointer.horizSize = SurveyElectrodes->Pointer.vertSize = 2;
  Pages->addTab(SurveyChart, "Survey");

  auto* status = new QHBoxLayout;
  Status0 = new QLabel;
  Status0->setFixedWidth(200);
  Status1 = new QLabel;
  status->addWidget(Status0);
  status->addWidget(Status1, 1);
  outer->addLayout(status);

  // The floating "Array" window.
  ArrayWindow = new QDialog(this, Qt::Tool);
  ArrayWindow->setObjectName("ArrayWindow");
  ArrayWindow->setWindowTitle("Array");
  ArrayChart = SectionChart({});
  auto* arrayLayout = new QVBoxLayout(ArrayWindow);
  arrayLayout->addWidget(ArrayChart);
  ArrayElectrodes = AddSeries<platform::PointSeries>(ArrayChart, false, kBlack);
  ArrayElectrodes->Pointer.horizSize = ArrayElectrodes->Pointer.vertSize = 2;
  RecordElectrodes = AddSeries<platform::PointSeries>(ArrayChart, false, kRed);
  RecordElectrodes->Pointer.horizSize = RecordElectrodes->Pointer.vertSize = 5;
  ArrayWindow->resize(400, 400);
  ArrayWindow->move(geometry().center() - ArrayWindow->rect().center());

  // Mouse on the plan: drawing takes the clicks from the chart's zoom and pan.
  PlanChart->OnMouseMove = [this](QMouseEvent& event) {
    PlanMouseMove(PlanChart->BottomAxis().PixelToValue(event.position().x()),
                  PlanChart->LeftAxis().PixelToValue(event.position().y()));
  };
  PlanChart->OnMouseDown = [this](QMouseEvent& event) {
    // When no cable is being drawn, the press is left to the chart.
    if (CableDrawState < 0) return;
    // Set before the press is handled, because the press may finish the cable and reset
    // CableDrawState; the series click below still has to know that this press belonged to the
    // drawing.
    PlanChart->CancelMouse = true;
    PlanMousePress(PlanChart->BottomAxis().PixelToValue(event.position().x()),
                   PlanChart->LeftAxis().PixelToValue(event.position().y()),
                   event.button() == Qt::LeftButton, event.modifiers() & Qt::ShiftModifier);
  };
  PlanChart->OnClickSeries = [this](platform::ChartSeries& series, int index, QMouseEvent& event) {
    // A press that drew a node (CancelMouse) chooses no cable.
    if (&series != CableSeries || PlanChart->CancelMouse || (event.modifiers() & Qt::ShiftModifier))
      return;
    const int list = CableSeries->FindValueList("TMPINT");
    const double cableIndex = CableSeries->Value(list, index);
    // The value may be out of range for the present cables, so it is checked before it becomes a
    // list index. Setting the index then runs SelectCableItem through the list's signal.
    if (cableIndex >= 0 && cableIndex < static_cast<double>(Design.SeqCables.size()))
      CableList->setCurrentIndex(static_cast<int>(cableIndex));
  };

  connect(AddCableButton, &QPushButton::clicked, this, &Tfrmsrv3d::AddCableClick);
  connect(RemoveCableButton, &QPushButton::clicked, this, &Tfrmsrv3d::RemoveCableClick);
  connect(AddSequenceButton, &QPushButton::clicked, this, &Tfrmsrv3d::AddSequenceClick);
  connect(RemoveSequenceButton, &QPushButton::clicked, this, &Tfrmsrv3d::RemoveSequenceClick);
  connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    const QStringList filters = {"Sequence project (*.swk)", "Quarvelin file (*.qvd)",
                                 "MAE sequences (*.sem)", "IRIS sequences (*.swi)"};
    QString chosen;
    const QString name =
        QFileDialog::getSaveFileName(this, "Save", {}, filters.join(";;"), &chosen);
    // SaveAs counts filters from 1. A filter that is not found gives -1 + 1 = 0, which SaveAs
    // turns away.
    if (!name.isEmpty()) SaveAs(static_cast<int>(filters.indexOf(chosen)) + 1, name.toStdString());
  });
  connect(LoadButton, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, "Load", {}, "Sequence project (*.swk)");
    if (!name.isEmpty()) LoadProject(name.toStdString());
  });
  connect(CableList, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!filling_ && item >= 0) SelectCableItem(item);
  });
  connect(SequenceList, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!filling_ && item >= 0) SelectSequenceItem(item);
  });
  connect(ArrayList, &QComboBox::currentIndexChanged, this, &Tfrmsrv3d::ArrayKindChanged);
  connect(GeometryGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // itemChanged also fires when code writes a cell. Without this test, ShowElectrodeRow would
    // call GeometryCellEdited again from within itself.
    if (filling_) return;
    GeometryCellEdited(item->row(), item->column(), item->text());
  });
  connect(RecordGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Column 6 is the skip box. Only the plot is drawn again, since the grid already shows the
    // tick; the row is checked because the grid and the records may differ in length for a moment.
    sequence* s = ActiveSequencePointer();
    if (filling_ || !s || item->column() != 6 || item->row() >= static_cast<int>(s->records.size()))
      return;
    s->records[item->row()].skip = item->checkState() == Qt::Checked;
    DrawSurvey();
  });
  connect(RecordGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
    sequence* s = ActiveSequencePointer();
    if (!s || s->records.empty()) return;
    if (ArrayWindow->isHidden()) ArrayWindow->show();
    DrawMeasurementArray(row);
  });
  // Follows the keyboard as well as the mouse. When the grid is emptied the row is -1, and then
  // the old electrodes are only cleared.
  connect(RecordGrid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { DrawMeasurementArray(row); });

  // The array list took its first entry before its signal was connected, so the matching geometry
  // list has to be set up by hand.
  ArrayKindChanged(0);
  RefreshAll();
}

// ---- Commands

void Tfrmsrv3d::AddCableClick() {
  if (ArrayChangeMode) return;  // the cables of the survey being changed stay
  double spacing = CableSpacing;
  int count = CableElectrodes;
  // Works on copies, so a cancelled question leaves the stored spacing and count alone. Without an
  // AskCable function the stored values are used as they are.
  if (AskCable && !AskCable(spacing, count)) return;
  // Written as a negation so that a spacing that is not a number is refused too.
  if (!(spacing > 0) || count < 1) return;
  CableSpacing = spacing;
  CableElectrodes = count;
  // The frame fixes the plan's extent while drawing: the new cable's square beside what
  // the plan showed already, so that the cables drawn before stay within reach.
  const double extent = (count - 1) * spacing;
  // A cable of 24 electrodes at 2 apart has 23 gaps, so its square reaches to 46, 46. The points
  // of earlier cables are kept.
  FrameSeries->AddXY(0, 0);
  FrameSeries->AddXY(extent, extent);
  // -1 means not drawing, 0 waiting for the first node, 1 drawing with at least one node set.
  CableDrawState = 0;
  Status1->setText("Left click to add node to cable, right click to finish editing");
}

void Tfrmsrv3d::RemoveCableClick() {
  if (ArrayChangeMode) return;
  if (Design.ActiveCable < 0 || Design.ActiveCable >= static_cast<int32_t>(Design.SeqCables.size()))
    return;
  // Removing a cable moves the later ones down by one, so the numbers in the lists and in the
  // plotted points are all made anew.
  RemoveActiveCable(Design);
  RefreshAll();
}

// Hands the field texts on as typed; GenerateSequence answers with a message and with whether a
// sequence was added. An empty message ends the command without any change to the display. The
// sequence list is filled again only after an addition, before the message appears.
void Tfrmsrv3d::AddSequenceClick() {
  if (Design.SeqCables.empty()) return;
  SequenceSettings s;
  // Pole-pole has no geometries to choose from, and its empty list is passed on as -1.
  s.geometry = GeometryList->count() > 0 ? GeometryList->currentIndex() : -1;
  s.maxK = MaxKField->text().toStdString();
  s.minDip = MinDipField->text().toStdString();
  s.maxDip = MaxDipField->text().toStdString();
  s.stabilityTest = StabilityBox->isChecked();
  s.reciprocity = ReciprocityBox->isChecked();
  const GenerationResult result = GenerateSequence(Design, ArrayList->currentIndex(), s, Noise);
  if (result.message.empty()) return;
  if (result.added) FillSequenceList();
  platform::ShowMessage(result.message);
  FillSequenceGrid();
  DrawSurvey();
}

void Tfrmsrv3d::RemoveSequenceClick() {
  sequence* s = ActiveSequencePointer();
  if (!s) return;
  auto& list = Design.SeqCables[Design.ActiveCable].sequences;
  list.erase(list.begin() + Design.ActiveSequence);
  // The same index now means the following sequence. If the last one was removed, the one before
  // it becomes active: index 2 of three gives min(2, 1) = 1. Removing the only one gives min(0,
  // -1) = -1, none.
  Design.ActiveSequence = std::min(Design.ActiveSequence, static_cast<int32_t>(list.size()) - 1);
  FillSequenceList();
  FillSequenceGrid();
  DrawSurvey();
  ShowSequenceSettings();
}

// The filter decides the format and the extension: "plan.txt" with filter 3 is saved as
// "plan.sem". Returns the name used, also when a failure has been shown, and an empty text only
// for a filter outside 1 to 4.
std::string Tfrmsrv3d::SaveAs(int filterIndex, const std::string& fileName) {
  static const char* const kExtensions[] = {".swk", ".qvd", ".sem", ".swi"};
  if (filterIndex < 1 || filterIndex > 4) return {};
  std::filesystem::path name(fileName);
  name.replace_extension(kExtensions[filterIndex - 1]);
  const std::string failure = SaveSequenceDesign(Design, filterIndex, name.string());
  if (!failure.empty()) platform::ShowMessage(failure, platform::MessageKind::Error);
  return name.string();
}

// Refused while the cables of an existing survey are being changed, since loading would replace
// them. A damaged file is reported; another status that is not Loaded returns false without a
// message.
bool Tfrmsrv3d::LoadProject(const std::string& fileName) {
  if (ArrayChangeMode) return false;
  const ProjectLoadResult result = LoadSequenceProject(fileName, Design);
  if (result.status == ProjectLoad::Damaged)
    platform::ShowMessage(result.message, platform::MessageKind::Error);
  if (result.status != ProjectLoad::Loaded) return false;
  ShowSequenceSettings();
  RefreshAll();
  return true;
}

void Tfrmsrv3d::ApplySurveyToMain(RawImport& raw) const {
  ApplySurveyToRaw(Design, raw);
}

// ---- Plan

double Tfrmsrv3d::Snap(double v) const {
  // With a step of 0.5, 1.25 goes to 1.0 and 1.75 to 2.0, as halves go to the even multiple.
  const double step = CableSpacing / SnapDivisions;
  // No usable spacing means no grid: the value is returned as it came, and the division below
  // never sees a zero step.
  if (!(step > 0)) return v;
  return std::nearbyint(v / step) * step;  // half to even
}

// While a cable is drawn, the last point of Path is not a node yet but the loose end that follows
// the mouse. Only that point is moved; the nodes before it stay.
void Tfrmsrv3d::PlanMouseMove(double x, double z) {
  MouseX = x;
  MouseZ = z;
  Status0->setText(Q(FormatValue(x, 0, true) + " " + FormatValue(z, 0, true)));
  if (CableDrawState != 1 || Path.size() < 2) return;
  Path.back() = {Snap(x), Snap(z)};
  DrawPath();
}

// Takes one cable from first node to finished design. A left press starts the path or adds a node,
// and a right press ends it. A right press before the first node does nothing, and neither does a
// press above the surface or with Shift held.
void Tfrmsrv3d::PlanMousePress(double x, double z, bool leftButton, bool shift) {
  if (z < 0 || shift) return;
  const SectionPoint at{Snap(x), Snap(z)};
  if (CableDrawState == 0 && leftButton) {
    // The first copy is the fixed node, the second the loose end for PlanMouseMove.
    Path = {at, at};
    CableDrawState = 1;
    DrawPath();
  } else if (CableDrawState == 1 && leftButton) {
    // The loose end becomes a node and a new loose end starts from it: {P0, P1} turns into {P0,
    // P1, P1}.
    Path.back() = at;
    Path.push_back(at);
    DrawPath();
  } else if (CableDrawState == 1 && !leftButton) {
    // The place of the right press is itself the last node. The electrodes are placed once more
    // because the previous placing used the last mouse move, which may lie elsewhere.
    Path.back() = at;
    Placed = PlaceElectrodesAlongPath(Path, CableSpacing, CableElectrodes);
    CableDrawState = -1;
    cable c;
    c.electrodeCount = CableElectrodes;
    c.spacing = CableSpacing;
    for (size_t i = 0; i < Placed.size(); ++i) {
      cableelec e;
      e.x = Placed[i].x;
      e.z = Placed[i].z;
      // Electrode numbers start at 1. This is the number the user sees and can change, not the
      // place in the list.
      e.index = static_cast<int32_t>(i) + 1;
      c.electrodes.push_back(e);
    }
    Design.SeqCables.push_back(std::move(c));
    Design.ActiveCable = static_cast<int32_t>(Design.SeqCables.size()) - 1;
    Design.SecondCable = -1;
    Path.clear();
    Placed.clear();
    PathSeries->Clear();
    PlacedSeries->Clear();
    Status1->clear();
    // Selecting reads Design and not the combo box, so it may run before the new cable is in the
    // list. FillCableList then moves the box with filling_ set, which keeps the selection from
    // running a second time. The array window is not part of a selection and is drawn separately.
    SelectCableItem(Design.ActiveCable);
    FillCableList();
    DrawArrayElectrodes();
  }
}

// Places the electrodes along the whole path again, loose end included, so the red points show the
// cable that a right press at this position would give.
void Tfrmsrv3d::DrawPath() {
  Placed = PlaceElectrodesAlongPath(Path, CableSpacing, CableElectrodes);
  PathSeries->BeginUpdate();
  PathSeries->Clear();
  for (const SectionPoint& p : Path) PathSeries->AddXY(p.x, p.z);
  PathSeries->EndUpdate();
  PlacedSeries->BeginUpdate();
  PlacedSeries->Clear();
  for (size_t i = 0; i < Placed.size(); ++i)
    PlacedSeries->AddXY(Placed[i].x, Placed[i].z, QString::number(i + 1));
  PlacedSeries->EndUpdate();
}

// ---- Lists

void Tfrmsrv3d::FillCableList() {
  // Clearing the box and adding its first item change the current index. If that reached
  // SelectCableItem, the first cable would replace the active one in Design.
  filling_ = true;
  CableList->clear();
  const int n = static_cast<int>(Design.SeqCables.size());
  for (int i = 1; i <= n; ++i) CableList->addItem(QString("Cable %1").arg(i));
  // Pairs follow the single cables in the order that CablePair counts: four cables give 4 + 6 = 10
  // items.
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) CableList->addItem(QString("Cables %1-%2").arg(i).arg(j));
  CableList->setEnabled(n > 0);
  int item = Design.ActiveCable;
  if (Design.SecondCable >= 0 && Design.ActiveCable >= 0) {
    // The pair's place after the single cables.
    for (int k = n; k < CableList->count(); ++k)
      if (CablePair(n, k) == std::pair{Design.ActiveCable, Design.SecondCable}) item = k;
  }
  CableList->setCurrentIndex(item);
  filling_ = false;
  ShowCableStatus();
}

void Tfrmsrv3d::ShowCableStatus() {
  if (Design.ActiveCable < 0 || Design.ActiveCable >= static_cast<int32_t>(Design.SeqCables.size()))
    return;
  const cable& c = Design.SeqCables[Design.ActiveCable];
  Status1->setText(Q(std::to_string(c.electrodeCount) + " electrodes, " +
                     FormatValue(c.spacing, 0, true) + " spacing"));
}

// Makes a single cable or a pair active. For a pair, the sequences, the geometry table and the
// status are those of its first cable. With three cables, item 4 becomes ActiveCable 0 and
// SecondCable 2.
void Tfrmsrv3d::SelectCableItem(int item) {
  const int n = static_cast<int>(Design.SeqCables.size());
  if (item < 0) return;
  if (item < n) {
    Design.ActiveCable = item;
    Design.SecondCable = -1;
  } else {
    std::tie(Design.ActiveCable, Design.SecondCable) = CablePair(n, item);
  }
  // Catches the (-1, -1) that CablePair gives for an item it does not know, before the index is
  // used.
  if (Design.ActiveCable < 0 || Design.ActiveCable >= n) return;
  DrawCables();
  // Must be set before the list and the grid are filled, as both read it. The old index belonged
  // to another cable.
  Design.ActiveSequence = Design.SeqCables[Design.ActiveCable].sequences.empty() ? -1 : 0;
  ShowCableStatus();
  FillSequenceList();
  FillGeometryGrid();
  FillSequenceGrid();
  DrawSurvey();
}

// Shows the choice held in Design and does not make one, so callers set ActiveSequence first. With
// no active sequence the box shows nothing and is disabled.
void Tfrmsrv3d::FillSequenceList() {
  filling_ = true;
  SequenceList->clear();
  const bool cableOk =
      Design.ActiveCable >= 0 && Design.ActiveCable < static_cast<int32_t>(Design.SeqCables.size());
  if (cableOk)
    for (const sequence& s : Design.SeqCables[Design.ActiveCable].sequences)
      SequenceList->addItem(Q(s.name));
  SequenceList->setCurrentIndex(cableOk ? Design.ActiveSequence : -1);
  SequenceList->setEnabled(cableOk && Design.ActiveSequence >= 0);
  filling_ = false;
}

// Besides the grid and the plot, this puts the sequence's own settings back into the fields, so
// the next "Add sequence" starts from them.
void Tfrmsrv3d::SelectSequenceItem(int item) {
  if (Design.ActiveCable < 0 || Design.ActiveCable >= static_cast<int32_t>(Design.SeqCables.size()))
    return;
  if (item < 0 || item >= static_cast<int>(Design.SeqCables[Design.ActiveCable].sequences.size()))
    return;
  Design.ActiveSequence = item;
  FillSequenceGrid();
  DrawSurvey();
  ShowSequenceSettings();
}

// Gives null when either index is out of range. The pointer leads into the cable's list, so it
// should not be kept across adding or removing a sequence.
sequence* Tfrmsrv3d::ActiveSequencePointer() {
  if (Design.ActiveCable < 0 || Design.ActiveCable >= static_cast<int32_t>(Design.SeqCables.size()))
    return nullptr;
  auto& list = Design.SeqCables[Design.ActiveCable].sequences;
  if (Design.ActiveSequence < 0 || Design.ActiveSequence >= static_cast<int32_t>(list.size()))
    return nullptr;
  return &list[Design.ActiveSequence];
}

// Offers the geometries that fit the array. The same index means different things by kind:
// "Arbitrary" is 1 for pole-dipole and 2 for the two dipole arrays, so a stored geometry can be
// read only together with its kind. For other kinds the list stays empty and disabled.
void Tfrmsrv3d::ArrayKindChanged(int kind) {
  GeometryList->clear();
  if (kind == kCbhPoleDipole) {
    GeometryList->addItems({"Inline", "Arbitrary"});
    GeometryList->setCurrentIndex(0);
  } else if (kind == kCbhDipoleDipole || kind == kCbhBipoleBipole) {
    GeometryList->addItems({"Inline", "Parallel", "Arbitrary"});
    GeometryList->setCurrentIndex(1);
  }
  GeometryList->setEnabled(GeometryList->count() > 0);
}

void Tfrmsrv3d::ShowSequenceSettings() {
  const sequence* s = ActiveSequencePointer();
  if (!s) return;
  // Setting the index a combo box already has sends no signal, so the geometry list is then reset
  // directly. Otherwise the signal does it.
  if (ArrayList->currentIndex() == s->kind)
    ArrayKindChanged(s->kind);
  else
    ArrayList->setCurrentIndex(s->kind);
  StabilityBox->setChecked(s->stabilityTest);
  ReciprocityBox->setChecked(s->reciprocity);
  MaxKField->setText(Q(FormatValue(s->maxK, 0, true)));
  MinDipField->setText(Q(FormatValue(s->minDip, 0, true)));
  MaxDipField->setText(Q(FormatValue(s->maxDip, 0, true)));
  // Comes after the array kind is set, because both branches above put the geometry back to its
  // default.
  if (s->geometry != -1 && s->geometry < GeometryList->count())
    GeometryList->setCurrentIndex(s->geometry);
}

// ---- Tables

void Tfrmsrv3d::FillGeometryGrid() {
  filling_ = true;
  GeometryGrid->setRowCount(0);
  if (Design.ActiveCable >= 0 &&
      Design.ActiveCable < static_cast<int32_t>(Design.SeqCables.size())) {
    const arelec& list = Design.SeqCables[Design.ActiveCable].electrodes;
    GeometryGrid->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
      GeometryGrid->setItem(r, kRowNumber, CentredItem(QString::number(r + 1), false));
      // The cells must exist first, as ShowElectrodeRow writes into them without checking.
      for (int col : {kIndex, kX, kZ}) GeometryGrid->setItem(r, col, CentredItem({}, true));
      GeometryGrid->setItem(r, kRemote, CheckItem(false));
      GeometryGrid->setItem(r, kSkip, CheckItem(false));
      ShowElectrodeRow(r);
    }
  }
  filling_ = false;
}

// Writes one electrode into cells that exist already. Callers make sure that a cable is active and
// set filling_. A row past the end is ignored, which lets GeometryCellEdited ask for row + 1 even
// at the last electrode.
void Tfrmsrv3d::ShowElectrodeRow(int r) {
  const cable& c = Design.SeqCables[Design.ActiveCable];
  if (r < 0 || r >= static_cast<int>(c.electrodes.size()) || r >= GeometryGrid->rowCount()) return;
  const cableelec& e = c.electrodes[r];
  GeometryGrid->item(r, kIndex)->setText(QString::number(e.index));
  // Rounding can leave a tiny x, such as 1e-17, on an upright cable; it is shown as plain 0.
  GeometryGrid->item(r, kX)->setText(std::abs(e.x) < 1e-6 ? "0" : Q(FormatValue(e.x, 0, true)));
  GeometryGrid->item(r, kZ)->setText(Q(FormatValue(e.z, 0, true)));
  GeometryGrid->item(r, kRemote)->setCheckState(e.remote ? Qt::Checked : Qt::Unchecked);
  GeometryGrid->item(r, kSkip)->setCheckState(e.skip ? Qt::Checked : Qt::Unchecked);
  // A gap wider than 1.2 spacings to the previous electrode is shown in red.
  bool gap = false;
  if (r > 0) {
    const cableelec& p = c.electrodes[r - 1];
    // The distance counts y as well, though the table has no such column. At a spacing of 5 the
    // limit is 6, so electrodes 6.5 apart are marked.
    gap = std::sqrt((e.x - p.x) * (e.x - p.x) + (e.z - p.z) * (e.z - p.z) +
                    (e.y - p.y) * (e.y - p.y)) > 1.2 * c.spacing;
  }
  for (int col = 0; col < 6; ++col)
    GeometryGrid->item(r, col)->setBackground(gap && (col == kX || col == kZ) ? QColor(Qt::red)
                                                                              : QColor(Qt::white));
}

// Takes a user's edit into the active cable and returns whether it was accepted. Text that is no
// whole number for the index, or no number for X and Z, leaves the electrode unchanged. The two
// tick columns carry no text, so their state is read from the cell itself.
bool Tfrmsrv3d::GeometryCellEdited(int row, int column, const QString& text) {
  if (Design.ActiveCable < 0 || Design.ActiveCable >= static_cast<int32_t>(Design.SeqCables.size()))
    return false;
  arelec& list = Design.SeqCables[Design.ActiveCable].electrodes;
  if (row < 0 || row >= static_cast<int>(list.size())) return false;
  cableelec& e = list[row];
  bool accepted = true;
  const std::string t = text.trimmed().toStdString();
  const double value = StrToValue(t);
  switch (column) {
    case kIndex: {
      bool whole = false;
      const int index = text.trimmed().toInt(&whole);
      if (whole) e.index = index;
      accepted = whole;
      break;
    }
    case kX:
    case kZ:
      accepted = value != NoValue;
      if (accepted) (column == kX ? e.x : e.z) = value;
      break;
    case kRemote:
    case kSkip:
      (column == kRemote ? e.remote : e.skip) =
          GeometryGrid->item(row, column)->checkState() == Qt::Checked;
      break;
    default:
      accepted = false;
  }
  // In place (the edited item is still in use): refused text goes back to the stored
  // value, and this row's and the next row's gaps are coloured again.
  filling_ = true;
  ShowElectrodeRow(row);
  ShowElectrodeRow(row + 1);
  filling_ = false;
  if (accepted) DrawCables();
  return accepted;
}

void Tfrmsrv3d::FillSequenceGrid() {
  filling_ = true;
  RecordGrid->setRowCount(0);
  if (const sequence* s = ActiveSequencePointer()) {
    RecordGrid->setRowCount(static_cast<int>(s->records.size()));
    for (int r = 0; r < static_cast<int>(s->records.size()); ++r) {
      const seqmeas& m = s->records[r];
      RecordGrid->setItem(r, 0, CentredItem(QString::number(r + 1), false));
      // The qv:: is needed: inside this class the plain name means the chart series
      // RecordElectrodes, which hides the function.
      const auto electrodes = qv::RecordElectrodes(m);
      for (int k = 0; k < 4; ++k) {
        const auto [c, i] = electrodes[k];
        const cableelec* e = ElectrodeOf(Design, c, i);
        // "2/5" is electrode 5 of the second cable: the cable is counted from 1, and the electrode
        // goes by its editable number. An electrode that is not found, as in arrays with a remote
        // pole, shows as "*".
        const QString text = e ? QString("%1/%2").arg(c + 1).arg(e->index) : QString("*");
        RecordGrid->setItem(r, 1 + k, CentredItem(text, false));
      }
      RecordGrid->setItem(r, 5, CentredItem(Q(FormatValue(m.K, 1, true)), false));
      RecordGrid->setItem(r, 6, CheckItem(m.skip));
    }
  }
  filling_ = false;
}

// ---- Plots

void Tfrmsrv3d::DrawCables() {
  CableSeries->BeginUpdate();
  CableSeries->Clear();
  const int list = CableSeries->FindValueList("TMPINT");
  // Adds one cable with its number attached to each point. The last electrode is added twice, the
  // second time without colour, so that no line runs on to the next cable. That extra point
  // carries the cable's number too, because it lies where the user may click.
  auto draw = [&](int32_t c, platform::ChartColor colour) {
    const arelec& e = Design.SeqCables[c].electrodes;
    for (const cableelec& p : e) {
      const int i = CableSeries->AddXY(p.x, p.z, QString::number(p.index), colour);
      CableSeries->SetValue(list, i, c);
    }
    if (!e.empty()) {
      const int i = CableSeries->AddXY(e.back().x, e.back().z, {}, kColorNone);
      CableSeries->SetValue(list, i, c);
    }
  };
  const int32_t n = static_cast<int32_t>(Design.SeqCables.size());
  for (int32_t c = 0; c < n; ++c)
    if (c != Design.ActiveCable && c != Design.SecondCable) draw(c, kBlue);
  // The chosen cables go in after the others. The range check skips a SecondCable of -1.
  for (int32_t c : {Design.ActiveCable, Design.SecondCable})
    if (c >= 0 && c < n) draw(c, kRed);
  CableSeries->EndUpdate();
}

void Tfrmsrv3d::DrawArrayElectrodes() {
  ArrayElectrodes->BeginUpdate();
  ArrayElectrodes->Clear();
  for (const cable& c : Design.SeqCables)
    for (const cableelec& e : c.electrodes) ArrayElectrodes->AddXY(e.x, e.z);
  ArrayElectrodes->EndUpdate();
}

// Shows the electrodes of one record in the array window, A and B in red, M and N in blue.
// Clearing comes before the checks, so that a row of -1 or a missing sequence leaves an empty
// picture and not the previous record.
void Tfrmsrv3d::DrawMeasurementArray(int row) {
  RecordElectrodes->Clear();
  const sequence* s = ActiveSequencePointer();
  if (!s || row < 0 || row >= static_cast<int>(s->records.size())) return;
  const seqmeas& m = s->records[row];
  const auto electrodes = qv::RecordElectrodes(m);
  for (int k = 0; k < 4; ++k)
    if (const cableelec* e = ElectrodeOf(Design, electrodes[k].first, electrodes[k].second))
      RecordElectrodes->AddXY(e->x, e->z, {}, k < 2 ? kRed : kBlue);
}

// Plots the records of all cables, not only the active one; the active sequence is red. What a
// record looks like depends on what it knows: a point at its pseudo-depth, else one or two points
// at its stored places, else lines between its electrodes.
void Tfrmsrv3d::DrawSurvey() {
  RecordPoints->BeginUpdate();
  ConnectionLines->BeginUpdate();
  SurveyElectrodes->BeginUpdate();
  RecordPoints->Clear();
  ConnectionLines->Clear();
  SurveyElectrodes->Clear();
  for (int32_t c = 0; c < static_cast<int32_t>(Design.SeqCables.size()); ++c) {
    const cable& cb = Design.SeqCables[c];
    for (int32_t s = 0; s < static_cast<int32_t>(cb.sequences.size()); ++s) {
      const platform::ChartColor colour =
          c == Design.ActiveCable && s == Design.ActiveSequence ? kRed : kBlue;
      for (const seqmeas& m : cb.sequences[s].records) {
        if (m.skip) continue;
        if (m.pseudoDepth != NoValue) {
          RecordPoints->AddXY(m.x1, m.pseudoDepth, {}, colour);
        } else if (m.x1 != NoValue && m.z1 != NoValue) {
          RecordPoints->AddXY(m.x1, m.z1, {}, colour);
          if (m.x2 != NoValue && m.z2 != NoValue) RecordPoints->AddXY(m.x2, m.z2, {}, colour);
        } else {
          const auto electrodes = qv::RecordElectrodes(m);
          auto at = [&](int k) {
            return ElectrodeOf(Design, electrodes[k].first, electrodes[k].second);
          };
          // Joins each current electrode with each potential one: A-M, A-N, B-M and B-N. A missing
          // electrode drops its lines, so a record without B keeps two of the four.
          for (auto [p, q] : {std::pair{0, 2}, {0, 3}, {1, 2}, {1, 3}}) {
            const cableelec *from = at(p), *to = at(q);
            if (!from || !to) continue;
            ConnectionLines->AddXY(from->x, from->z, {}, colour);
            // The end point has no colour, which keeps this line from being joined to the start of
            // the next one.
            ConnectionLines->AddXY(to->x, to->z, {}, kColorNone);
          }
        }
      }
    }
  }
  for (const cable& cb : Design.SeqCables)
    for (const cableelec& e : cb.electrodes) SurveyElectrodes->AddXY(e.x, e.z, {}, kBlack);
  RecordPoints->EndUpdate();
  ConnectionLines->EndUpdate();
  SurveyElectrodes->EndUpdate();
}

// Rebuilds the display after Design has changed as a whole. It reads the active indices and does
// not correct them, so they must be set beforehand.
void Tfrmsrv3d::RefreshAll() {
  FillCableList();
  DrawCables();
  FillSequenceList();
  FillGeometryGrid();
  FillSequenceGrid();
  DrawArrayElectrodes();
  DrawSurvey();
}

// Reads ArrayChangeMode each time the window is shown, so the mode has to be set before that. The
// three handlers test it as well, because they can be called without the buttons.
void Tfrmsrv3d::showEvent(QShowEvent* event) {
  AddCableButton->setEnabled(!ArrayChangeMode);
  RemoveCableButton->setEnabled(!ArrayChangeMode);
  LoadButton->setEnabled(!ArrayChangeMode);
  QDialog::showEvent(event);
}

}  // namespace qv
