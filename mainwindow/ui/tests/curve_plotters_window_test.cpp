/*
 * Checks that the style picked in "Graphics setup" reaches the curves and survives a restart. The
 * fixture replaces the run of the setup form by a scripted user who picks constant navy, so
 * triggering a setup item restyles the plotter it belongs to. One test follows the style into a
 * saved project and back, another into the settings file at close and back at the next start; both
 * check that the observed and the calculated plotter don't share a style. The last test is about
 * the resolution of the section preview.
 */
#include "platform/tests/test_paths.h"
#include <QComboBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <filesystem>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/series_style_text.h"
#include "platform/ui/color_combo_box.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"
#include "sections/ui/setup_mg.h"

namespace qv {
namespace {

constexpr platform::ChartColor kNavy = platform::RgbColor(0, 0, 128);

// The data graphs of the main window as the user meets them: "Graphics setup" from the
// menu, the style in the project and in the settings.
class CurvePlottersWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // A folder named after the running test keeps the tests from sharing files, and it is emptied
    // first in case an earlier run broke off.
    dir_ = std::filesystem::path(QV_BINARY_DIR) /
           ("curve_plotters_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The titles are mini-markup, drawn as the program draws them.
    plain_ = platform::SetChartTextDrawer(&markup_);
    previous_ = multigraph::RunSetupForm;
    // The user picks "Constant", then navy, and closes the form.
    multigraph::RunSetupForm = [](TsetMG& form) {
      form.show();
      form.ComboBox1->setCurrentIndex(kConstantColor);
      platform::ColorComboBox& box = *form.abcColorComboBox8;
      // QComboBox emits activated only when a user picks an entry, not when code sets the index,
      // so the signal is emitted by hand to reach the handler.
      emit box.activated(box.findText("Navy"));
      form.CloseButton->click();
    };
  }
  void TearDown() override {
    multigraph::RunSetupForm = previous_;
    testing::MainFormTest::TearDown();
    // markup_ is a member of the fixture, so the charts must let go of it before the fixture is
    // destroyed.
    platform::SetChartTextDrawer(plain_);
    std::filesystem::remove_all(dir_);
  }
  void OpenExampleAsGraphs() {
    ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
              readresult::Data);
    form->resize(1100, 800);
    form->show();
    form->Graphicsplot1Click();
    ASSERT_EQ(form->view.DataPlotType, 1);
    ASSERT_FALSE(form->ObsGraphs.Series.empty());
  }
  // Looks at the plotter's setting and at each curve, since the setting alone would not show that
  // the colour reached the series. The loop says nothing about an empty Series, which is why that
  // is asserted separately before and after.
  void ExpectNavyCurves(const multigraph& graphs) {
    EXPECT_EQ(graphs.ColorMode, kConstantColor);
    EXPECT_EQ(graphs.ConstantColor, kNavy);
    for (const auto& curve : graphs.Series) {
      ASSERT_TRUE(curve);
      EXPECT_EQ(curve->Color, kNavy);
      EXPECT_GT(curve->Count(), 0);  // the points stay
    }
  }

  std::filesystem::path dir_;
  void (*previous_)(TsetMG&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

TEST_F(CurvePlottersWindow, GraphicsSetupStyleIsKeptInTheProject) {
  Create();
  OpenExampleAsGraphs();
  form->Graphicssetup1->trigger();
  ExpectNavyCurves(form->ObsGraphs);
  EXPECT_EQ(form->CalcGraphs.ColorMode, kInterpolateColors);  // the other plotter's own
  const std::string style = form->ObsGraphs.SeriesStyle;

  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Project;
  dialog.fileName = (dir_ / "graphs.qvd").string();
  ASSERT_TRUE(form->SaveWithFilter(dialog));

  // A restart has the default style; the project brings its own back.
  Open();
  // The new window must start without navy; only then does navy after the next open prove that it
  // came from the project file.
  EXPECT_EQ(form->ObsGraphs.ColorMode, kInterpolateColors);
  // The example with the same .qvd ending was read as Data; the saved file must be recognised as a
  // project.
  ASSERT_EQ(form->OpenData(dialog.fileName), readresult::Project);
  form->resize(1100, 800);
  form->show();
  // The project may already have brought the graph view back, so the item is clicked only when it
  // is not on.
  if (form->view.DataPlotType != 1) form->Graphicsplot1Click();
  ExpectNavyCurves(form->ObsGraphs);
  EXPECT_EQ(form->ObsGraphs.SeriesStyle, style);
  EXPECT_EQ(form->CalcGraphs.ColorMode, kInterpolateColors);

  // The data graphs in the changed style, for a look: the curves of equal potential electrodes.
  form->IsoPP1Click();
  ASSERT_FALSE(form->ObsGraphs.Series.empty());
  ExpectNavyCurves(form->ObsGraphs);
  QApplication::processEvents();
  const QString file = QString(QV_BINARY_DIR) + "/mainwindow-data-graphs-style.png";
  ASSERT_TRUE(form->abcBiSplit2->grab().save(file));
}

TEST_F(CurvePlottersWindow, TheStyleIsWrittenAtCloseAndReadAtTheNextStart) {
  Create();
  form->Calculategraphics1->trigger();
  EXPECT_EQ(form->CalcGraphs.ColorMode, kConstantColor);
  form->show();
  ASSERT_TRUE(form->close());
  // Opened after close(), because the style is written while the window closes.
  const platform::SettingsFile settings(settingsFile);
  EXPECT_EQ(settings.ReadString("Quarvelin_mg_t_multigraph", "mgparams"),
            form->CalcGraphs.ParamsToText());
  EXPECT_TRUE(settings.HasKey("Quarvelin_mg_o_multigraph", "seroptions"));
  Open();
  // Only CalcGraphs was restyled, so ObsGraphs must still come up with interpolated colours.
  EXPECT_EQ(form->CalcGraphs.ColorMode, kConstantColor);
  EXPECT_EQ(form->CalcGraphs.ConstantColor, kNavy);
  EXPECT_EQ(form->ObsGraphs.ColorMode, kInterpolateColors);
}

TEST_F(CurvePlottersWindow, ThePreviewSavesAtThePictureResolution) {
  ClearWindowFactories();
  RegisterWindowFactory("Tprntset", [] { return new Tprntset; });
  CreateProgramWindows();
  Create();
  auto* settings = dynamic_cast<Tprntset*>(ProgramWindow("Tprntset"));
  ASSERT_NE(settings, nullptr);
  // The field takes a fraction, but the resolution is kept as a whole number: 150.4 becomes 150.
  settings->Edit3->setText("150.4");
  // The preview is closed as soon as it shows.
  QTimer::singleShot(0, [] {
    if (QWidget* preview = QApplication::activeModalWidget()) preview->close();
  });
  form->ShowSectionPreview(*form->PseudoSection2d1);
  EXPECT_EQ(PreviewSettings().PreviewSaveDpi, 150);
  // PreviewSettings() outlives this window, so the changed value must not stay for later tests.
  PreviewSettings().PreviewSaveDpi = 300;
  // This test registered the windows itself and the fixture's TearDown does not remove them; the
  // main window goes first, then the program windows, then their factories.
  form.reset();
  DestroyProgramWindows();
  ClearWindowFactories();
}

}  // namespace
}  // namespace qv
