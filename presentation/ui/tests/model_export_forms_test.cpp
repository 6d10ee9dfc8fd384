// The "SegY export" dialog driven as a user drives it, its file read back by segyio,
// and the axis reading and same-scale sizing on real charts.

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <string>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "presentation/ui/axis_reading.h"
#include "presentation/ui/segy_form.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// segyio from Debian's python3-segyio (scripts/install-deps.sh), by absolute path.
constexpr const char* kPython = "/usr/bin/python3";

// Puts the form over a model of two columns by two rows and replaces the file dialog, which would
// block a test, by a function that returns chosen. AskFileName is static and outlives the fixture,
// so the destructor puts the previous function back.
class SegyFormTest : public ::testing::Test {
 protected:
  SegyFormTest() {
    section.SetMesh(arofdoubleM{0, 10, 30}, arofdoubleM{0, 2, 5}, {}, 1.0);
    // Column 0 (x 0 to 10) gets 1 and 2 downward, column 1 (x 10 to 30) gets 11 and 12, so a value
    // read back tells which cell it came from.
    for (int c = 0; c < 2; ++c)
      for (int l = 0; l < 2; ++l) section.ValueLayers[0][c][l] = 10.0 * c + l + 1;
    form.Model = [this] { return SegyModelOf(section, 0, 0.0, {}); };
    previous = Tsgyfrm::AskFileName;
    Tsgyfrm::AskFileName = [](QWidget*) { return chosen; };
    form.show();
  }
  ~SegyFormTest() override { Tsgyfrm::AskFileName = previous; }

  // Static because AskFileName is a plain function pointer, whose lambda cannot capture the
  // fixture. The value carries over from one test to the next, so a test sets or clears it before
  // it clicks.
  static inline std::string chosen;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler{messages};
  ModelSectionData section;
  Tsgyfrm form;
  std::string (*previous)(QWidget*) = nullptr;
  QTemporaryDir dir;
};

TEST_F(SegyFormTest, OkWritesTheFileThatSegyioReads) {
  EXPECT_EQ(form.windowTitle(), "SegY export");
  EXPECT_EQ(form.Edit1->text(), "0.1");
  EXPECT_FALSE(form.CheckBox1->isChecked());
  form.Edit1->setText("1");
  chosen = dir.filePath("model.dat").toStdString();
  form.Button1->click();
  const QString file = dir.filePath("model.sgy");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(dir.filePath("model.dat")));
  // 3200 + 400 bytes of file headers, then 4 traces with a 240-byte header and 6 four-byte samples
  // each: 3600 + 4 * 264 = 4656.
  EXPECT_EQ(QFileInfo(file).size(), 4656);
  EXPECT_FALSE(form.isVisible());  // written: the dialog closes

  QProcess python;
  // The values printed are those of the third trace, at x = 20 in column 1. With a step of 1 its
  // samples at depths 0 to 2 hold 11 and those at 3 to 5 hold 12, so the sample on the cell
  // boundary at depth 2 takes the upper cell.
  python.start(kPython,
               {"-c",
                "import sys, segyio\n"
                "with segyio.open(sys.argv[1], ignore_geometry=True, endian='little') as f:\n"
                "  print(f.tracecount, int(f.format), len(f.samples),\n"
                "        f.header[2][segyio.TraceField.GroupX], f.bin[segyio.BinField.Interval],\n"
                "        ' '.join('%g' % v for v in f.trace[2]))\n",
                file});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << "python3-segyio missing? run scripts/install-deps.sh\n"
                                  << python.readAllStandardError().toStdString();
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(),
            "4 5 6 20 1000 11 11 11 12 12 12");
}

TEST_F(SegyFormTest, CancelAndAnUnusableStepWriteNothing) {
  chosen.clear();
  form.Button1->click();
  EXPECT_TRUE(form.isVisible());
  chosen = dir.filePath("m").toStdString();
  // Zero, negative and not a number: each is refused with one message. The reset inside the loop
  // keeps the count per step.
  for (const char* step : {"0", "-2", "step"}) {
    messages.Reset();
    form.Edit1->setText(step);
    form.Button1->click();
    EXPECT_EQ(messages.Messages().size(), 1u) << step;
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A chart of the given ranges in pixels of its own.
struct TestChart {
  explicit TestChart(double xmax, double zmax) {
    chart.BottomAxis().SetMinMax(0.0, xmax);
    chart.LeftAxis().SetMinMax(0.0, zmax);
    chart.Legend.visible = false;
  }
  platform::Chart chart;
};

TEST(AxisReading, LineAndLabelsOfTheChosenAxis) {
  TestChart t(100.0, 40.0);
  t.chart.resize(500, 300);
  // A label is (value + offset) * factor: depth 0 gives (0 - 100) * -1 = 100 and depth 40 gives
  // 60. The loop below turns this round.
  t.chart.LeftAxis().LabelOffset = -100.0;
  t.chart.LeftAxis().LabelFactor = -1.0;  // elevations
  axparams p;
  p.chart = &t.chart;
  p.kind = 1;
  p.labels.Append("stale");
  Getaxparams(p);
  EXPECT_EQ(p.xStart, p.xEnd);
  EXPECT_EQ(p.xStart, 0.0);
  EXPECT_EQ(p.zStart, 40.0);
  EXPECT_EQ(p.zEnd, 0.0);
  ASSERT_GE(p.labels.Length(), 2);
  EXPECT_EQ(p.labels[0], "100");  // depth 0 at elevation 100
  for (const std::string& label : p.labels) {
    const double depth = -std::stod(label) + 100.0;
    EXPECT_TRUE(depth >= 0.0 && depth <= 40.0) << label;
  }
  p.kind = 0;
  Getaxparams(p);
  // 40 - 100 = -60: the offset is added here, but the factor of -1 is not applied as it is in the
  // labels.
  EXPECT_EQ(p.zStart, -60.0);  // the left axis' maximum plus its offset
  EXPECT_EQ(p.zEnd, p.zStart);
  EXPECT_EQ(p.xEnd, 100.0);
  EXPECT_GE(p.labels.Length(), 2);
  // A label of the other axis, and one in text form, never count.
  const int before = p.labels.Length();
  // With kind 0 the left axis' "20" is dropped, while "12,5" is kept as given: a decimal comma
  // still counts as a number.
  chGetLAxisLabel(p, t.chart.LeftAxis(), "20");
  chGetLAxisLabel(p, t.chart.BottomAxis(), "12,5");
  EXPECT_EQ(p.labels.Length(), before + 1);
  EXPECT_EQ(p.labels[before], "12,5");
  t.chart.BottomAxis().LabelFormatter = [](double) { return QString("distance"); };
  Getaxparams(p);
  EXPECT_EQ(p.labels.Length(), 0);
}

// A window around a chart, as the windows that call samescale are.
struct ChartWindow {
  ChartWindow(double xmax, double zmax) : t(xmax, zmax) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&t.chart);
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
  }
  // The chart is a member, not a heap object, so it is taken out of the window, whose destructor
  // deletes the children it still has.
  ~ChartWindow() { t.chart.setParent(nullptr); }
  QWidget window;
  TestChart t;
};

TEST(SameScale, TheOtherWindowTakesTheReferenceMetresPerPixel) {
  ChartWindow reference(50.0, 20.0), other(100.0, 30.0);
  reference.window.resize(600, 400);
  QApplication::processEvents();
  reference.t.chart.UpdateLayout();
  // Metres per pixel of the reference. With the same scales the other chart's axes must become 100
  // / 50 = 2 times and 30 / 20 = 1.5 times as long as these.
  const double scaleX = 50.0 / reference.t.chart.BottomAxis().PixelLength();
  const double scaleZ = 20.0 / reference.t.chart.LeftAxis().PixelLength();
  MatchChartScale(reference.t.chart, other.t.chart, other.window, true);
  other.t.chart.UpdateLayout();
  EXPECT_NEAR(other.t.chart.BottomAxis().PixelLength(), 100.0 / scaleX, 1.0);
  EXPECT_NEAR(other.t.chart.LeftAxis().PixelLength(), 30.0 / scaleZ, 1.0);
  // Once at the scale, another call changes it by less than a pixel.
  const QSize settled = other.window.size();
  MatchChartScale(reference.t.chart, other.t.chart, other.window, true);
  EXPECT_LE(std::abs(other.window.width() - settled.width()), 1);
}

TEST(SameScale, ALogarithmicOrEmptyReferenceAxisIsNotMatched) {
  ChartWindow reference(50.0, 20.0), other(100.0, 30.0);
  const QSize before = other.window.size();
  reference.t.chart.BottomAxis().Logarithmic = true;
  reference.t.chart.BottomAxis().SetMinMax(1.0, 100.0);
  MatchChartScale(reference.t.chart, other.t.chart, other.window, false);
  EXPECT_EQ(other.window.size(), before);
  // No horizontal range: nothing at all, not even the height.
  reference.t.chart.BottomAxis().Logarithmic = false;
  // A range of 5 to 5 gives 0 metres per pixel, a scale by which no length can be divided.
  reference.t.chart.BottomAxis().SetMinMax(5.0, 5.0);
  MatchChartScale(reference.t.chart, other.t.chart, other.window, true);
  EXPECT_EQ(other.window.size(), before);
}

}  // namespace
}  // namespace qv
