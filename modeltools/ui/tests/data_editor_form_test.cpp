/*
 * Drives the electrode data editor, mostly through its table widget with typed keys, clicks and
 * header presses, and checks what reaches the data set and the host. FakeHost owns the MainState
 * that the form reads and edits, and it records the calls the form makes back. The DataEditor
 * fixture fills that state before the grid is first filled, so the expected rows and values follow
 * from FillTwoSources. A test that changes the state directly must call FillGrid or DataSetChanged
 * before the table follows. FieldDisplay adds a model section on which picked rows draw a
 * potential or sensitivity picture.
 */
#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <utility>
#include <vector>

#include "modeltools/ui/data_editor_form.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Stands in for the main window: it answers from its own state and keeps counters or the last
// arguments, so a test can tell a missing call from a repeated one.
class FakeHost : public DataEditorHost {
 public:
  MainState& State() override { return st; }
  void DrawData(bool observed) override { ++draws[observed ? 0 : 1]; }
  void ShowRecordGraph(int s, int r) override { shown = {s, r}; }
  void ShowRecordGraphAt(int s, int r) override { shownAt = {s, r}; }
  void ClearRecordMarkers() override { ++markersCleared; }
  TTModelSection2d* FieldSection() override { return section; }
  // The potential of a unit current pair in a half-space, on the section's nodes.
  bool SourcePotentialGrid(int a, int b, ararofdoubleM& grid) override {
    // Counted before the zeroField exit, so a request that yields an empty field still shows up in
    // the tests.
    ++potentialGrids;
    const TTModelSection2d& m = *section;
    grid = MakeMatrix<arofdoubleM>(m.XNodes.Length(), m.ZNodes.Length());
    if (zeroField) return true;
    // One electrode's share is 1 / distance, with the distance held to at least 0.5 so that a node
    // on the electrode gives 2 and not infinity. A negative index gives 0, which turns the pair
    // into a single pole.
    auto term = [&](int e, double x, double z) {
      if (e < 0) return 0.0;
      const double dx = x - st.data.Electrodes[e].x, dz = z - st.data.Electrodes[e].zModel;
      return 1.0 / std::max(std::hypot(dx, dz), 0.5);
    };
    for (int i = 0; i < grid.Length(); ++i)
      for (int j = 0; j < grid[i].Length(); ++j) {
        const double x = m.XNodes[i], z = m.NodeZ(i, j);
        // B carries the opposite current: a node 20 m from A and 10 m from B gets 1/20 - 1/10 =
        // -0.05.
        grid[i][j] = term(a, x, z) - term(b, x, z);
      }
    return true;
  }
  // The field picture is drawn unclipped.
  void ClipFieldPicture(platform::ChartImageTool&) override {}

  MainState st;
  TTModelSection2d* section = nullptr;
  int draws[2] = {0, 0};
  // The pair -1, -1 names no record, so it means that no call has arrived.
  std::pair<int, int> shown{-1, -1}, shownAt{-1, -1};
  int markersCleared = 0;
  int potentialGrids = 0;
  bool zeroField = false;
};

// Two sources of three receivers on electrodes 0 .. 10 m apart: a dipole-dipole one
// (A 0, B 1) and a pole-dipole one (A 5, no B), whose last receiver has no N either.
using testing::RecordWithReceivers;

// Six electrodes stand at 0 .. 50 m. The dipole-dipole source gets apparent values 100, 110, 120
// and the pole-dipole one 150, 160, 170, so the values are distinct and a sort has a single right
// order.
void FillTwoSources(MainState& st) {
  st.flags.HasData = true;
  for (int e = 0; e < 6; ++e) {
    elecrec el;
    el.x = el.xRead = 10.0 * e;
    el.topoAtX = 100.0;
    st.data.Electrodes.Append(el);
  }
  source dd = RecordWithReceivers(3, 100.0);
  source pd = RecordWithReceivers(3, 100.0);
  dd.aIndex = 0;
  dd.bIndex = 1;
  pd.aIndex = 5;
  pd.bIndex = NoElectrode;
  pd.bY = NoValue;
  for (int r = 0; r < 3; ++r) {
    // The dipole-dipole receivers step away from the source as M-N 2-3, 3-4, 4-5; the pole-dipole
    // ones go down as 3-2, 2-1 and then 1 alone.
    dd.mIndex[r] = 2 + r;
    dd.nIndex[r] = 3 + r;
    pd.mIndex[r] = 3 - r;
    pd.nIndex[r] = r == 2 ? NoElectrode : 2 - r;
    for (source* s : {&dd, &pd}) {
      s->appObs[r] = 100.0 + 10.0 * r + (s == &pd ? 50.0 : 0.0);
      s->resObs[r] = s->appObs[r] / 100.0;
      s->resObsAlt[r] = 2.0;
      s->weight[r] = 0.8;
      s->receivers[r].activeIP = true;
      s->receivers[r].current = 0.5 + r;
      s->receivers[r].selfPotential = 7.0;
    }
  }
  // The order fixes the record numbers: receiver r of source s is record 3 * s + r, counted from
  // 0.
  st.data.Sources = Asource{dd, pd};
}

// Opens the editor on the two sources. The host is declared before the form and so outlives it,
// which keeps the form's Host pointer valid while the form is destroyed.
struct DataEditor : ::testing::Test {
  DataEditor() {
    FillTwoSources(host.st);
    form.Host = &host;
    form.resize(600, 300);
    form.FillGrid();
    form.show();
  }
  // Types `text` into a cell as a user does (the cell's editor, then Return); false
  // when the cell opens no editor.
  bool Type(int row, int column, const QString& text) {
    const QModelIndex index = form.Cells->index(row, column);
    form.AdvStringGrid1->setCurrentIndex(index);
    form.AdvStringGrid1->edit(index);
    // A view parents its cell editors to the viewport; a read-only cell creates none, and the
    // search gives null. True therefore means only that an editor opened: a value typed there can
    // still be refused.
    auto* editor = form.AdvStringGrid1->viewport()->findChild<QLineEdit*>();
    if (!editor) return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor through its event queue.
    QCoreApplication::processEvents();
    // processEvents does not ensure that deferred deletions run. An old editor left in the
    // viewport would be found by the next call and make a read-only cell look editable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  }
  // Clicks in the C1 column, away from the "Used" check box, so that picking a row cannot switch
  // its record off.
  void ClickRow(int row) {
    const QRect cell = form.AdvStringGrid1->visualRect(form.Cells->index(row, editcol::C1));
    QTest::mouseClick(form.AdvStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
  grpar& Receiver(int s, int r) { return host.st.data.Sources[s].receivers[r]; }
  // The row showing record (s, r).
  int Row(int s, int r) { return form.RowOfRecord(3 * s + r); }

  FakeHost host;
  TEditForm form;
};

TEST_F(DataEditor, ListsEveryRecordAndAStarForAnAbsentElectrodeInEveryCoordinate) {
  ASSERT_EQ(form.Cells->rowCount(), 6);
  EXPECT_EQ(form.windowTitle(), "Electrode editor");
  const QStringList headers{"Used", "C1", "C2", "P1", "P2"};
  for (int c = 0; c < headers.size(); ++c)
    EXPECT_EQ(form.Cells->horizontalHeaderItem(1 + c)->text(), headers[c]);
  ASSERT_EQ(form.WeightColumnBox->count(), 3);
  EXPECT_EQ(form.WeightColumnBox->itemText(2), "SP");
  for (int row = 0; row < 6; ++row) EXPECT_EQ(form.CellText(row, 0), QString::number(row + 1));
  EXPECT_EQ(form.CellText(0, editcol::C2), "10");
  EXPECT_EQ(form.CellText(0, editcol::Apparent), "100");
  EXPECT_EQ(form.CellText(0, editcol::Weight), "0.8");
  // The columns are refilled for each coordinate choice, and an absent electrode has to stay a
  // star in all five, not turn into a number.
  for (int choice = 0; choice < 5; ++choice) {
    form.ComboBox1->setCurrentIndex(choice);
    for (int row = 3; row < 6; ++row) EXPECT_EQ(form.CellText(row, editcol::C2), "*") << choice;
    EXPECT_EQ(form.CellText(5, editcol::P2), "*");
    EXPECT_NE(form.CellText(0, editcol::C2), "*");
  }
  form.ComboBox1->setCurrentIndex(4);  // "topo": the elevation
  EXPECT_EQ(form.CellText(0, editcol::C1), "100");
}

TEST_F(DataEditor, AfterSortingTheHandlersActOnTheRecordOfColumnZero) {
  // Descending by the apparent value: the pole-dipole records come first.
  form.SortByColumn(editcol::Apparent);
  // Sorting again by the same column reverses the order. The largest value, 170, belongs to
  // receiver 2 of source 1, whose number in column 0 is 3 * 1 + 2 + 1 = 6.
  form.SortByColumn(editcol::Apparent);
  ASSERT_EQ(form.CellText(0, 0), "6");
  EXPECT_EQ(form.AdvStringGrid1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  ClickRow(0);
  EXPECT_EQ(host.shown, std::make_pair(1, 2));
  EXPECT_EQ(host.shownAt, std::make_pair(1, 2));

  // Clearing "Used" takes both flags; checking sets the resistivity flag alone.
  form.Cells->item(0, editcol::Used)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(Receiver(1, 2).activeRes);
  EXPECT_FALSE(Receiver(1, 2).activeIP);
  EXPECT_TRUE(Receiver(0, 2).activeRes);
  form.Cells->item(0, editcol::Used)->setCheckState(Qt::Checked);
  EXPECT_TRUE(Receiver(1, 2).activeRes);
  EXPECT_FALSE(Receiver(1, 2).activeIP);
  EXPECT_EQ(host.st.display.PseudoSectionRebuild, (std::array<bool, 2>{true, true}));

  ASSERT_TRUE(Type(0, editcol::Apparent, "300"));
  EXPECT_EQ(host.st.data.Sources[1].appObs[2], 300);
  // The same receiver of the other source keeps its 100 + 10 * 2 = 120, so the edit went to the
  // right source.
  EXPECT_EQ(host.st.data.Sources[0].appObs[2], 120);
  // Column 8 cannot be sorted.
  form.SortByColumn(editcol::Weight);
  EXPECT_EQ(form.AdvStringGrid1->horizontalHeader()->sortIndicatorSection(), editcol::Apparent);
}

TEST_F(DataEditor, EditRulesOfWeightsApparentValuesAndResistances) {
  const int row = Row(0, 0);
  double& weight = host.st.data.Sources[0].weight[0];
  ASSERT_TRUE(Type(row, editcol::Weight, "1"));
  EXPECT_EQ(weight, 1);
  // The editor opens and takes the text, but the value is above 1: the stored weight stays and the
  // cell goes back to showing it. A negative weight is accepted.
  Type(row, editcol::Weight, "1.01");
  EXPECT_EQ(weight, 1);
  EXPECT_EQ(form.CellText(row, editcol::Weight), "1");
  Type(row, editcol::Weight, "-0.5");
  EXPECT_EQ(weight, -0.5);

  double& rho = host.st.data.Sources[0].appObs[0];
  double& res = host.st.data.Sources[0].resObs[0];
  Type(row, editcol::Apparent, "0.5");
  EXPECT_EQ(rho, 100);
  const int draws = host.draws[0];
  Type(row, editcol::Apparent, "100");  // the shown text: no redraw
  EXPECT_EQ(host.draws[0], draws);
  Type(row, editcol::Apparent, "200");
  EXPECT_EQ(rho, 200);
  // The resistance follows the apparent value: 200 / 100 = 2.
  EXPECT_EQ(res, 2);
  EXPECT_EQ(form.CellText(row, editcol::Resistance), "2");
  EXPECT_EQ(host.draws[0], draws + 1);
  // The count was taken from the observed plot alone; comparing the other plot with it works
  // because the two have been redrawn equally often.
  EXPECT_EQ(host.draws[1], draws + 1);
  // The resistance is not editable while apparent values are.
  EXPECT_FALSE(Type(row, editcol::Resistance, "5"));

  // DataType 1 swaps the roles: resistances become editable and apparent values read-only.
  host.st.display.DataType = 1;
  host.st.data.Sources[0].receivers[0].geomFactor = -50;
  form.FillGrid();
  EXPECT_FALSE(Type(row, editcol::Apparent, "7"));
  ASSERT_TRUE(Type(row, editcol::Resistance, "2"));  // the shown text
  // Recomputing from 2 with the new factor would give 100, so the kept 200 proves that retyping
  // the shown text is no edit.
  EXPECT_EQ(rho, 200);
  Type(row, editcol::Resistance, "3");
  EXPECT_EQ(res, 3);
  // The sign of the geometric factor is dropped: 3 * -50 is stored as 150.
  EXPECT_EQ(rho, 150);
  EXPECT_EQ(form.CellText(row, editcol::Apparent), "150");
}

TEST_F(DataEditor, ChargeabilityIsTypedInDisplayUnits) {
  host.st.view.ParamMode = 1;
  host.st.display.IPUnitFactor = 10;
  host.st.data.Sources[0].appObs[0] = 2;
  form.FillGrid();
  EXPECT_EQ(form.CellText(0, editcol::Apparent), "20");
  EXPECT_FALSE(Type(0, editcol::Resistance, "3"));  // never in polarizability mode
  ASSERT_TRUE(Type(0, editcol::Apparent, "50"));
  EXPECT_EQ(host.st.data.Sources[0].appObs[0], 5);
  // The typed 50 is stored as 50 / 10 = 5 percent, and with resObsAlt at 2.0 the resistance
  // becomes 2 / (1 - 0.05).
  EXPECT_NEAR(host.st.data.Sources[0].resObs[0], 2.0 / 0.95, 1e-12);
  EXPECT_EQ(form.CellText(0, editcol::Apparent), "50");
  Type(0, editcol::Apparent, "1000");  // 100 % and more: refused
  EXPECT_EQ(host.st.data.Sources[0].appObs[0], 5);
}

TEST_F(DataEditor, TheHeaderDropDownShowsCurrentOrSpAndRefusesWeightsThen) {
  form.ChooseWeightColumn(1);
  EXPECT_EQ(form.CellText(Row(0, 1), editcol::Weight), "1.5");
  Type(Row(0, 1), editcol::Weight, "0.5");
  // The column now shows the current, so the typed number must not land in the weight hidden
  // behind it.
  EXPECT_EQ(host.st.data.Sources[0].weight[1], 0.8);
  form.ChooseWeightColumn(2);
  EXPECT_EQ(form.CellText(Row(1, 0), editcol::Weight), "7");
}

TEST_F(DataEditor, ARightClickOnTheUsedHeaderChecksEveryRow) {
  for (int r = 0; r < 3; ++r) Receiver(1, r).activeRes = false;
  // The flags were cleared behind the form's back; the refill makes the boxes show that before the
  // header is pressed.
  form.FillGrid();
  QHeaderView* header = form.AdvStringGrid1->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(editcol::Used) + 5, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, at);
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(Receiver(1, r).activeRes);
  EXPECT_EQ(form.Cells->item(Row(1, 1), editcol::Used)->checkState(), Qt::Checked);
}

TEST_F(DataEditor, WithoutDataNothingIsEditedButPickingShowsTheRecord) {
  host.st.flags.HasData = false;
  form.FillGrid();
  EXPECT_FALSE(Type(0, editcol::Weight, "0.1"));
  form.Cells->item(0, editcol::Used)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(Receiver(0, 0).activeRes);
  ClickRow(1);
  EXPECT_EQ(host.shown, std::make_pair(0, 1));
}

TEST_F(DataEditor, AChangedDataSetRefillsTheOpenWindowAndStaleRowsReachNothing) {
  host.st.data.Sources.SetLength(1);
  // Before the refill the rows of the second source name no record.
  host.shown = {-1, -1};
  // Called directly, since the table still has six rows while the data set has only three records
  // left.
  form.PickRow(Row(1, 0));
  EXPECT_EQ(host.shown, std::make_pair(-1, -1));
  EXPECT_FALSE(form.EditCell(Row(1, 0), editcol::Weight, "0.3"));
  form.DataSetChanged();
  EXPECT_EQ(form.Cells->rowCount(), 3);
  form.close();
  EXPECT_EQ(host.markersCleared, 1);
}

TEST_F(DataEditor, DecayCellsDrawTheChannelsOfAnIpRecord) {
  MainState& st = host.st;
  st.view.ParamMode = 1;
  st.raw.ChannelList = arofchannelM(6);
  // Entry 0 keeps its default kind and is no IP window, hence five decay pairs from six channels.
  for (int c = 1; c < 6; ++c) {
    st.raw.ChannelList[c].Kind = channelkind::IPWindow;
    st.raw.ChannelList[c].Time = 0.1 * c;
  }
  for (source& s : st.data.Sources)
    for (grpar& g : s.receivers) g.channels = arofdoubleM{0, 10, 8, 6, 4, 3};
  form.FillGrid();
  ASSERT_TRUE(form.DecayCells());
  EXPECT_EQ(form.Cells->horizontalHeaderItem(editcol::Resistance)->text(), "Decay");
  EXPECT_EQ(form.DecayPairs(0, 0).size(), 5u);
  const QImage grid = form.AdvStringGrid1->viewport()->grab().toImage();
  const QRect cell = form.AdvStringGrid1->visualRect(form.Cells->index(1, editcol::Resistance));
  int dark = 0;
  for (int x = cell.left(); x <= cell.right(); ++x)
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      if (grid.pixelColor(x, y).lightness() < 80) ++dark;
  // A line across the cell darkens about one pixel per column, so half the width is a cautious
  // lower limit.
  EXPECT_GT(dark, cell.width() / 2);  // a curve across the cell, not a number
}

// The field display over a model of 12 x 5 cells under the electrodes.
struct FieldDisplay : DataEditor {
  FieldDisplay() {
    arofdoubleM x;
    // Nodes run from -5 to 55 m in steps of 5, so the electrodes' x positions fall on nodes and
    // the mesh reaches past both ends of the line.
    for (int i = 0; i <= 12; ++i) x.Append(-5.0 + 5.0 * i);
    section.SetMesh(x, arofdoubleM{0, 2, 5, 9, 14, 20}, {}, 100.0);
    for (int c = 0; c <= section.LastColumn; ++c)
      for (int r = 0; r <= section.LastRow; ++r) section.ValueLayers[0][c][r] = 30.0 + 8.0 * r;
    section.resize(700, 320);
    section.show();
    section.DrawCells();
    // Must be set before a row is picked: SourcePotentialGrid uses the section without a null
    // check.
    host.section = &section;
    form.DrawMode = EditorDrawMode{};
    // No source has an A of -1, so the first pick cannot pass for a repeat of the last pair.
    form.DrawMode.LastSourceA = form.DrawMode.LastSourceB = -1;
    form.BeginFieldDisplay();
    form.FillGrid();
  }
  // The section is a member here and the form belongs to the base, so the section is destroyed
  // first; the display has to end while both exist. A test may already have ended it, so a second
  // call must do no harm.
  ~FieldDisplay() override { form.EndFieldDisplay(); }
  TTModelSection2d section;
};

TEST_F(FieldDisplay, ThePotentialOfOnePairIsDrawnOnceAsIsolinesOverTheModel) {
  ASSERT_TRUE(form.BitBtn1->isVisibleTo(&form));
  EXPECT_FALSE(Type(0, editcol::Weight, "0.5"));  // read-only
  ClickRow(0);
  ClickRow(1);  // the same A and B
  EXPECT_EQ(form.FieldPictures, 1);
  EXPECT_EQ(host.potentialGrids, 1);
  ASSERT_NE(form.FieldTool(), nullptr);
  ASSERT_FALSE(form.FieldTool()->Picture().isNull());
  platform::RenderChartImage(section).save(QString(QV_BINARY_DIR) + "/field-display.png", "PNG");
  ClickRow(3);  // another source
  EXPECT_EQ(form.FieldPictures, 2);

  form.EndFieldDisplay();
  EXPECT_EQ(form.FieldTool(), nullptr);
  EXPECT_FALSE(form.BitBtn1->isVisibleTo(&form));
}

TEST_F(FieldDisplay, AFieldWithoutValuesDrawsNothing) {
  host.zeroField = true;
  ClickRow(0);
  EXPECT_EQ(host.potentialGrids, 1);
  ASSERT_NE(form.FieldTool(), nullptr);
  EXPECT_TRUE(form.FieldTool()->Picture().isNull());
  EXPECT_TRUE(form.PseudoSection2dn1->GridValues.IsEmpty());
}

TEST_F(FieldDisplay, EverySensitivityPickRedrawsAndColourContoursFillTheBands) {
  // Set after BeginFieldDisplay, so the mode has to be read when a row is picked.
  form.DrawMode.DrawSensitivity = true;
  form.DrawMode.DrawContours = true;
  ClickRow(0);
  ClickRow(1);
  // Rows 0 and 1 share A and B but differ in M and N, so the check for a repeated source pair must
  // not apply here.
  EXPECT_EQ(form.FieldPictures, 2);
  EXPECT_EQ(host.potentialGrids, 0);
  ASSERT_NE(form.FieldTool(), nullptr);
  const QImage picture = form.FieldTool()->Picture();
  ASSERT_FALSE(picture.isNull());
  // Colour bands cover the picture, not only lines.
  int opaque = 0;
  for (int x = 0; x < picture.width(); x += 4)
    for (int y = 0; y < picture.height(); y += 4)
      if (qAlpha(picture.pixel(x, y)) > 0) ++opaque;
  // About one pixel in sixteen is sampled, and over half of the samples must be painted, which
  // thin isolines alone would not reach.
  EXPECT_GT(opaque, (picture.width() / 4) * (picture.height() / 4) / 2);
  platform::RenderChartImage(section).save(
      QString(QV_BINARY_DIR) + "/field-display-sensitivity.png", "PNG");
}

}  // namespace
}  // namespace qv
