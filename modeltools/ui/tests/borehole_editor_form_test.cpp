#include "platform/tests/test_paths.h"
#include "modeltools/ui/borehole_editor_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/ui/log_table_form.h"
#include "platform/chart/chart_export.h"
#include "platform/messages.h"
#include "presentation/ui/logging_plot_settings_form.h"

// The borehole editor driven as a user does: layers typed and pasted in the table,
// columns and a curve drawn on the chart, patterns picked by a press on a column, and
// an LAS file imported through its column table.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosen;
std::function<void(QDialog&)> onModal;

struct BoreholeEditorWindow : ::testing::Test {
  BoreholeEditorWindow() {
    previousChoose = Tbhfrm1::ChooseFile;
    previousModal = Tbhfrm1::RunModal;
    previousPattern = Tbhfrm1::EditPattern;
    Tbhfrm1::ChooseFile = [](QWidget*, bool, const QString&, int* filter) {
      if (filter) *filter = 0;
      return chosen;
    };
    Tbhfrm1::RunModal = [](QDialog& d) {
      if (onModal) onModal(d);
      return static_cast<int>(QDialog::Accepted);
    };
    dir = fs::path(::testing::TempDir()) / "borehole_editor_window";
    fs::create_directories(dir);
    form.resize(1000, 600);
    form.Chart1->BottomAxis().SetMinMax(0, 100);
    form.Chart1->LeftAxis().SetMinMax(0, 20);
    form.show();
    carotagedata a = NewEditorBorehole(30);
    a.caption = "BH-1";
    a.layerThicknesses = {4.5, 4.5, 6};
    a.layerColors = {0x2060A0, 0x00C0FF, 0x808080};
    a.layerPatterns = {9, 1, 4};
    a.layerTexts = {"clay", "sand", "gravel"};
    ThicknessesToDepths(a);
    a.columnWidth = 2;
    carotagedata b = CopyBorehole(a);
    b.position = 55;
    form.Boreholes = BoreholeList{a, b};
    for (int i = 0; i < 2; ++i) form.BuildBoreholeSeries(i);
    form.Current = 0;
    form.FillLayerGrid(0);
    form.SpeedButton6Click();
  }
  ~BoreholeEditorWindow() override {
    onModal = nullptr;
    Tbhfrm1::ChooseFile = previousChoose;
    Tbhfrm1::RunModal = previousModal;
    Tbhfrm1::EditPattern = previousPattern;
  }
  decltype(Tbhfrm1::ChooseFile) previousChoose;
  decltype(Tbhfrm1::RunModal) previousModal;
  decltype(Tbhfrm1::EditPattern) previousPattern;
  void Type(int row, int column, const QString& text) {
    form.AdvStringGrid1->item(row, column)->setText(text);
  }
  QString Shown(int row, int column) { return form.AdvStringGrid1->item(row, column)->text(); }

  fs::path dir;
  Tbhfrm1 form;
};

TEST_F(BoreholeEditorWindow, TypedLayersWithLabelFactorAndPaste) {
  form.Chart1->LeftAxis().LabelFactor = 0.5;
  form.FillLayerGrid(0);
  Type(1, 1, "2");  // "H" of layer 2
  EXPECT_EQ(form.Boreholes[0].layerThicknesses[1], 4);
  EXPECT_EQ(Shown(1, 1), "2");
  EXPECT_EQ(form.Boreholes[0].layerDepths[2], 14.5);
  Type(1, 2, "2.25");  // a bottom equal to the one above: refused
  EXPECT_EQ(form.Boreholes[0].layerDepths[1], 8.5);
  EXPECT_EQ(Shown(1, 2), "4.2");
  Type(2, 4, "coarse sand");
  EXPECT_EQ(form.Boreholes[0].layerTexts[2], "coarse sand");

  // A pasted column with a word in it: that layer 0, its cell "0".
  form.Chart1->LeftAxis().LabelFactor = 1;
  form.FillLayerGrid(0);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.AdvStringGrid1->setFocus();
  form.AdvStringGrid1->setCurrentCell(0, 1);
  QApplication::clipboard()->setText("1\nclay\n2\n");
  QTest::keyClick(form.AdvStringGrid1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.Boreholes[0].layerThicknesses[1], 0);
  EXPECT_EQ(Shown(1, 1), "0");
  EXPECT_EQ(form.Boreholes[0].layerDepths[2], 3);

  // "Remove borehole" down to one, and then no further.
  form.SpeedButton7Click();
  form.SpeedButton7Click();
  EXPECT_EQ(form.Boreholes.Length(), 1);
}

TEST_F(BoreholeEditorWindow, ColumnsPressAndPicture) {
  // Half width 2 % of the visible 100 m.
  EXPECT_NEAR(form.Boreholes[1].columnSpan.re, 53, 1e-9);
  EXPECT_NEAR(form.Boreholes[1].columnSpan.im, 57, 1e-9);
  platform::ChartImageTool* current = form.BoreholePicture(0);
  platform::ChartImageTool* other = form.BoreholePicture(1);
  ASSERT_TRUE(current->Active);
  ASSERT_FALSE(current->Picture().isNull());
  // The current column is outlined red, the other black.
  const auto edge = [](const QImage& p) { return p.pixelColor(0, p.height() / 2); };
  EXPECT_EQ(edge(current->Picture()), QColor(Qt::red));
  EXPECT_EQ(edge(other->Picture()), QColor(Qt::black));

  // A right press on the second column's middle layer opens the pattern picker for it.
  static std::int32_t offered = -1;
  Tbhfrm1::EditPattern = [](QWidget*, std::int32_t& pattern, std::int32_t& colour) {
    offered = pattern;
    pattern = 6;
    colour = 0x00FF00;
    return true;
  };
  const QPointF at = other->ValueToPixel(QPointF(55, 6));
  QTest::mouseClick(form.Chart1, Qt::RightButton, {}, at.toPoint());
  EXPECT_EQ(form.Current, 1);
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(form.Boreholes[1].layerPatterns[1], 6);
  EXPECT_EQ(form.Boreholes[1].layerColors[1], 0x00FF00);
  EXPECT_EQ(form.AdvStringGrid1->currentRow(), 1);
  // A logging curve beside them, then the picture.
  carotagedata log;
  log.caption = "GR";
  log.position = 80;
  log.columnWidth = 4;
  log.ints[2] = 0x0000FF;
  for (int k = 0; k <= 18; ++k)
    log.curve.Append(complex{static_cast<double>(k), 50 + 30 * std::sin(k / 2.0)});
  form.Boreholes.Append(log);
  PrepareLogCurves(form.Boreholes);
  form.BuildBoreholeSeries(2);
  form.SpeedButton6Click();
  platform::LineSeries* curve = form.BoreholeSeries(2);
  ASSERT_EQ(curve->Count(), 19);
  EXPECT_EQ(curve->Label(0), "GR");
  EXPECT_GE(curve->X(0), 76);
  EXPECT_LE(curve->X(0), 84);
  EXPECT_TRUE(platform::RenderChartImage(*form.Chart1)
                  .save(QString(QV_BINARY_DIR) + "/borehole_editor.png"));
  EXPECT_TRUE(form.grab().save(QString(QV_BINARY_DIR) + "/borehole_editor_window.png"));
}

TEST_F(BoreholeEditorWindow, PatternCellsAndPaletteStrip) {
  static int opened = 0;
  Tbhfrm1::EditPattern = [](QWidget*, std::int32_t& pattern, std::int32_t& colour) {
    ++opened;
    pattern = 12;
    colour = 0x0000FF;
    return true;
  };
  QTableWidget* table = form.AdvStringGrid1;
  const auto click = [](QTableWidget* t, int row, int column, Qt::MouseButton button) {
    QTest::mouseClick(t->viewport(), button, {}, t->visualItemRect(t->item(row, column)).center());
  };
  table->setCurrentCell(0, 1);
  click(table, 2, 3, Qt::LeftButton);  // the first click on another row only picks it
  EXPECT_EQ(opened, 0);
  click(table, 2, 3, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form.Boreholes[0].layerPatterns[2], 12);
  EXPECT_EQ(form.Boreholes[0].layerColors[2], 0x0000FF);

  // The strip: a right click takes the current layer's look, a left click gives it.
  table->setCurrentCell(2, 1);
  QTableWidget* strip = form.StringGrid1;
  emit strip->customContextMenuRequested(strip->visualItemRect(strip->item(0, 4)).center());
  EXPECT_EQ(form.Palette[4].pattern, 12);
  EXPECT_EQ(form.Palette[4].colour, 0x0000FF);
  table->setCurrentCell(0, 1);
  click(strip, 0, 4, Qt::LeftButton);
  EXPECT_EQ(form.Boreholes[0].layerPatterns[0], 12);
  EXPECT_EQ(form.Boreholes[0].layerColors[0], 0x0000FF);
}

TEST_F(BoreholeEditorWindow, SaveLoadAndADamagedFile) {
  chosen = (dir / "saved").string();  // the extension is added
  form.Boreholes[1].caption.clear();
  form.SaveFile();
  EXPECT_EQ(form.Boreholes[1].caption, "55");  // an empty caption becomes the position
  ASSERT_TRUE(fs::exists(dir / "saved.crt"));

  form.SpeedButton7Click();  // one borehole left
  form.Boreholes[0].layerTexts[0] = "changed";
  chosen = (dir / "saved.crt").string();
  form.LoadFile();
  ASSERT_EQ(form.Boreholes.Length(), 2);
  EXPECT_EQ(form.Boreholes[0].layerTexts.Length(), 3);  // one entry per layer in the editor
  EXPECT_EQ(form.Boreholes[0].layerTexts[0], "clay");
  EXPECT_NE(form.BoreholePicture(1), nullptr);

  // A damaged file: the list stays as it was.
  fs::resize_file(dir / "saved.crt", 120 * 8);
  form.Boreholes[0].layerTexts[0] = "kept";
  form.LoadFile();
  ASSERT_EQ(form.Boreholes.Length(), 2);
  EXPECT_EQ(form.Boreholes[0].layerTexts[0], "kept");
}

TEST(LogColumnTable, TypesUnitsAndRows) {
  const fs::path dir = fs::path(::testing::TempDir()) / "log_column_table";
  fs::create_directories(dir);
  const std::string path = (dir / "w.las").string();
  std::ofstream(path) << "~V\n~A DEPTH GR\n1 2\n3 4\n5 6\n";
  Texpdfrmlog table;
  table.LoadTextTable(path);
  QTableWidget* t = table.AdvStringGrid1;
  EXPECT_EQ(t->item(0, 0)->text(), "Type");
  EXPECT_EQ(table.StartRow, 4);  // just below the "~A" line
  EXPECT_EQ(t->item(table.StartRow, 1)->text(), "1");
  EXPECT_EQ(t->item(4, 0)->background().color(), QColor(Qt::green));
  EXPECT_EQ(t->item(6, 0)->background().color(), QColor(Qt::red));
  // Choosing a type in row 0 writes its first unit below it.
  QWidget* editor = t->itemDelegate()->createEditor(t->viewport(), {}, t->model()->index(0, 2));
  auto* box = qobject_cast<QComboBox*>(editor);
  ASSERT_NE(box, nullptr);
  box->setCurrentText("Z");
  t->itemDelegate()->setModelData(box, t->model(), t->model()->index(0, 2));
  EXPECT_EQ(t->item(1, 2)->text(), "m");
  delete editor;
  // "Start" on a header row is refused; "End" moves the last row.
  t->setCurrentCell(1, 1);
  table.SetStartRow();
  EXPECT_EQ(table.StartRow, 4);
  t->setCurrentCell(5, 1);
  table.SetEndRow();
  EXPECT_EQ(table.EndRow, 5);
}

TEST_F(BoreholeEditorWindow, LasImportThroughTheColumnTable) {
  chosen = (dir / "well.las").string();
  {
    std::ofstream out(chosen);
    out << "~V\n NULL. -999.25 : null\n~A DEPTH GR RES SP\n"
           "10 50 100 -20\n11 -999.25 110 -21\n12 52 120 -22\n13 53 130 -23\n";
  }
  onModal = [](QDialog& d) {
    if (auto* table = qobject_cast<Texpdfrmlog*>(&d)) {
      QTableWidget* t = table->AdvStringGrid1;
      t->item(0, 1)->setText("Z");
      t->item(1, 1)->setText("ft");
      t->item(0, 2)->setText("par1");
      t->item(0, 3)->setText("par2");
      t->item(0, 4)->setText("par3");
    }
  };
  form.Current = 1;
  form.SpeedButton13Click();
  ASSERT_EQ(form.Boreholes.Length(), 4);
  const int holes[] = {1, 2, 3};
  const std::int32_t colours[] = {0, 16711680, 255};
  for (int k = 0; k < 3; ++k) {
    const carotagedata& b = form.Boreholes[holes[k]];
    SCOPED_TRACE(k);
    EXPECT_EQ(b.displayKind, 0);
    EXPECT_EQ(b.position, 55);
    EXPECT_EQ(b.ints[2], colours[k]);
    EXPECT_EQ(b.ints[1], k);
    EXPECT_EQ(b.caption, "well." + std::to_string(k));
  }
  EXPECT_EQ(form.Boreholes[1].curve.Length(), 3);  // the null row left out
  EXPECT_DOUBLE_EQ(form.Boreholes[1].curve[0].re, 3.048);
  EXPECT_EQ(form.Boreholes[0].displayKind, 2);
  EXPECT_TRUE(form.SpeedButton13->isChecked());

  // A plain text log in kilometres into the first borehole; three pairs import nothing.
  chosen = (dir / "short.txt").string();
  std::ofstream(chosen) << "1 10\n2 20\n3 30\n";
  form.Current = 0;
  form.SetEditMode(true);
  form.SpeedButton13Click();
  EXPECT_EQ(form.Boreholes[0].displayKind, 2);
  chosen = (dir / "km.txt").string();
  std::ofstream(chosen) << "depth value\n1 10\n2 20\n3 30\n4 40\n";
  onModal = [](QDialog& d) {
    if (auto* settings = qobject_cast<Tcrsett*>(&d)) settings->DepthUnits->setCurrentText("km");
  };
  form.SetEditMode(true);
  form.SpeedButton13Click();
  const carotagedata& text = form.Boreholes[0];
  EXPECT_EQ(text.displayKind, 0);
  EXPECT_EQ(text.caption, "km");
  ASSERT_EQ(text.curve.Length(), 4);
  EXPECT_EQ(text.curve[3].re, 4000);
  EXPECT_EQ(text.curve[3].im, 40);

  // A wrapped file whose depth steps cannot be told apart: a message naming the file
  // and the reason, no table shown and nothing changed.
  chosen = (dir / "wrapped.las").string();
  std::ofstream(chosen) << "~V\n WRAP. YES :\n~A\n10\n50 100\n11\n51 110\n";
  bool tableShown = false;
  onModal = [&tableShown](QDialog& d) {
    tableShown = tableShown || qobject_cast<Texpdfrmlog*>(&d);
  };
  {
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scoped(messages);
    form.Current = 2;
    form.SetEditMode(true);
    form.SpeedButton13Click();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find(chosen + " cannot be imported"), std::string::npos);
    EXPECT_NE(messages.Messages()[0].find("WRAP. YES"), std::string::npos);
  }
  EXPECT_FALSE(tableShown);
  EXPECT_EQ(form.Boreholes.Length(), 4);
  onModal = nullptr;

  // A cancelled table changes nothing.
  Tbhfrm1::RunModal = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  chosen = (dir / "well.las").string();
  form.Current = 2;
  form.SetEditMode(true);
  form.SpeedButton13Click();
  EXPECT_EQ(form.Boreholes.Length(), 4);
  EXPECT_EQ(form.Boreholes[2].ints[2], 16711680);
}

}  // namespace
}  // namespace qv
