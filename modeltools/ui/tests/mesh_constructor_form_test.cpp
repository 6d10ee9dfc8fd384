#include "platform/tests/test_paths.h"
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "modeltools/ui/mesh_constructor_form.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The window on five surface electrodes at 0 .. 4 and one buried at x = 2, z = 3, with
// three layers of 1 m growing by 1.1, one extra node in every interval.
class MeshConstructorForm : public ::testing::Test {
 protected:
  void SetUp() override {
    state.LayerCount = 3;
    state.FirstLayerHeight = 1.0;
    state.ThicknessFactor = 1.1;
    state.MinCellsBetweenElectrodes = 1;
    state.ElectrodeX = {0, 1, 2, 3, 4};
    form = std::make_unique<TModConstr>(state);
    form->Survey.ElectrodeXPositions = {0, 1, 2, 3, 4};
    form->Survey.ActiveElectrodeXPositions = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) form->Survey.Electrodes.push_back({double(i), 0.0, false, true});
    form->Survey.Electrodes.push_back({2.0, 3.0, false, false});
    form->CheckBox2Click();
    form->ShowSettings();
    form->show();
    previousChooser_ = TModConstr::ChooseMeshFile;
  }
  void TearDown() override { TModConstr::ChooseMeshFile = previousChooser_; }

  // Types into a field as the user does: the old text selected and replaced.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  MeshConstructorState state;
  std::unique_ptr<TModConstr> form;

 private:
  bool (*previousChooser_)(QWidget&, bool, std::string&) = nullptr;
};

TEST_F(MeshConstructorForm, ShowingBuildsTheNodesAndTheFieldsFollowTheUser) {
  EXPECT_EQ(state.XNodes, (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}));
  EXPECT_EQ(form->SpinEdit1->value(), 9);
  EXPECT_EQ(form->Edit1->text(), "0");
  EXPECT_EQ(form->Edit2->text(), "4");
  ASSERT_EQ(state.ZNodes.size(), 4u);
  EXPECT_NEAR(state.ZNodes[3], 3.31, 1e-12);
  EXPECT_EQ(form->Edit4->text(), "3.3");
  // A buried electrode offers "In elec"; off without a borehole survey.
  EXPECT_TRUE(form->CheckBox3->isVisibleTo(form.get()));
  EXPECT_FALSE(form->CheckBox3->isChecked());
  EXPECT_FALSE(state.HorizontalEdited);
  EXPECT_FALSE(state.VerticalEdited);

  form->SpinEdit2->setValue(0);  // "Intermediate nodes"
  EXPECT_EQ(state.XNodes, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(state.HorizontalEdited);

  Type(form->Edit3, "2");  // "Start height"
  EXPECT_EQ(state.FirstLayerHeight, 2.0);
  EXPECT_EQ(form->Edit4->text(), "6.6");
  EXPECT_TRUE(state.VerticalEdited);

  // Minimum 1 and Maximum 6: the typed ends are nodes, the refinement adds 5.
  Type(form->Edit1, "1");
  Type(form->Edit2, "6");
  EXPECT_EQ(state.XNodes, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(state.ElectrodeNodeFlags, (std::vector<bool>{true, true, true, true, false, false}));

  // A factor the field refuses brings the stored one back when the field is left.
  Type(form->Edit5, "0.1");
  form->Edit5->editingFinished();
  EXPECT_EQ(form->Edit5->text(), "1.10");
  EXPECT_EQ(state.ThicknessFactor, 1.1);

  // "In elec": the nodes at the buried depth, divided once and refined to the median.
  form->CheckBox3->click();
  EXPECT_TRUE(state.InElec);
  EXPECT_EQ(state.ZNodes, (std::vector<double>{0, 1.5, 3}));
  EXPECT_FALSE(form->Edit5->isVisibleTo(form.get()));

  QTest::mouseClick(form->abcPicBtn1, Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(state.MeshSettingsText, form->MeshSettingsText());
  EXPECT_EQ(state.ZStep, NoValue);  // cleared at the close
}

TEST_F(MeshConstructorForm, TheStepAndTheAdditionalLimitAreAskedByRightClicks) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  messages.InputNext("2");
  QTest::mouseClick(form->CheckBox1, Qt::RightButton);
  EXPECT_EQ(state.XStep, 2.0);
  EXPECT_EQ(form->Label1->text(), "st=2");
  messages.InputNext("500");  // outside 0.01 .. 200: no step
  QTest::mouseClick(form->CheckBox1, Qt::RightButton);
  EXPECT_EQ(state.XStep, NoValue);
  EXPECT_EQ(form->Label1->text(), "");

  messages.InputNext("21");  // outside 0 .. 20: ignored
  QTest::mouseClick(form->SpinEdit2, Qt::RightButton);
  EXPECT_EQ(state.MaxAdditionalNumber, 5);
  messages.InputNext("x");
  QTest::mouseClick(form->SpinEdit2, Qt::RightButton);
  EXPECT_EQ(state.MaxAdditionalNumber, 5);
  EXPECT_EQ(messages.Messages().size(), 1u);
  messages.InputNext("2");
  QTest::mouseClick(form->SpinEdit2, Qt::RightButton);
  EXPECT_EQ(state.MaxAdditionalNumber, 2);
}

TEST_F(MeshConstructorForm, ASavedSettingsFileImposesItsDepthsWhenOpened) {
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "mesh_files";
  std::filesystem::create_directories(dir);
  const std::string saved = (dir / "saved").string();
  TModConstr::ChooseMeshFile = [](QWidget&, bool save, std::string& name) {
    name = (std::filesystem::path(QV_BINARY_DIR) / "mesh_files" / (save ? "saved" : "depths.txt"))
               .string();
    return true;
  };
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  std::ifstream in(saved + ".txt");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "X 0 0.50000 1 1.50000 2 2.50000 3 3.50000 4");

  std::ofstream(dir / "depths.txt") << "X 0 1 2\nZ 0 2 5 9\n1.2 0.5 8 0 123456789 123456789\n";
  QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(form->CheckBox4->isChecked());
  EXPECT_EQ(state.ThicknessFactor, 1.2);
  EXPECT_EQ(state.LayerCount, 8);
  EXPECT_EQ(state.MinCellsBetweenElectrodes, 0);
  ASSERT_TRUE(form->BuildVerticalNodes());
  EXPECT_EQ(state.ZNodes, (std::vector<double>{0, 2, 5, 9}));

  // A file that cannot be read any more stops the construction with a message.
  std::filesystem::remove(dir / "depths.txt");
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  EXPECT_FALSE(form->BuildVerticalNodes());
  EXPECT_EQ(state.ZNodes, (std::vector<double>{0, 2, 5, 9}));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MeshConstructorForm, ThePreviewDrawsTheCellsWithTheElectrodesOnTop) {
  form->resize(700, 500);
  form->PageControl1->setCurrentIndex(1);
  const QImage image = platform::RenderChartImage(*form->Chart1, {640, 400});
  image.save(QString(QV_BINARY_DIR) + "/mesh_preview.png");
  int black = 0, red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++black;
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
    }
  EXPECT_GT(black, 2000);  // 8 columns by 3 rows of outlined cells and the axes
  EXPECT_GT(red, 50);      // six electrode marks
  ASSERT_EQ(form->Series2->Count(), 6);
  EXPECT_EQ(form->Series2->Y(5), -3.0);
  EXPECT_EQ(form->Series1->Y(0), -state.ZNodes.back());
}

}  // namespace
}  // namespace qv
