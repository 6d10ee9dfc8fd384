/*
 * Menu actions of the main window are triggered as a user would, and the survey, flags and
 * messages they leave are checked. Three tests read a file through Open, which returns after the
 * window reports the end of loading. The other two make a synthetic survey: DesignOf replaces the
 * design dialog and answers from nextPatterns and nextShifts, so a test must set both before it
 * triggers a command that asks for a design.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <fstream>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/array_helpers.h"
#include "platform/chart/chart_export.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

class ArrayCommandsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previous_ = TMainForm::AskSurveyDesign;
    // The call returns the drawer in use until now, which TearDown needs to put it back.
    plain_ = platform::SetChartTextDrawer(&markup_);
  }
  void TearDown() override {
    TMainForm::AskSurveyDesign = previous_;
    MainFormTest::TearDown();
    // The drawer is set for the whole program, while markup_ ends with this fixture; without this
    // line later charts would draw through a dangling pointer.
    platform::SetChartTextDrawer(plain_);
  }
  void Open(const std::string& path) {
    Create({}, {path});
    form->resize(1100, 800);
    form->show();
    // The spy has to exist before the signal is emitted, or the wait would run its full 60 seconds
    // and fail.
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  static std::string Example(const char* name) {
    return std::string(QV_SOURCE_DIR) + "/examples/" + name;
  }

 private:
  SurveyDesignResult (*previous_)(TMainForm&, SurveyDesign&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

// A pole-dipole line, electrodes every 2 m: each dipole (m, m + 2) read forward with A
// at m - 2n and reverse with A at m + 2 + 2n, n = 1, 2; forward R 2, reverse R 3.
std::string PoleDipoleFile() {
  const std::string path = std::string(QV_BINARY_DIR) + "/pole_dipole_pairs.qvd";
  std::ofstream out(path, std::ios::trunc);
  out << "Example:pole-dipole\nC1 C2 P1 P2 res\n";
  // For m = 4 and n = 1 the rows are "2 * 4 6 2" and "8 * 6 4 3": the same dipole read from either
  // side with its potential electrodes swapped. Six dipoles and two spacings make 12 pairs, 24
  // rows in all.
  for (int m = 4; m <= 14; m += 2)
    for (int n = 1; n <= 2; ++n) {
      out << m - 2 * n << " * " << m << ' ' << m + 2 << " 2\n";
      out << m + 2 + 2 * n << " * " << m + 2 << ' ' << m << " 3\n";
    }
  return path;
}

TEST_F(ArrayCommandsWindow, TheDifferenceOfPoleDipolePairsIsShownAsSignedResistance) {
  Open(PoleDipoleFile());
  // Negative readings keep their electrode order ("correct" off).
  form->prep.CorrectPolarity = false;
  form->ConvertAMNMNBAMNA1->trigger();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(form->raw.NTermSign, -1);
  EXPECT_EQ(form->ForwardInvers->bCurrentFactor, -1);  // handed over by the forward run
  EXPECT_TRUE(form->raw.SignedResistance);
  EXPECT_EQ(form->display.DataType, 1);
  EXPECT_TRUE(form->Resistanse1->isChecked());
  // Each forward and reverse pair becomes one reading, so 24 rows leave 12.
  ASSERT_EQ(DatumCount(form->data.Sources), 12);
  for (const source& s : form->data.Sources) {
    // A pole-dipole row has no B electrode; a combined reading must have one.
    EXPECT_NE(s.bIndex, NoElectrode);
    // Forward 2 minus reverse 3 is -1, which also shows that the sign survives.
    for (const double r : s.resObs) EXPECT_EQ(r, -1);
  }
}

TEST_F(ArrayCommandsWindow, WithoutPoleDipolePairsTheDataStay) {
  Open(Example("wenner_ip_flat.qvd"));
  const int records = DatumCount(form->data.Sources);
  // A copy of the values is needed, since the form's own table is what the command could change.
  const ararofdoubleM table = CopyDoubleMatrix(form->raw.RawDataTable);
  form->ConvertAMNMNBAMNB1->trigger();
  EXPECT_EQ(messages.Count("No data"), 1);
  EXPECT_EQ(DatumCount(form->data.Sources), records);
  ASSERT_EQ(form->raw.RawDataTable.Length(), table.Length());
  for (int i = 0; i < table.Length(); ++i)
    EXPECT_TRUE(SameValues(form->raw.RawDataTable[i], table[i]));
}

// ---- The array change of a synthetic survey

std::vector<std::array<int, 4>> nextPatterns;
int nextShifts = 0;

// The pattern moves one electrode per shift, and the unshifted position counts too, so n shifts
// give n + 1 readings of each pattern.
SurveyDesignResult DesignOf(TMainForm&, SurveyDesign& design) {
  design.cableShift = 1;
  design.numberOfShifts = nextShifts;
  design.patterns = nextPatterns;
  return SurveyDesignResult::FromArrays;
}

TEST_F(ArrayCommandsWindow, ANewArrayOnTheSameCableReplacesTheSequence) {
  Create();
  TMainForm::AskSurveyDesign = &DesignOf;
  nextPatterns = {{0, 3, 1, 2}};  // Wenner a = 1 electrode
  nextShifts = 10;                // electrodes 0 .. 13
  form->Newmodel1Click();
  // Ten shifts and the start position give 11 readings; the last one uses electrodes 10 to 13,
  // hence 14 electrodes.
  ASSERT_EQ(DatumCount(form->data.Sources), 11);
  const int electrodes = form->data.Electrodes.Length();
  ASSERT_EQ(electrodes, 14);
  // Offered only for a synthetic survey without observed data.
  auto* file = qobject_cast<QMenu*>(form->Changearray1->parent());
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  EXPECT_TRUE(form->Changearray1->isEnabled());

  // A dipole-dipole pattern that runs past the last electrode: refused, all as it was.
  nextPatterns = {{0, 1, 2, 3}};
  nextShifts = 11;  // its last reading needs electrode 14
  form->Changearray1->trigger();
  // Electrode 3 shifted by 11 is 14, while the last index is 13; the refusal brings exactly one
  // message.
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(DatumCount(form->data.Sources), 11);
  EXPECT_FALSE(form->prep.ArrayChangeInProgress);

  nextShifts = 10;
  form->Changearray1->trigger();
  // The count is still 1 from the refusal before, so the accepted change brought no message.
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(DatumCount(form->data.Sources), 11);
  EXPECT_EQ(form->data.Electrodes.Length(), electrodes);
  for (const source& s : form->data.Sources)
    for (const grpar& r : s.receivers) EXPECT_EQ(std::abs(r.arrayKind), 3);  // dipole-dipole
  // The change leaves a model to calculate from but no observed readings.
  EXPECT_FALSE(form->flags.HasData);
  EXPECT_TRUE(form->flags.HasModel);
  EXPECT_FALSE(form->prep.ArrayChangeInProgress);
}

TEST_F(ArrayCommandsWindow, CopyingTheCalculatedDataOfASyntheticSurveyMakesThemObserved) {
  Create();
  TMainForm::AskSurveyDesign = &DesignOf;
  nextPatterns = {{0, 3, 1, 2}};
  nextShifts = 6;
  form->Newmodel1Click();
  // The copy must be what sets the flag, so it has to be false beforehand.
  ASSERT_FALSE(form->flags.HasData);
  form->Getsyntheticforbigmisfit1->trigger();
  EXPECT_TRUE(form->flags.HasData);
  int records = 0;
  for (const source& s : form->data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j, ++records) {
      EXPECT_EQ(s.resObs[j], s.dvCalc[j]);
      EXPECT_EQ(s.appObs[j], s.appCalc[j]);
      EXPECT_EQ(s.weight[j], 1.0);
    }
  // Six shifts and the start position make 7 readings, each with one receiver counted here.
  EXPECT_EQ(records, 7);
  EXPECT_EQ(form->ObservedPointCount(), records);
}

// ---- The derived quantities of the model view

TEST_F(ArrayCommandsWindow, SensitivityAndModelQualityAreShownFromTheCalculationObject) {
  Open(Example("dipole_dipole_topography.qvd"));
  form->Contoursection1->trigger();
  form->Sensitivity1->trigger();
  EXPECT_EQ(form->display.ParameterType, 1);
  const TTModelSection2d& model = *form->TModelSection2d1;
  // Grid 0 is filled by the sensitivity command and grid 1 by the quality command below; both have
  // one column per x node of the model.
  const ararofdoubleM& nodes = form->ForwardInvers->sensRecord.nodeGrids[0];
  ASSERT_EQ(nodes.Length(), model.XNodes.Length());
  EXPECT_TRUE(form->PseudoSection2d3->GridMode);
  EXPECT_TRUE(platform::SaveChartImage(*form->PseudoSection2d3,
                                       QString(QV_BINARY_DIR) + "/sensitivity.png"));
  // Near the electrodes the data see the model better than deep down.
  const int middle = nodes.Length() / 2;
  EXPECT_GT(nodes[middle][1], nodes[middle][nodes[middle].Length() - 1]);
  form->Quality1->trigger();
  EXPECT_EQ(form->ForwardInvers->sensRecord.nodeGrids[1].Length(), model.XNodes.Length());
}

}  // namespace
}  // namespace qv
