/*
 * Takes a small flat-line survey with IP and checks what happens to it between loading and the
 * first inversion step. One test walks an intact survey through the index check, the transforms,
 * the parameter vector and the data weights, in that order. Others damage one record field and
 * expect the check to refuse the run with a single message. The last one skips the check and shows
 * that the set-up steps cope with lists of unequal length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/testing/forward_setup.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;

// A flat-line survey loaded as the window loads a project before a run.
struct LoadedSurvey : InversionCalc {
  explicit LoadedSurvey(CalcSettings settings = {}) {
    fixtures::FlatLineOptions o;
    o.electrodeCount = 10;
    o.maxLevel = 2;
    // With IP on, the twin arrays hold one value per receiver, so the twin case below starts from
    // matching lengths.
    o.withIP = true;
    survey = fixtures::BuildFlatLineSurvey(o);
    fixtures::LoadFlatLine(calc, survey, o.spacing, 100.0, settings);
  }
  fixtures::FlatLineSurvey survey;
};

TEST(RunInputChecks, ASurveyAsLoadedPassesAndSetsUp) {
  CalcSettings s;
  // Bounded transforms, with limits of 1 and 1e4 around the loaded 100, so that value lies inside
  // the range Forward has to map.
  s.Limbasedinv1 = true;
  s.minres0 = 1.0;
  s.maxres0 = 1e4;
  LoadedSurvey f(s);
  ResForwardInvers& calc = f.calc;
  ASSERT_TRUE(calc.CheckRunIndexes());
  ASSERT_TRUE(calc.ConfigureTransforms());
  ASSERT_TRUE(calc.AssignCellsFromPolygons());
  // No cells are grouped or fixed here, so the parameter count must equal columns times rows.
  const int cells = calc.model.Length() * calc.model[0].Length();
  EXPECT_EQ(calc.parameterCount, cells);
  calc.minValue = s.minres0;
  calc.maxValue = s.maxres0;
  calc.AverageGroups();
  calc.BuildParameterVector();
  const double y = calc.transforms.ResistivityTransform.Forward(100.0);
  for (double m : calc.modelVector) ASSERT_DOUBLE_EQ(m, y);
  EXPECT_NEAR(calc.ModelToRes(y), 100.0, 1e-9);
  // Observed values of the half-space stand in for the calculated ones here.
  for (source& rec : calc.data) rec.dvCalc = rec.resObs.Clone();
  calc.IterationNumber = 1;
  calc.SetDataNormKinds();
  calc.dataRowCount = f.survey.datumCount;
  ASSERT_TRUE(calc.BuildDataWeights());
  EXPECT_EQ(calc.normKinds.Length(), f.survey.datumCount);
  for (int k : calc.normKinds) EXPECT_EQ(k, 0);
  for (double w : calc.baseWeights) EXPECT_EQ(w, 1.0);
  EXPECT_TRUE(f.messages.Log().empty());
}

TEST(RunInputChecks, BadIndexesFromAFileStopTheRun) {
  struct Case {
    const char* what;
    void (*corrupt)(ResForwardInvers&);
    const char* says;  // part of the message
  };
  // The indexes sit at the edges of the valid range: Length() is the first one past the list, and
  // N gets -7 because -1 marks a missing electrode, which is refused for A.
  const std::vector<Case> cases = {
      {"M past the electrode list",
       [](ResForwardInvers& c) { c.data[2].mIndex[0] = c.electrodes.Length() + 3; },
       "electrode index"},
      {"A missing", [](ResForwardInvers& c) { c.data[0].aIndex = -1; }, "electrode index -1"},
      {"N below -1", [](ResForwardInvers& c) { c.data[1].nIndex[0] = -7; }, "electrode index -7"},
      {"B past the list", [](ResForwardInvers& c) { c.data[3].bIndex = c.electrodes.Length(); },
       "electrode index"},
      {"a receiver list too short",
       [](ResForwardInvers& c) { c.data[1].weight.SetLength(c.data[1].weight.Length() - 1); },
       "receiver lists"},
      {"a twin of another length",
       [](ResForwardInvers& c) { c.data[0].appObsAlt.SetLength(c.data[0].appObsAlt.Length() + 1); },
       "receiver lists"},
      {"strike offset past the weight sets",
       [](ResForwardInvers& c) {
         // Two offsets leave 0 and 1 as valid indexes, so 2 is the first one refused.
         CalcSettings s = c.Settings();
         s.OffLineElectrodes = true;
         s.StrikeOffsets = arofdoubleM{0.0, 1.5};
         c.ApplySettings(s);
         c.data[2].receivers[0].offsetAM = 2;
       },
       "strike offset 2"},
      {"negative strike offset",
       [](ResForwardInvers& c) {
         CalcSettings s = c.Settings();
         s.OffLineElectrodes = true;
         c.ApplySettings(s);
         c.data[0].receivers[0].offsetBM = -1;
       },
       "strike offset -1"},
  };
  for (const Case& tc : cases) {
    // A fresh survey for each case keeps the damage from adding up, so exactly one message is due.
    LoadedSurvey f;
    tc.corrupt(f.calc);
    EXPECT_FALSE(f.calc.CheckRunIndexes()) << tc.what;
    const std::vector<std::string> shown = f.messages.Messages();
    ASSERT_EQ(shown.size(), 1u) << tc.what;
    EXPECT_NE(shown[0].find(tc.says), std::string::npos) << tc.what << ": " << shown[0];
  }
}

TEST(RunInputChecks, OffsetsAreReadOnlyOffTheLine) {
  // Default settings leave OffLineElectrodes off, unlike the two offset cases above.
  LoadedSurvey f;
  f.calc.data[2].receivers[0].offsetAM = 40;  // an in-line run never reads it
  EXPECT_TRUE(f.calc.CheckRunIndexes());
}

TEST(RunInputChecks, SetUpStepsStayInsideShortRecords) {
  // Steps that run without the check (or before it) read only what the records hold.
  LoadedSurvey f;
  // The lists of this record now disagree: one observed value, no calculated one, one receiver.
  source& rec = f.calc.data[1];
  rec.resObs.SetLength(1);
  rec.dvCalc.SetLength(0);
  rec.weight.SetLength(1);
  rec.receivers.SetLength(1);
  rec.appObsAlt.SetLength(0);
  f.calc.staticShiftMode = 1;
  f.calc.BuildStaticShiftGroups();
  f.calc.IterationNumber = 1;
  f.calc.SetDataNormKinds();
  f.calc.dataRowCount = DatumCount(f.calc.data);
  EXPECT_TRUE(f.calc.BuildDataWeights());
  EXPECT_EQ(f.calc.normKinds.Length(), f.calc.dataRowCount);
}

}  // namespace
}  // namespace qv
