/*
 * Tests the plotter that keeps a set of line series on a chart, and the setup form that edits it.
 * A count or style is first set in the plotter's fields and takes effect when SetCurveCount
 * creates, frees, restyles and empties the series. The form works on the plotter it was given and
 * applies changes at once. Styles travel as text, both between series and into the settings file.
 * Each test has its own folder and settings file, and the replaceable form runner is put back
 * afterwards.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/series_style_text.h"
#include "platform/settings_file.h"
#include "platform/ui/color_combo_box.h"
#include "sections/ui/multigraph.h"
#include "sections/ui/setup_mg.h"

namespace qv {
namespace {

using platform::LineSeries;

// A plotter on a shown chart with its defaults; the settings file is the test's own.
class MultigraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so tests running side by side do not overwrite
    // each other's settings. Leftovers of an aborted run are removed first.
    dir_ = std::filesystem::path(QV_BINARY_DIR) /
           ("multigraph_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Settings calls go through one program-wide file name; it is redirected here and reset in
    // TearDown so that no test touches the user's file.
    platform::SetProgramSettingsFileName((dir_ / "Quarvelin.in").string());
    chart.resize(500, 300);
    graph.Chart = &chart;
    graph.SetDefaults();
  }
  void TearDown() override {
    // The runner is static and would stay replaced for the following tests.
    multigraph::RunSetupForm = savedRunner_;
    platform::SetProgramSettingsFileName({});
    std::filesystem::remove_all(dir_);
  }
  void Curves(int n) {
    // The field only states the wanted number; the call below brings the series in line with it.
    graph.CurveCount = n;
    graph.SetCurveCount();
  }
  // Fills curve i with a rising line, offset by i.
  void FillCurves() {
    // Must run after Curves, because SetCurveCount empties the series.
    for (size_t i = 0; i < graph.Series.size(); ++i)
      for (int k = 0; k < 8; ++k) {
        LineSeries& curve = *graph.Series[i];
        // Neighbouring curves lie 6 apart: point 3 of curve 1 is at 10 + 9 + 6 = 25.
        const double y = 10.0 + 3.0 * k + 6.0 * double(i);
        // Only the last point carries a label, the curve's number counted from 1.
        const int point = curve.AddXY(k * 5.0, y, k == 7 ? QString::number(i + 1) : QString());
        curve.SetValue(0, point, y + 1.5);  // the error bounds
        curve.SetValue(1, point, y - 1.5);
      }
  }

  std::filesystem::path dir_;
  platform::Chart chart;
  // Declared after the chart and therefore destroyed before it, so the chart is still there while
  // the plotter goes.
  multigraph graph;
  // Taken when the fixture is built, before a test body can replace the runner.
  void (*savedRunner_)(TsetMG&) = multigraph::RunSetupForm;
};

TEST_F(MultigraphTest, FewerCurvesFreeTheLastAndNewOnesTakeTheCurrentStyle) {
  Curves(8);
  ASSERT_EQ(chart.SeriesCount(), 8);
  // A QPointer turns null when its object is deleted, which lets the test tell a freed series from
  // one merely taken off the chart.
  std::vector<QPointer<LineSeries>> before(graph.Series.begin(), graph.Series.end());
  Curves(5);
  EXPECT_EQ(chart.SeriesCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(before[i], graph.Series[i]) << i;  // kept
  for (int i = 5; i < 8; ++i) EXPECT_TRUE(before[i].isNull()) << i;        // freed

  // Another style meanwhile: the new curves are made in it, the old ones take it too.
  LineSeries styled;
  // A style is changed by decoding it into a scratch series, altering that and encoding it again,
  // as the other tests do too.
  ASSERT_TRUE(platform::SeriesStyleFromText(styled, graph.SeriesStyle));
  styled.Pointer.style = platform::PointerStyle::Star;
  styled.LinePen.width = 3;
  graph.SeriesStyle = platform::SeriesStyleToText(styled);
  Curves(8);
  ASSERT_EQ(chart.SeriesCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const LineSeries& curve = *graph.Series[i];
    EXPECT_EQ(curve.Pointer.style, platform::PointerStyle::Star) << i;
    EXPECT_EQ(curve.LinePen.width, 3) << i;
    EXPECT_EQ(curve.Title, QString::number(i + 1));
    EXPECT_EQ(curve.ParentChart(), &chart);
    EXPECT_EQ(curve.Owner, &graph);
    EXPECT_TRUE(curve.ErrorGates);
    // The two error lists share a name and are told apart only by index, 0 for the upper bound and
    // 1 for the lower one as FillCurves uses them; the record list comes third.
    ASSERT_EQ(curve.ValueListCount(), 3);
    EXPECT_EQ(curve.ValueListName(0), kStdErrorList);
    EXPECT_EQ(curve.ValueListName(1), kStdErrorList);
    EXPECT_EQ(curve.ValueListName(2), kRecordList);
    EXPECT_EQ(curve.Color, graph.CurveColors[i]);
  }
  // With red in the low byte, the palette runs from red on the first curve to blue on the last.
  EXPECT_EQ(graph.Series[0]->Color, 0x0000FF);  // red
  EXPECT_EQ(graph.Series[7]->Color, 0xFF0000);  // blue
}

TEST_F(MultigraphTest, AppliedColoursOverrideTheRuleInEveryMode) {
  // The same plotter goes through all modes. From the second pass on the count stays at 6, so this
  // also shows that SetCurveCount recolours series that already exist.
  for (int mode : {kInterpolateColors, kConstantColor, kRandomColors}) {
    graph.ColorMode = mode;
    graph.ConstantColor = 0x123456;
    graph.ApplyPointerFill = true;
    graph.PointerFill = 0xFFFFFF;
    graph.ApplyLineColor = true;
    graph.LineColor = 0x00AA00;
    // The border is the one colour left to the rule, which makes the mode's own colours visible in
    // the pen next to the overridden fill and line.
    graph.ApplyPointerBorder = false;
    Curves(6);
    for (int i = 0; i < 6; ++i) {
      const LineSeries& curve = *graph.Series[i];
      EXPECT_EQ(curve.Pointer.brush.color, 0xFFFFFF) << mode << " " << i;
      EXPECT_EQ(curve.Color, 0x00AA00) << mode << " " << i;
      EXPECT_EQ(curve.Pointer.pen.color, graph.CurveColors[i]) << mode << " " << i;
    }
    if (mode == kConstantColor) {
      EXPECT_EQ(graph.Series[3]->Pointer.pen.color, 0x123456);
    }
  }
}

TEST_F(MultigraphTest, SettingsGoUnderTheNameAndABadStyleKeepsTheCurrentOne) {
  graph.ColorMode = kRandomColors;
  graph.StepCount = 7;
  LineSeries styled;
  ASSERT_TRUE(platform::SeriesStyleFromText(styled, graph.SeriesStyle));
  styled.Pointer.style = platform::PointerStyle::Diamond;
  graph.SeriesStyle = platform::SeriesStyleToText(styled);
  graph.SaveSettings("Quarvelin_mg_o");
  const std::string file = platform::ProgramSettingsFileName();
  // The section name is the given name with "_multigraph" added, and the parameters and the style
  // have a key each.
  EXPECT_EQ(platform::ReadSettingsValue(file, "Quarvelin_mg_o_multigraph", "mgparams"),
            graph.ParamsToText());
  EXPECT_EQ(platform::ReadSettingsValue(file, "Quarvelin_mg_o_multigraph", "seroptions"),
            graph.SeriesStyle);

  // A second plotter with fresh defaults, so equal values can only have come from the file.
  multigraph other;
  other.SetDefaults();
  other.LoadSettings("Quarvelin_mg_o");
  EXPECT_EQ(other.ColorMode, kRandomColors);
  EXPECT_EQ(other.StepCount, 7);
  EXPECT_EQ(other.SeriesStyle, graph.SeriesStyle);

  // A damaged style and a short parameter line change nothing; a missing section
  // neither.
  platform::WriteSettingsValue(file, "Quarvelin_mg_o_multigraph", "seroptions", "1~2~broken");
  // Three numbers instead of the full fourteen: the line must be refused as a whole, not applied
  // as far as it goes.
  platform::WriteSettingsValue(file, "Quarvelin_mg_o_multigraph", "mgparams", "1 2 3");
  multigraph damaged;
  damaged.SetDefaults();
  const std::string defaults = damaged.ParamsToText();
  damaged.LoadSettings("Quarvelin_mg_o");
  EXPECT_EQ(damaged.SeriesStyle, damaged.DefaultSeriesStyle);
  EXPECT_EQ(damaged.ParamsToText(), defaults);
  // Nothing was ever saved under this name.
  damaged.LoadSettings("Quarvelin_mg_t");
  EXPECT_EQ(damaged.ParamsToText(), defaults);
}

TEST_F(MultigraphTest, TheDefaultStyleIsSmallWhiteCirclesWithTheCurveNumbers) {
  LineSeries curve;
  ASSERT_TRUE(platform::SeriesStyleFromText(curve, graph.DefaultSeriesStyle));
  EXPECT_EQ(graph.SeriesStyle, graph.DefaultSeriesStyle);
  EXPECT_TRUE(curve.Pointer.visible);
  EXPECT_EQ(curve.Pointer.style, platform::PointerStyle::Circle);
  EXPECT_EQ(curve.Pointer.horizSize, 2);
  EXPECT_EQ(curve.Pointer.vertSize, 2);
  EXPECT_EQ(curve.Pointer.brush.color, platform::kWhite);
  EXPECT_TRUE(curve.Marks.visible);
  EXPECT_TRUE(curve.Marks.transparent);
  EXPECT_EQ(curve.Marks.font.size, 7);
  EXPECT_EQ(curve.Marks.arrowLength, 0);
  EXPECT_FALSE(curve.Marks.frame.visible);
  // This is the exact text that ParamsToText gives for the defaults, so a new parameter or another
  // order changes this line.
  EXPECT_EQ(graph.DefaultParams, "255 65280 32768 16711680 0 0 1 0 0 0 16777215 0 1 4");
}

// The form as the user meets it: shown, each change applied to the curves at once.
struct FormCase {
  // One row for each mode: the index in the mode box, then what the controls should show once it
  // is chosen.
  int mode;
  bool paletteVisible, paletteEnabled, constantVisible, groupEnabled, steppedEnabled;
  const char* firstLabel;
};

TEST_F(MultigraphTest, TheFormEnablesItsControlsByTheColourMode) {
  Curves(4);
  TsetMG form;
  // The form needs its plotter before LoadFromGraph can fill the controls. It must also be shown,
  // as isVisible is false for every control of a hidden window.
  form.SetGraph(&graph);
  form.LoadFromGraph();
  form.show();
  const FormCase cases[] = {{kInterpolateColors, true, true, false, true, true, "  Min color"},
                            {kConstantColor, false, false, true, true, false, "  Color"},
                            {kRandomColors, true, false, false, false, false, "  Min color"}};
  for (const FormCase& c : cases) {
    // Choosing an entry applies it without a further button. The first case is already the current
    // mode, so it checks the state that LoadFromGraph left.
    form.ComboBox1->setCurrentIndex(c.mode);
    EXPECT_EQ(graph.ColorMode, c.mode);
    EXPECT_EQ(form.abcColorComboBox1->isVisible(), c.paletteVisible) << c.mode;
    EXPECT_EQ(form.abcColorComboBox4->isEnabled(), c.paletteEnabled) << c.mode;
    EXPECT_EQ(form.abcColorComboBox8->isVisible(), c.constantVisible) << c.mode;
    EXPECT_EQ(form.GroupBox1->isEnabled(), c.groupEnabled) << c.mode;
    EXPECT_EQ(form.CheckBox4->isEnabled(), c.steppedEnabled) << c.mode;
    EXPECT_EQ(form.Label2->isVisible(), c.mode != kConstantColor) << c.mode;
    EXPECT_EQ(form.Label1->text().toStdString(), c.firstLabel);
  }
  // Constant mode recolours the curves as soon as the colour is chosen.
  form.ComboBox1->setCurrentIndex(kConstantColor);
  form.abcColorComboBox8->setCurrentIndex(form.abcColorComboBox8->findText("Navy"));
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself.
  emit form.abcColorComboBox8->activated(form.abcColorComboBox8->currentIndex());
  EXPECT_EQ(graph.ConstantColor, platform::RgbColor(0, 0, 128));
  for (const auto& curve : graph.Series) EXPECT_EQ(curve->Color, platform::RgbColor(0, 0, 128));
  // Steps only in the interpolating mode, and only while "stepped" is ticked.
  form.ComboBox1->setCurrentIndex(kInterpolateColors);
  EXPECT_FALSE(form.SpinEdit1->isEnabled());
  // The tick box has the opposite sense of the field: ticked means that Interpolated is false.
  form.CheckBox4->setChecked(true);
  EXPECT_TRUE(form.SpinEdit1->isEnabled());
  EXPECT_FALSE(graph.Interpolated);
  // Four curves in two steps make pairs, so curves 0 and 1 share the first colour.
  form.SpinEdit1->setValue(2);
  EXPECT_EQ(graph.StepCount, 2);
  EXPECT_EQ(graph.Series[1]->Color, graph.Series[0]->Color);  // 4 curves in 2 steps
  // "Apply" boxes enable their colour.
  form.CheckBox1->setChecked(true);
  EXPECT_TRUE(form.abcColorComboBox5->isEnabled());
  EXPECT_TRUE(graph.ApplyLineColor);

  form.grab().save(QString(QV_BINARY_DIR) + "/graphics-setup.png");

  // "Default" brings back the defaults' line and style.
  graph.SeriesStyle.clear();
  form.DefaultButton->click();
  EXPECT_EQ(graph.ParamsToText(), graph.DefaultParams);
  EXPECT_EQ(graph.SeriesStyle, graph.DefaultSeriesStyle);
  EXPECT_EQ(form.ComboBox1->currentIndex(), kInterpolateColors);
  EXPECT_FALSE(form.CheckBox1->isChecked());
}

TEST_F(MultigraphTest, OptionsGiveEveryCurveTheStyleOfTheFirst) {
  Curves(3);
  TsetMG form;
  form.SetGraph(&graph);
  form.LoadFromGraph();
  form.show();
  const std::string style = graph.SeriesStyle;
  bool confirm = false;
  // Takes the place of the series editor. It always alters the series it is handed, and confirm,
  // captured by reference, decides whether that counts as accepted.
  form.EditSeries = [&](LineSeries& first) {
    first.Color = platform::RgbColor(128, 0, 0);
    first.Pointer.style = platform::PointerStyle::Triangle;
    first.Pointer.brush.color = platform::kYellow;
    first.Pointer.pen.color = platform::kBlue;
    return confirm;
  };
  // A cancelled editor changes nothing.
  form.OptionsButton->click();
  // The editor changed the first series before returning false, yet the stored style text must be
  // what it was.
  EXPECT_EQ(graph.SeriesStyle, style);
  confirm = true;
  form.OptionsButton->click();
  // After acceptance the editor's line, fill and border colours also become the plotter's own
  // colour settings, and the form's boxes follow.
  EXPECT_EQ(graph.LineColor, platform::RgbColor(128, 0, 0));
  EXPECT_EQ(graph.PointerFill, platform::kYellow);
  EXPECT_EQ(graph.PointerBorder, platform::kBlue);
  EXPECT_EQ(form.abcColorComboBox6->SelectedColor(), platform::kYellow);
  for (const auto& curve : graph.Series)
    EXPECT_EQ(curve->Pointer.style, platform::PointerStyle::Triangle);
  // The fill is applied (the default), so every pointer takes the editor's fill.
  EXPECT_EQ(graph.Series[2]->Pointer.brush.color, platform::kYellow);
}

TEST_F(MultigraphTest, ADoubleClickOnACurveOpensTheSetupOfItsPlotter) {
  Curves(2);
  FillCurves();
  chart.show();
  chart.repaint();
  // RunSetupForm is a plain function pointer, so the lambda cannot capture anything; a static
  // variable is reachable without a capture. It is reset below because it would keep its value if
  // the test ran again in the same process.
  static multigraph* opened = nullptr;
  opened = nullptr;
  multigraph::RunSetupForm = [](TsetMG& form) { opened = form.Graph(); };
  const LineSeries& curve = *graph.Series[1];
  // Point 3 of the second curve, at (15, 25). The first curve passes 6 lower there, so the click
  // belongs to one curve. The pixel is worked out after the chart has been shown and painted.
  const QPoint on = curve.ToPixel(curve.X(3), curve.Y(3)).toPoint();
  QTest::mouseDClick(&chart, Qt::LeftButton, {}, on);
  EXPECT_EQ(opened, &graph);
  // Away from every curve nothing opens.
  opened = nullptr;
  QTest::mouseDClick(&chart, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(opened, nullptr);
}

TEST_F(MultigraphTest, TheFormRestylesTheCurvesWithTheirPoints) {
  Curves(3);
  FillCurves();
  TsetMG form;
  form.SetGraph(&graph);
  form.LoadFromGraph();
  form.show();
  // Closing hides the form and must leave the plotter alone: still three series with their 8
  // points each.
  form.CloseButton->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(graph.Series.size(), 3u);
  EXPECT_EQ(graph.Series[0]->Count(), 8);
  // The owner's rebuild empties them for its new points.
  graph.SetCurveCount();
  EXPECT_EQ(graph.Series[0]->Count(), 0);
}

// The data graphs in a changed style: stepped palette of four steps, yellow pointers,
// triangles; written for a look.
TEST_F(MultigraphTest, PictureOfCurvesInAChangedStyle) {
  LineSeries styled;
  ASSERT_TRUE(platform::SeriesStyleFromText(styled, graph.SeriesStyle));
  styled.Pointer.style = platform::PointerStyle::Triangle;
  styled.Pointer.horizSize = styled.Pointer.vertSize = 4;
  styled.LinePen.width = 2;
  graph.SeriesStyle = platform::SeriesStyleToText(styled);
  graph.Interpolated = false;
  graph.StepCount = 4;
  graph.PointerFill = platform::kYellow;
  // The style and colour settings above must be in place before this call, which applies them, and
  // the points can be added only after it.
  Curves(10);
  FillCurves();
  chart.Title.text = "Stepped palette, 10 curves in 4 steps";
  chart.Legend.visible = true;
  const QString file = QString(QV_BINARY_DIR) + "/multigraph-style.png";
  // The picture is rendered at the size given here, not at the chart's own 500 × 300.
  ASSERT_TRUE(platform::SaveChartImage(chart, file, QSize(600, 400)));
  // Read back from the file, so the colour search covers what was really saved.
  const QImage picture(file);
  ASSERT_FALSE(picture.isNull());
  // Red (the first step) and blue (the last) curves are both there.
  bool red = false, blue = false;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      // The limit on green keeps the yellow pointers out, since they are as strong in red as the
      // red curves.
      red = red || (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60);
      blue = blue || (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60);
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace qv
