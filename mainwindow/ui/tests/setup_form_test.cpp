#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>
#include <vector>
#include "platform/tests/test_paths.h"

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

struct ScopedChartTextDrawer {
  explicit ScopedChartTextDrawer(const platform::ChartTextDrawer* drawer)
      : previous(platform::SetChartTextDrawer(drawer)) {}
  ~ScopedChartTextDrawer() { platform::SetChartTextDrawer(previous); }
  const platform::ChartTextDrawer* previous;
};

class SetupFormTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    setup = std::make_unique<TSetupForm>(form.get());
  }
  void TearDown() override {
    setup.reset();
    MainFormTest::TearDown();
  }
  // A model of `layers` rows of 8 cells, with observed data.
  void ModelWithLayers(int layers) {
    arofdoubleM x(9), z(layers + 1);
    for (int i = 0; i < x.Length(); ++i) x[i] = i;
    for (int j = 0; j < z.Length(); ++j) z[j] = j;
    form->TModelSection2d1->SetMesh(x, z, arofcomplexM(), 100.0);
    form->flags.HasData = true;
  }
  std::vector<int> Indexes() const {
    std::vector<int> out;
    for (const IntPoint& p : form->inversion.LayerGroups) out.push_back(p.y);
    return out;
  }
  std::vector<double> ListValues(QComboBox* box) const {
    std::vector<double> out;
    for (int i = 0; i < box->count(); ++i)
      out.push_back(StrToValue(box->itemText(i).toStdString()));
    return out;
  }
  // The bundled line with topography, opened as the command line opens it.
  void OpenTopographyExample() {
    setup.reset();
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  std::unique_ptr<TSetupForm> setup;
};

TEST_F(SetupFormTest, PolarizabilityLimitsAreShownAndReadInTheIPUnit) {
  form->view.ParamMode = 1;
  form->display.IPUnitFactor = 10.0;
  form->startModel.maxres1 = 20.0;
  setup->LoadSettings();
  EXPECT_EQ(ListValues(setup->ComboBox6), (std::vector<double>{990, 500, 100, 50, 10}));
  EXPECT_EQ(ListValues(setup->ComboBox5), (std::vector<double>{0, 0.1, 1, 10, 50}));
  EXPECT_EQ(StrToValue(setup->ComboBox6->currentText().toStdString()), 200.0);
  setup->ComboBox6->setEditText("150");
  setup->StoreSettings();
  EXPECT_EQ(form->startModel.maxres1, 15.0);
  setup->ComboBox6->setEditText("1000");  // above 99 x 10
  setup->StoreSettings();
  EXPECT_EQ(form->startModel.maxres1, 15.0);
}

TEST_F(SetupFormTest, ResistivityLimitsReadACommaAndKeepWhatIsNoNumber) {
  setup->LoadSettings();
  setup->ComboBox5->setEditText("0,5");
  setup->StoreSettings();
  EXPECT_EQ(form->startModel.minres0, 0.5);
  setup->ComboBox5->setEditText("low");
  setup->ComboBox6->setEditText("20000000");  // above 10 000 000
  setup->StoreSettings();
  EXPECT_EQ(form->startModel.minres0, 0.5);
  EXPECT_EQ(form->startModel.maxres0, 10000.0);
  // Apply shows what was stored.
  setup->abcPicBtn1Click();
  EXPECT_EQ(StrToValue(setup->ComboBox5->currentText().toStdString()), 0.5);
}

TEST_F(SetupFormTest, FocusedRaisesASmallSmoothingFactorAndCancelKeepsTheNewMethod) {
  form->inversion.StartModelAsApriori = 1;
  setup->LoadSettings();
  setup->show();
  setup->ComboBox3->setEditText("0.005");
  setup->ComboBox10->setCurrentIndex(4);  // "Focused"
  EXPECT_EQ(setup->ComboBox3->currentText(), "0.01");
  EXPECT_EQ(form->inversion.StartModelAsApriori, 0);
  EXPECT_EQ(form->inversion.InversionStyle, 4);  // at once, before "Apply"
  EXPECT_TRUE(setup->GroupBox4->isEnabled());
  EXPECT_EQ(setup->ComboBox10->toolTip(), "(J^J+@C^RC)dm = J^(d-f(m))-@C^RC(m-m0)");
  setup->ComboBox10->setCurrentIndex(2);  // "Marquardt"
  setup->abcPicBtn2->click();             // "Cancel"
  EXPECT_EQ(form->inversion.InversionStyle, 2);
  EXPECT_FALSE(setup->isVisible());
}

TEST_F(SetupFormTest, TheRatioPictureIsAnEllipseOfTheRatio) {
  setup->LoadSettings();
  setup->show();
  const std::tuple<const char*, int, int> cases[] = {{"2", 10, 20}, {"0.5", 20, 10}, {"1", 20, 20}};
  for (auto [ratio, width, height] : cases) {
    setup->ComboBox4->setEditText(ratio);
    EXPECT_EQ(setup->ShapeRect().size(), QSize(width, height)) << ratio;
    EXPECT_EQ(setup->Shape1->size(), QSize(width, height)) << ratio;
  }
}

TEST_F(SetupFormTest, GroupingTableEditsTheNewLayerIndexes) {
  ModelWithLayers(6);
  setup->LoadSettings();
  setup->CheckBox15->click();  // "Cells grouping"
  ASSERT_TRUE(form->inversion.GroupCells);
  ASSERT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  QTableWidget& grid = *setup->AdvStringGrid1;
  ASSERT_EQ(grid.rowCount(), 7);
  EXPECT_TRUE(setup->AdvStringGrid1CellValidate(2, 4, "3"));
  EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(grid.item(4, 2)->text(), "3");
  EXPECT_FALSE(setup->AdvStringGrid1CellValidate(2, 4, "6"));  // above the next layer
  EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(grid.item(4, 2)->text(), "3");
  // Typed into the table itself: the same path.
  grid.item(5, 1)->setText("4");
  EXPECT_EQ(form->inversion.LayerGroups[4].x, 4);
  EXPECT_FALSE(setup->AdvStringGrid1CellValidate(1, 2, "two"));
  EXPECT_EQ(messages.Messages().back(), "'two' is not a valid integer value");
  EXPECT_EQ(form->StatusText(7).toStdString(), "0 points,  34 blocks");
}

TEST_F(SetupFormTest, RefusedTypingShowsTheStoredIndexAgain) {
  ModelWithLayers(6);
  setup->LoadSettings();
  setup->CheckBox15->click();
  EXPECT_FALSE(setup->AdvStringGrid1CellValidate(2, 4, "6"));  // index 5 above entry 4's 4
  EXPECT_EQ(setup->AdvStringGrid1->item(4, 2)->text(), "4");
}

TEST_F(SetupFormTest, SetHeightsAsksUntilAnAnswerFits) {
  ModelWithLayers(5);
  setup->LoadSettings();
  setup->CheckBox15->click();
  messages.InputNext("0");  // refused: asked again
  messages.InputNext("2");
  setup->AdvStringGrid1RightClick(2, 1);
  EXPECT_EQ(Indexes(), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(messages.Log().size(), 2u);
}

TEST_F(SetupFormTest, DefaultGroupsOnlyWithObservedData) {
  ModelWithLayers(4);
  form->flags.HasData = false;
  form->inversion.LayerGroups = Points{{3, 0}, {3, 0}};
  form->inversion.InversionStyle = 3;
  setup->LoadSettings();
  setup->abcPicBtn3->click();
  EXPECT_EQ(form->inversion.InversionStyle, 1);
  EXPECT_EQ(setup->ComboBox10->currentIndex(), 1);
  EXPECT_EQ(form->inversion.LayerGroups.Length(), 2);
  form->flags.HasData = true;
  setup->abcPicBtn3->click();
  EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(form->inversion.LayerGroups[0].x, 1);
  EXPECT_EQ(form->inversion.LayerGroups[3].x, 2);
  EXPECT_TRUE(setup->CheckBox15->isChecked());
}

TEST_F(SetupFormTest, WithoutDataTheGroupingCannotBeTicked) {
  setup->LoadSettings();
  setup->CheckBox15->click();
  EXPECT_FALSE(setup->CheckBox15->isChecked());
  EXPECT_FALSE(form->inversion.GroupCells);
  EXPECT_FALSE(setup->AdvStringGrid1->isEnabled());
}

// The topography example with the setup open: the grouped blocks are outlined over the
// model section (program_setup.png in the build folder), and the outline goes when the
// setup closes.
TEST_F(SetupFormTest, GroupedBlocksAreOutlinedOverTheModelWhileTheSetupIsOpen) {
  // Axis titles in the program's mini-markup, as the program draws them.
  const MarkupTextDrawer markup;
  const ScopedChartTextDrawer drawer(&markup);
  OpenTopographyExample();
  if (HasFatalFailure()) return;
  TMainForm& form = *this->form;
  TTModelSection2d& section = *form.TModelSection2d1;
  ASSERT_GT(section.LastRow, 4);

  // As "Program setup" shows it: without the mesh lines.
  section.MeshVisible = false;
  section.BordersVisible = false;
  section.RepaintImage();
  TSetupForm setup(&form);
  setup.LoadSettings();
  setup.show();
  setup.abcPicBtn3->click();  // "Default": grouping on, blocks two cells wide
  ASSERT_TRUE(setup.AdvStringGrid1CellValidate(2, 4, "3"));  // rows 3 and 4 merged
  ASSERT_TRUE(setup.AdvStringGrid1CellValidate(1, 4, "4"));  // four cells wide
  const QSize size(900, 500);
  const QString file = QString(QV_BINARY_DIR) + "/program_setup.png";
  ASSERT_TRUE(platform::SaveChartImage(section, file, size));
  const QImage withGrid = platform::RenderChartImage(section, size);
  setup.close();
  const QImage without = platform::RenderChartImage(section, size);
  // The outlines are black lines that the model alone does not have.
  auto darkPixels = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 40;
    return n;
  };
  EXPECT_GT(darkPixels(withGrid), darkPixels(without) + 2000);
}

// The topography example, as it opens (cut by angle, "Group cutted off cells"): the
// summary counts the blocks as the calculation object numbers them, the count an
// inversion of the example runs with, fewer than the cells, as the cut-off cells join
// the parameter at their row's edge. With "No cutting" every cell is a block.
TEST_F(SetupFormTest, TheSummaryCountsTheBlocksTheInversionNumbers) {
  OpenTopographyExample();
  if (HasFatalFailure()) return;
  TMainForm& form = *this->form;
  const TTModelSection2d& section = *form.TModelSection2d1;
  const int cells = (section.LastColumn + 1) * (section.LastRow + 1);
  ASSERT_FALSE(form.inversion.GroupCells);
  auto shownBlocks = [&form] {
    const std::string text = form.StatusText(7).toStdString();
    EXPECT_EQ(text.rfind("78 points,  ", 0), 0u) << text;
    const std::size_t end = text.rfind(" blocks");
    EXPECT_NE(end, std::string::npos) << text;
    return std::stoi(text.substr(12, end - 12));
  };
  {
    TSetupForm shown(&form);
    shown.LoadSettings();
    shown.show();
    const int blocks = shownBlocks();
    EXPECT_LT(blocks, cells);
    EXPECT_FALSE(form.inversion.GroupCells);  // the summary leaves the grouping as it was
    shown.close();
    form.inversion.IterNumb = 1;
    form.inversion.UseIterNumb = true;
    form.abcToolbarButton1->click();
    ASSERT_TRUE(messages.Messages().empty()) << ::testing::PrintToString(messages.Messages());
    EXPECT_EQ(blocks, form.ForwardInvers->MainParameterCount);
  }
  form.CuttingMenus1->Nocutting1->trigger();
  TSetupForm shown(&form);
  shown.LoadSettings();
  shown.show();
  EXPECT_EQ(shownBlocks(), cells);
}

}  // namespace
}  // namespace qv
