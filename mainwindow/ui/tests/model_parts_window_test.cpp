#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dataio/data_table_reader.h"
#include "dataio/ui/tollimar_export_window.h"
#include "mainwindow/ui/model_part_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/color_band_tool.h"
#include "presentation/ui/min_max_form.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// The menu item of the window's menu bar under its object name.
QAction* MenuItem(TMainForm& form, const char* name) {
  return form.menuBar()->findChild<QAction*>(name);
}

// A window on a bundled example opened from the command line, with the program's
// conversion and range windows; the modal windows are driven by the tests.
class ModelPartsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    ClearWindowFactories();
    RegisterWindowFactory("TForm5", [] { return new TForm5; });
    RegisterWindowFactory("Tmmfrm", [] { return new Tmmfrm; });
    CreateProgramWindows();
    previousModal_ = TMainForm::ShowModalWindow;
    previousFile_ = TMainForm::RunModelFileDialog;
    previousSave_ = TForm5::RunSaveDialog;
    dir_ = fs::path(QV_BINARY_DIR) /
           ("model_parts_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      return !chosen.empty();
    };
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    TMainForm::RunModelFileDialog = previousFile_;
    TForm5::RunSaveDialog = previousSave_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    platform::SetChartTextDrawer(plain_);
    fs::remove_all(dir_);
  }
  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    ASSERT_TRUE(form->flags.HasModel);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  TTModelSection2d& Section() { return *form->TModelSection2d1; }
  double Cell(int c, int r) { return Section().ValueLayers[0][c][r]; }

  static inline std::string chosen;
  fs::path dir_;

 private:
  void (*previousModal_)(QWidget&) = nullptr;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  std::function<bool(TForm5&, std::string&)> previousSave_;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

// What the conversion window held when it was shown.
struct ConversionSeen {
  std::size_t rows = 0;
  int page = -1;
  bool allIP = true, noIP = true;
  bool written = false;
};
std::vector<ConversionSeen> conversions;

void ConvertInTheWindow(QWidget& shown) {
  auto& window = dynamic_cast<TForm5&>(shown);
  ConversionSeen seen;
  seen.rows = window.Rows.size();
  seen.page = window.PageControl1->currentIndex();
  for (const SoundingRow& r : window.Rows) {
    seen.allIP = seen.allIP && r[6] != NoValue;
    seen.noIP = seen.noIP && r[6] == NoValue;
  }
  window.SpinEdit1->setValue(3);  // the example has three spacings per sounding at most
  window.BitBtn1->click();        // "Convert"
  seen.written = !window.Soundings.Soundings.empty();
  conversions.push_back(seen);
}

TEST_F(ModelPartsWindow, ConvertToVesOpensTheFamilysPageWithOneRowPerReadingEveryTime) {
  OpenExample("wenner_ip_flat.qvd");
  const int readings = DatumCount(form->data.Sources);
  static std::string target;
  target = PathOf("line.txt");
  TForm5::RunSaveDialog = [](TForm5&, std::string& name) {
    name = target;
    return true;
  };
  conversions.clear();
  TMainForm::ShowModalWindow = &ConvertInTheWindow;
  QAction* item = MenuItem(*form, "ConverttoTollimar1");
  ASSERT_NE(item, nullptr);
  item->trigger();
  item->trigger();  // a second use hands over the same rows, not twice as many
  ASSERT_EQ(conversions.size(), 2u);
  for (const ConversionSeen& seen : conversions) {
    EXPECT_EQ(seen.rows, static_cast<std::size_t>(readings));
    EXPECT_EQ(seen.page, static_cast<int>(SoundingPage::SchlumbergerWenner));
    EXPECT_TRUE(seen.allIP);
    EXPECT_TRUE(seen.written);
  }
  const std::string qxm = ReadText(PathOf("line.qxm"));
  const std::string qxp = ReadText(PathOf("line.qxp"));
  ASSERT_FALSE(qxm.empty());
  EXPECT_EQ(qxm.substr(0, 5), "0 0\r\n");
  EXPECT_NE(qxm.find("eta_a "), std::string::npos);
  // The second line of the model file counts the soundings of the sounding file.
  std::istringstream in(qxp);
  std::string name, count;
  std::getline(in, name);
  std::getline(in, count);
  EXPECT_EQ(name, PathOf("line.qxm") + "\r");
  EXPECT_EQ(std::stoi(count), Count(qxm, "{\r\n"));
  EXPECT_GT(Count(qxm, "{\r\n"), 0);
  EXPECT_EQ(Count(qxp, "{\r\n"), Count(qxm, "{\r\n"));

  // A water level over the line: the "Streamer" page; a cancelled file dialog writes
  // nothing.
  form->raw.WaterLevel = 3.0;
  fs::remove(PathOf("line.qxm"));
  TForm5::RunSaveDialog = [](TForm5&, std::string&) { return false; };
  item->trigger();
  ASSERT_EQ(conversions.size(), 3u);
  EXPECT_EQ(conversions.back().page, static_cast<int>(SoundingPage::Streamer));
  EXPECT_FALSE(fs::exists(PathOf("line.qxm")));
}

// With the default "Minimum points" (5) no sounding of the example (three spacings at
// most) qualifies: the window says so and asks for no file, and nothing is written.
TEST_F(ModelPartsWindow, ConversionWithNothingToWriteSaysSoAndWritesNothing) {
  OpenExample("wenner_ip_flat.qvd");
  static int asked = 0;
  asked = 0;
  TForm5::RunSaveDialog = [](TForm5&, std::string& name) {
    ++asked;
    name = (fs::path(QV_BINARY_DIR) / "model_parts_empty.qxm").string();
    return true;
  };
  fs::remove(fs::path(QV_BINARY_DIR) / "model_parts_empty.qxm");
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& window = dynamic_cast<TForm5&>(shown);
    ASSERT_EQ(window.SpinEdit1->value(), 5);
    window.BitBtn1->click();
  };
  messages.Reset();
  MenuItem(*form, "ConverttoTollimar1")->trigger();
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("has 5 valid points (\"Minimum points\")"),
            std::string::npos)
      << messages.Messages()[0];
  EXPECT_NE(messages.Messages()[0].find("nothing was written"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(QV_BINARY_DIR) / "model_parts_empty.qxm"));
}

TEST_F(ModelPartsWindow, ConversionWithoutIPMarksEveryChargeabilityMissing) {
  OpenExample("dipole_dipole_topography.qvd");
  ASSERT_FALSE(form->raw.HasIP);
  TForm5::RunSaveDialog = [](TForm5&, std::string&) { return false; };
  conversions.clear();
  TMainForm::ShowModalWindow = &ConvertInTheWindow;
  MenuItem(*form, "ConverttoTollimar1")->trigger();
  ASSERT_EQ(conversions.size(), 1u);
  EXPECT_TRUE(conversions[0].noIP);
  EXPECT_EQ(conversions[0].page, static_cast<int>(SoundingPage::DipoleDipole));
  auto* window = qobject_cast<TForm5*>(ProgramWindow("TForm5"));
  // The dipole-dipole page lists the AB lengths of the readings and "ALL".
  ASSERT_GE(window->ComboBox2->count(), 2);
  EXPECT_EQ(window->ComboBox2->currentText(), "ALL");
}

TEST_F(ModelPartsWindow, SelectionSavedAndLoadedThroughTheMenuLandsAtTheSelection) {
  OpenExample("wenner_ip_flat.qvd");
  TTModelSection2d& s = Section();
  ASSERT_GE(s.LastColumn, 12);
  ASSERT_GE(s.LastRow, 4);
  s.ValueLayers[0][3][1] = 11.5;
  s.ValueLayers[0][4][3] = 44.25;
  s.ClearSelectionSilently();
  s.Selected[3][1] = s.Selected[4][3] = true;
  chosen = PathOf("part");
  MenuItem(*form, "Saveselection1")->trigger();
  const std::string text = ReadText(PathOf("part.sel"));
  EXPECT_EQ(text.substr(0, 4), "0 0 ");
  EXPECT_NE(text.find("\r\n1 2 "), std::string::npos);

  s.ClearSelectionSilently();
  s.Selected[10][1] = true;
  chosen = PathOf("part.sel");
  MenuItem(*form, "Loadselection1")->trigger();
  EXPECT_EQ(Cell(10, 1), 11.5);
  EXPECT_EQ(Cell(11, 3), 44.25);

  // A damaged file: its bad lines are skipped, the rest lands.
  std::ofstream(PathOf("bad.sel")) << "1e300 1e300 5\n0 1\n99999 0 3\n0 0 7\n";
  chosen = PathOf("bad.sel");
  s.ClearSelectionSilently();
  MenuItem(*form, "Loadselection1")->trigger();
  EXPECT_EQ(Cell(0, 0), 7.0);
}

// What the range dialog showed, and the band over the model while the user typed.
struct RangeSeen {
  QString caption, minimum, maximum;
  QRectF band;
  QImage picture;
};
RangeSeen rangeSeen;
QString typedMinimum, typedMaximum;

void TypeRange(QWidget& shown) {
  auto& range = dynamic_cast<Tmmfrm&>(shown);
  rangeSeen.caption = range.windowTitle();
  rangeSeen.minimum = range.Edit1->text();
  rangeSeen.maximum = range.Edit2->text();
  range.Edit1->selectAll();
  QTest::keyClicks(range.Edit1, typedMinimum);
  range.Edit2->selectAll();
  QTest::keyClicks(range.Edit2, typedMaximum);
  TMainForm& form = *MainForm;
  platform::Chart& chart = *form.TModelSection2d1;
  rangeSeen.picture = platform::RenderChartImage(chart, QSize(900, 420));
  chart.UpdateLayout(QRect(0, 0, 900, 420));  // the band in the picture's pixels
  if (form.ModelPartMenus1->LogBand) rangeSeen.band = form.ModelPartMenus1->LogBand->BandRect();
  range.setResult(QDialog::Accepted);
}

TEST_F(ModelPartsWindow, OneDLogsTakeTheTypedRangeShownAsABandOverTheModel) {
  OpenExample("wenner_ip_flat.qvd");
  TTModelSection2d& s = Section();
  typedMinimum = QString::number((s.XNodes[4] + s.XNodes[5]) / 2);
  typedMaximum = QString::number((s.XNodes[6] + s.XNodes[7]) / 2);
  TMainForm::ShowModalWindow = &TypeRange;
  // Another opener's notification of the range window hears nothing of the distances.
  static int heard = 0;
  auto* range = qobject_cast<Tmmfrm*>(ProgramWindow("Tmmfrm"));
  range->OnMinMaxChange = [](Tmmfrm&) { ++heard; };
  chosen = PathOf("log");
  MenuItem(*form, "Extract1d1")->trigger();
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(range->OnMinMaxChange);
  EXPECT_EQ(rangeSeen.caption, "Set min/max distanse, m");
  EXPECT_EQ(rangeSeen.minimum, rangeSeen.maximum);  // both at the chart's centre
  EXPECT_EQ(form->ModelPartMenus1->LogBand, nullptr);                // gone after the dialog

  // The band: between the two typed distances, half transparent over the model.
  ASSERT_FALSE(rangeSeen.band.isEmpty());
  const QString picture = QString(QV_BINARY_DIR) + "/log-band.png";
  ASSERT_TRUE(rangeSeen.picture.save(picture));
  const QImage after = platform::RenderChartImage(s, QSize(900, 420));
  s.UpdateLayout(QRect(0, 0, 900, 420));
  const QPoint inside = rangeSeen.band.center().toPoint();
  const QColor banded = rangeSeen.picture.pixelColor(inside);
  const QColor plain = after.pixelColor(inside);
  EXPECT_NEAR(banded.blue(), (plain.blue() + 255) / 2.0, 3);
  EXPECT_NEAR(banded.red(), plain.red() / 2.0, 3);
  const QPoint outside(static_cast<int>(rangeSeen.band.left()) - 20, inside.y());
  EXPECT_EQ(rangeSeen.picture.pixelColor(outside), after.pixelColor(outside));

  // The log: one line per model row, the mean of columns 4 to 6.
  const std::string log = ReadText(PathOf("log.txt"));
  ASSERT_EQ(Count(log, "\r\n"), s.LastRow + 1);
  std::istringstream first(log);
  double mid = 0, value = 0, top = 0, bottom = 0;
  first >> mid >> value >> top >> bottom;
  EXPECT_DOUBLE_EQ(value, (Cell(4, 0) + Cell(5, 0) + Cell(6, 0)) / 3);
  EXPECT_EQ(top, s.ZNodes[0]);
  EXPECT_EQ(bottom, s.ZNodes[1]);

  // Loaded into columns 9 to 10 of the model: one state more in the history, the cells
  // in the range changed, the others not.
  const double z1 = s.ZNodes[1];
  std::ofstream layers(PathOf("layers.txt"));
  layers.precision(17);
  layers << z1 / 2 << " 10 0 " << z1 << "\nnot a layer\n"
         << z1 * 2 << " 1000 " << z1 << " " << z1 * 3 << "\n";
  layers.close();
  chosen = PathOf("layers.txt");
  typedMinimum = QString::number((s.XNodes[9] + s.XNodes[10]) / 2);
  typedMaximum = QString::number((s.XNodes[10] + s.XNodes[11]) / 2);
  const int states = s.History.Current;
  const double beside = Cell(11, 0);
  MenuItem(*form, "Load1dlog1")->trigger();
  EXPECT_EQ(s.History.Current, states + 1);
  EXPECT_EQ(Cell(11, 0), beside);
  ASSERT_EQ(s.ZNodes[0], 0.0);
  EXPECT_NEAR(Cell(9, 0), 10.0, 1e-9);
  EXPECT_NEAR(Cell(10, 0), 10.0, 1e-9);
  EXPECT_NEAR(Cell(10, s.LastRow), 1000.0, 1e-9);  // the last layer reaches down

  // The maximum left of the minimum: nothing loaded, no history state.
  std::swap(typedMinimum, typedMaximum);
  MenuItem(*form, "Load1dlog1")->trigger();
  EXPECT_EQ(s.History.Current, states + 1);
}

}  // namespace
}  // namespace qv
