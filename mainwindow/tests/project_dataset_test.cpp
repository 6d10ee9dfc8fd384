#include <gtest/gtest.h>

#include <cstring>

#include "dataio/data_table_reader.h"
#include "engine/testing/forward_setup.h"
#include "mainwindow/tests/project_old_layout.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::FilledState;
using testing::Project;
using testing::ToReals;

bool SameBits(const arofdoubleM& a, const arofdoubleM& b) {
  return a.Length() == b.Length() &&
         (a.IsEmpty() ||
          std::memcmp(a.data(), b.data(), 8 * static_cast<std::size_t>(a.Length())) == 0);
}

// A line survey as the data preparation leaves it, at positions that do not survive a
// division by 1.5 unchanged, with every array and IP.
MainState SurveyState() {
  fixtures::FlatLineOptions options;
  options.electrodeCount = 14;
  options.spacing = 0.45;
  options.firstX = 0.0;
  options.withIP = true;
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(options);
  MainState st;
  st.data.Sources = survey.data;
  st.data.Electrodes = survey.electrodes;
  st.lists.CurrentElectrodeIndexes = survey.sourceElectrodes;
  st.lists.ElectrodeXPositions = survey.linePositions;
  for (int s = 0; s < survey.data.Length(); ++s)
    for (int r = 0; r < ReceiverCount(survey.data[s]); ++r)
      st.lists.RecordIndex.Append(RecordRef{s, r});
  ComputePseudoDepths(st);  // as after loading, and after every read of a project
  return st;
}

// The forward response of a model with a conductive block, computed on the data set and
// electrodes of the state.
void Forward(MainState& st) {
  ResForwardInvers calc;
  const arofdoubleM gridX = fixtures::ElectrodeGridX(st.data.Electrodes, 2);
  const arofdoubleM gridDepth = fixtures::LayerDepths(0.1, 1.1, 16);
  fixtures::LoadSurvey(calc, st.data.Sources, st.data.Electrodes, st.lists.CurrentElectrodeIndexes,
                       gridX, gridDepth);
  calc.model = fixtures::UniformModel(gridX, gridDepth, 100.0);
  for (int c = 8; c < 14; ++c)
    for (int r = 2; r < 6; ++r) calc.model[c][r] = 10.0;
  ASSERT_TRUE(calc.CalcForward(true));
}

class ProjectDataSet : public testing::ProjectFileTest {};

// A saved and reopened project gives the same data set, to the bit, and so the same
// forward results as the state it was saved from.
TEST_F(ProjectDataSet, ReopenedProjectGivesBitIdenticalForwardResults) {
  MainState original = SurveyState();
  int lossy = 0;
  for (const elecrec& e : original.data.Electrodes) lossy += e.x / 1.5 * 1.5 != e.x;
  ASSERT_GT(lossy, 0);  // the fixture exercises the exact restoring of x
  const std::string path = PathOf("line.qvd");
  original.raw.DataFileName = path;
  ASSERT_TRUE(SaveProjectB(original, path));
  MainState reopened;
  ASSERT_EQ(OpenProjectB(reopened, path), readresult::Project);

  Forward(original);
  Forward(reopened);
  ASSERT_EQ(reopened.data.Sources.Length(), original.data.Sources.Length());
  for (int s = 0; s < original.data.Sources.Length(); ++s) {
    const source& a = original.data.Sources[s];
    const source& b = reopened.data.Sources[s];
    EXPECT_TRUE(SameBits(a.dvCalc, b.dvCalc)) << "record " << s;
    EXPECT_TRUE(SameBits(a.appCalc, b.appCalc)) << "record " << s;
  }
  for (int e = 0; e < original.data.Electrodes.Length(); ++e)
    EXPECT_EQ(original.data.Electrodes[e].x, reopened.data.Electrodes[e].x);
  // Saved again after the forward run, both states give the same file.
  const std::vector<double> a = ToReals(Project(original)), b = ToReals(Project(reopened));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), 8 * a.size()), 0);
}

// Model with calculated data: the calculated values are written in the places of the
// observed ones, with noise when asked; the state itself does not change.
TEST_F(ProjectDataSet, SyntheticSaveWritesCalculatedValues) {
  const MainState st = FilledState("synthetic");
  const std::vector<unsigned char> before = Project(st);
  const std::string path = PathOf("model.qvd");
  ProjectSaveOptions synthetic;
  synthetic.modelWithCalculated = true;
  ASSERT_TRUE(SaveProjectB(st, path, synthetic));
  EXPECT_EQ(Project(st), before);
  MainState plain;
  ASSERT_EQ(OpenProjectB(plain, path), readresult::Project);
  EXPECT_TRUE(plain.flags.HasData);
  const source& s0 = st.data.Sources[0];
  const source& r0 = plain.data.Sources[0];
  // Signed resistances keep their sign; without noise everything is as calculated.
  EXPECT_TRUE(SameBits(r0.resObs, s0.dvCalc));
  EXPECT_TRUE(SameBits(r0.resObsAlt, s0.dvCalcAlt));
  EXPECT_TRUE(SameBits(r0.appObs, s0.appCalc));
  EXPECT_TRUE(SameBits(r0.appObsAlt, s0.appCalcAlt));
  EXPECT_TRUE(SameBits(r0.dvCalc, s0.dvCalc));
  EXPECT_TRUE(SameBits(r0.receivers[1].channels, s0.receivers[1].channelsCalc));

  // With noise of amplitude A and RandomNoise giving 0.5: resistance R + A/2 (its
  // absolute value for unsigned data), no observed apparent resistivity, chargeability
  // eta + (A/2) / R; the no-value mark stays.
  MainState unsignedState = FilledState("synthetic");
  unsignedState.raw.SignedResistance = false;
  unsignedState.flags.HasData = false;
  const double amplitude = 0.2;
  int draws = 0;
  ProjectSaveOptions noisy;
  noisy.modelWithCalculated = true;
  noisy.noiseAmplitude = amplitude;
  noisy.noise = [&draws] {
    ++draws;
    return 0.5;
  };
  ASSERT_TRUE(SaveProjectB(unsignedState, path, noisy));
  MainState read;
  ASSERT_EQ(OpenProjectB(read, path), readresult::Project);
  EXPECT_TRUE(read.flags.HasData);
  const source& calc = unsignedState.data.Sources[0];  // dvCalc {10.11, -10.21, 10.31}
  const source& file = read.data.Sources[0];
  EXPECT_EQ(file.resObs[0], 10.11 + 0.1);
  EXPECT_EQ(file.resObs[1], std::abs(-10.21 + 0.1));
  EXPECT_EQ(file.appObs[0], NoValue);
  EXPECT_EQ(file.appObs.Length(), 3);
  EXPECT_NEAR(file.appObsAlt[0], calc.appCalcAlt[0] + 0.1 / calc.dvCalc[0], 1e-12);
  EXPECT_NEAR(file.appObsAlt[1], calc.appCalcAlt[1] + 0.1 / calc.dvCalc[1], 1e-12);
  EXPECT_TRUE(SameBits(file.appCalc, calc.appCalc));
  EXPECT_TRUE(SameBits(file.dvCalc, calc.dvCalc));
  // The other parameter's resistance is its calculated twin unchanged, no-value mark
  // included; the noise is drawn for the values only.
  EXPECT_EQ(read.data.Sources[1].resObsAlt[2], NoValue);
  EXPECT_EQ(read.data.Sources[1].resObsAlt[0], 20.41);
  EXPECT_EQ(draws, 2 * (3 + 3));
}

// An IP weight of 0 in the file is the record's weight of that receiver.
TEST_F(ProjectDataSet, ZeroIPWeightTakesTheRecordsWeight) {
  MainState st = FilledState("w");
  st.data.Sources[1].receivers[2].ipWeight = 0.0;
  MainState read;
  ASSERT_EQ(OpenProjectB(read, Write("w.qvd", Project(st))), readresult::Project);
  EXPECT_EQ(read.data.Sources[1].receivers[2].ipWeight, 0.25);
  EXPECT_EQ(read.data.Sources[1].receivers[1].ipWeight, 2217.5);
}

// A project without boreholes, lines and data writes four counts 0.0 and the record
// count 0.0, and the state comes back empty.
TEST_F(ProjectDataSet, EmptyDataSetBlock) {
  MainState st = FilledState("e");
  st.kept.Boreholes = {};
  st.boundaries.Lines = {};
  st.data = SurveyData{};
  st.raw.ChannelList = {};
  st.lists.RecordIndex = {};
  st.lists.CurrentElectrodeIndexes = {};
  const std::vector<double> reals = ToReals(Project(st));
  const testing::BlockStarts blocks = testing::BlocksOf(st);
  EXPECT_EQ(std::vector<double>(reals.begin() + blocks.dataSet, reals.begin() + blocks.methods),
            std::vector<double>(5, 0.0));
  MainState read = FilledState("full before");
  ASSERT_EQ(OpenProjectB(read, Write("e.qvd", Project(st))), readresult::Project);
  EXPECT_TRUE(read.data.Sources.IsEmpty());
  EXPECT_TRUE(read.data.Electrodes.IsEmpty());
  EXPECT_TRUE(read.kept.Boreholes.IsEmpty());
  EXPECT_TRUE(read.raw.ChannelList.IsEmpty());
}

}  // namespace
}  // namespace qv
