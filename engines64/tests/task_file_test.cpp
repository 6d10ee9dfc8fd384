/*
 * Checks that a task survives the path from writer to engine: TaskFixture fills the main window's
 * state and calc objects, Encode turns them into bytes, and ReadCalcTask fills an EngineState that
 * is compared with the values put in. Further tests change the fixture before encoding, or patch
 * single doubles in the encoded image, to reach defaults, mapped values and dependent flags. One
 * test drives WriteEngineTask itself to see a refusal, and another looks at EngineState without a
 * file, before and after SetEngineDefaults. Comparisons are exact, because the values pass through
 * the file as doubles without arithmetic that could round them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engines64/calc_file_reader.h"
#include "engines64/tests/task_fixture.h"
#include "platform/messages.h"

namespace qv::engine64 {
namespace {

using testing::TaskFixture;

// The length check comes first because the loop indexes both arrays by the length of the one read.
// A failed ASSERT leaves only this helper; the calling test goes on with its next item, so one run
// can report several wrong items. The label what is mostly the item number in the file.
template <class A>
void ExpectSameArray(const A& read, const A& written, const char* what) {
  ASSERT_EQ(read.Length(), written.Length()) << what;
  for (int i = 0; i < read.Length(); ++i)
    EXPECT_EQ(read[i], written[i]) << what << " [" << i << "]";
}

// Each outer entry is compared with its own length, so a grid written with rows and columns
// exchanged fails on a count even where the values happen to agree.
template <class G>
void ExpectSameGrid(const G& read, const G& written, const char* what) {
  ASSERT_EQ(read.Length(), written.Length()) << what;
  for (int i = 0; i < read.Length(); ++i) ExpectSameArray(read[i], written[i], what);
}

// Serves both kinds of pairs in the task, coordinates (lines, topography) and lower and upper
// bounds of cells; re is the first of the two and im the second.
void ExpectSamePairs(const arofcomplexM& read, const arofcomplexM& written, const char* what) {
  ASSERT_EQ(read.Length(), written.Length()) << what;
  for (int i = 0; i < read.Length(); ++i) {
    EXPECT_EQ(read[i].re, written[i].re) << what;
    EXPECT_EQ(read[i].im, written[i].im) << what;
  }
}

// The defaults are set before the read, so an item that is skipped mostly shows as its default:
// IRLSEpsilon would stay at 0.01 instead of 0.02, and WavenumberCount at 12 instead of 4. The
// string labels such as "24" or "39" name the item concerned.
TEST(TaskFile, EveryItemReachesItsEngineValue) {
  TaskFixture f;
  const std::string bytes = f.Encode();
  EngineState st;
  SetEngineDefaults(st);
  ReadCalcTask(st, bytes);

  const ResForwardInvers& c = f.calc;
  ExpectSameGrid(st.ParamGrid, c.model, "1");
  EXPECT_EQ(st.IRLSEpsilon, 0.02);
  EXPECT_EQ(st.SmoothnessNorm, 1);
  EXPECT_EQ(st.ReferenceKind, 2);
  EXPECT_EQ(st.WindowReference, 1);
  EXPECT_EQ(st.WindowHalfColumns, 6);
  EXPECT_EQ(st.WindowHalfRows, 3);
  // The two levels have different origins: 12.5 is the raw data's WaterLevel and -1.5 the frame's
  // WaterSurfaceDepth.
  EXPECT_EQ(st.WaterLevels[0], 12.5);
  EXPECT_EQ(st.WaterLevels[1], -1.5);
  EXPECT_EQ(st.WeightsByDistance, 1);
  // The one-point boundary line is left out.
  ASSERT_EQ(st.AprioriLines.Length(), 2);
  ExpectSamePairs(st.AprioriLines[0], f.state.boundaries.Lines[0].points, "10");
  ExpectSamePairs(st.AprioriLines[1], f.state.boundaries.Lines[2].points, "10");
  EXPECT_EQ(st.MaxTopo, 0.625);
  EXPECT_EQ(st.TopoDamping, 0.4);
  EXPECT_EQ(st.Preconditioned, 0);
  EXPECT_EQ(st.LimitsScaling, 1);
  // Follows from inversion style 4 in the fixture; style 6 gives 0 in a test further down.
  EXPECT_EQ(st.PadParameters, 1);
  EXPECT_EQ(st.AutoResistivityScale, 1);
  EXPECT_EQ(st.StrikeAngle, 30.0);
  EXPECT_EQ(st.DiagonalFlatness, 1);
  EXPECT_EQ(st.FullOptimization, 1);
  EXPECT_EQ(st.QuasiNewton, 1);
  EXPECT_EQ(st.CompleteJacobian, 0);
  EXPECT_EQ(st.AutoIPScale, 1);
  EXPECT_EQ(st.BackgroundConductivity, 0.0095);
  ExpectSameGrid(st.WavenumberWeights, c.waveWeights, "24");
  ExpectSameArray(st.Wavenumbers, c.waves, "25");
  EXPECT_EQ(st.WaterResistivity, 0.8);
  EXPECT_EQ(st.WaterSublayers, 2);
  EXPECT_EQ(st.InvertWater, 1);
  EXPECT_EQ(st.TopRows, 2);
  EXPECT_EQ(st.KeepSign, 1);
  EXPECT_EQ(st.IRLSUseModel, 1);
  EXPECT_EQ(st.OptimizeSmoothing, 1);
  EXPECT_EQ(st.InversionStyle, 4);
  EXPECT_EQ(st.RobustWeights, 0);
  EXPECT_EQ(st.PadX, 8);
  EXPECT_EQ(st.PadZ, 8);
  EXPECT_EQ(st.GrowX, 1.15);
  EXPECT_EQ(st.GrowZ, 1.15);
  ExpectSameArray(st.ModelX, c.gridX, "39");
  ExpectSameArray(st.ModelZ, c.gridDepth, "40");
  ExpectSameArray(st.ModelTopo, c.gridTopo, "41");
  EXPECT_EQ(st.IPMode, 1);
  ExpectSameGrid(st.CellFlags, c.cellFixed, "43");
  EXPECT_EQ(st.FlatnessRatio, 0.75);
  EXPECT_EQ(st.SingularityRemoval, 1);
  // The last of the three points is the one looked at: a list shifted by one entry would bring {1,
  // 1} here.
  ASSERT_EQ(st.LayerGroups.Length(), 3);
  EXPECT_EQ(st.LayerGroups[2].x, 2);
  EXPECT_EQ(st.LayerGroups[2].y, 2);
  ExpectSameGrid(st.CellParam, c.cellMap.cellParameter, "47");
  EXPECT_EQ(st.MinRMS, 2.75);
  EXPECT_EQ(st.UseMinRMS, 1);
  EXPECT_EQ(st.RMSReduction, 0.5);
  EXPECT_EQ(st.UseRMSReduction, 1);
  EXPECT_EQ(st.BFactor, -1);
  EXPECT_EQ(st.JacobianUpdated, 0);
  EXPECT_EQ(st.IterationLimit, 8);
  EXPECT_EQ(st.UseIterationLimit, 0);
  EXPECT_EQ(st.ParamMin, 0.5);  // the polarizability limits in IP mode
  EXPECT_EQ(st.ParamMax, 40.0);
  EXPECT_EQ(st.Unused58, 0.0);
  EXPECT_EQ(st.StepSearch, 1);
  EXPECT_EQ(st.SmoothingDecrease, 1.7);
  ASSERT_EQ(st.CellBounds.Length(), c.cellBounds.Length());
  for (int i = 0; i < c.cellBounds.Length(); ++i)
    ExpectSamePairs(st.CellBounds[i], c.cellBounds[i], "61");
  EXPECT_EQ(st.WavenumberCount, 4);
  EXPECT_EQ(st.AutomaticSmoothingStart, 0);  // the fixture searches its smoothing factor
  EXPECT_EQ(st.StaticShiftFactor, 2.375);
  EXPECT_EQ(st.DampingFactor, 0.3);
  EXPECT_EQ(st.ResolutionLevel, 3);
  EXPECT_EQ(st.InnerIterations, 5);
  EXPECT_EQ(st.UseTopoTable, 1);
  ExpectSamePairs(st.TopoTable, c.Settings().FullLineTopography, "69");
  EXPECT_EQ(st.SolverMode, 0);
  EXPECT_EQ(st.StoreSourceFields, 0);
  // The fixture supplies no such vector, so it has to arrive empty rather than as a vector of
  // zeros.
  EXPECT_TRUE(st.ReferenceVectorGiven.IsEmpty());

  ASSERT_EQ(st.ElectrodeList.Length(), c.electrodes.Length());
  for (int i = 0; i < c.electrodes.Length(); ++i) {
    const elecrec& e = st.ElectrodeList[i];
    const qv::elecrec& w = c.electrodes[i];
    EXPECT_EQ(e.x, w.x);
    EXPECT_EQ(e.y, w.y);
    EXPECT_EQ(e.z, w.depth);
    // The engine keeps a number where the window keeps a bool, so both sides are reduced to a
    // truth value. Electrode 2 is the buried one and covers the false case.
    EXPECT_EQ(e.OnSurface != 0, w.onSurfaceEngine);
    EXPECT_EQ(e.MeshZ, w.zMesh);
    EXPECT_EQ(e.ImageZ, w.zImage);
  }
  ASSERT_EQ(st.SourceList.Length(), c.data.Length());
  // Runs on across the records and is not reset for each of them, because ActiveData is one flat
  // array in the order record, then receiver.
  int datum = 0;
  for (int i = 0; i < c.data.Length(); ++i) {
    const Source& s = st.SourceList[i];
    const source& w = c.data[i];
    EXPECT_EQ(s.AElectrode, w.aIndex);
    EXPECT_EQ(s.BElectrode, w.bIndex);
    ExpectSameArray(s.MElectrodes, w.mIndex, "M");
    ExpectSameArray(s.NElectrodes, w.nIndex, "N");
    ExpectSameArray(s.ObsPotentialDC, w.resObsAlt, "ObsPotentialDC");
    ExpectSameArray(s.CalcPotentialDC, w.dvCalcAlt, "CalcPotentialDC");
    ExpectSameArray(s.ObsPotential, w.resObs, "ObsPotential");
    ExpectSameArray(s.CalcPotential, w.dvCalc, "CalcPotential");
    ExpectSameArray(s.ObsApparentDC, w.appObsAlt, "ObsApparentDC");
    ExpectSameArray(s.CalcApparentDC, w.appCalcAlt, "CalcApparentDC");
    ExpectSameArray(s.ObsApparent, w.appObs, "ObsApparent");
    ExpectSameArray(s.CalcApparent, w.appCalc, "CalcApparent");
    ExpectSameArray(s.Weights, w.weight, "Weights");
    ASSERT_EQ(s.Receivers.Length(), w.receivers.Length());
    for (int j = 0; j < w.receivers.Length(); ++j, ++datum) {
      const grpar& g = s.Receivers[j];
      const qv::grpar& v = w.receivers[j];
      EXPECT_EQ(g.KeptPair.x, v.keptPair.x);
      EXPECT_EQ(g.KeptPair.y, v.keptPair.y);
      EXPECT_EQ(g.RowAM, v.offsetAM);
      EXPECT_EQ(g.RowAN, v.offsetAN);
      EXPECT_EQ(g.RowBM, v.offsetBM);
      EXPECT_EQ(g.RowBN, v.offsetBN);
      EXPECT_EQ(g.GeomFactor, v.geomFactor);
      // Two separate masks meet here. Active comes from the receiver's activeRes, false where
      // datum % 4 is 1; ActiveData comes from the host's mask, false where datum % 3 is 2. Datum 1
      // is thus off in the first only and datum 2 in the second only, so exchanging them cannot
      // pass.
      EXPECT_EQ(g.Active != 0, v.activeRes);
      EXPECT_EQ(st.ActiveData[datum], datum % 3 != 2) << "75 [" << datum << "]";
    }
  }
  // One flag per receiver of all records, with nothing left over.
  EXPECT_EQ(st.ActiveData.Length(), datum);
  ExpectSameArray(st.CurrentElectrodes, c.sourceElectrodes, "76");
  ExpectSameArray(st.ExtraNodeX, c.linePositions, "77");
  ExpectSameGrid(st.IPResistivity, c.modelRes, "78");
}

TEST(TaskFile, ANeverConfiguredWindowWritesTheMethodDefaults) {
  TaskFixture f;
  // The menus of the method were never opened: their defaults as a new window has them.
  f.state.inversion = InversionSettings();
  // Only modelNorm and facdec are taken back from a fresh object, and the settings are replaced by
  // default ones. Survey, electrodes and grid stay as the fixture made them, since the encoder
  // still needs a consistent task.
  ResForwardInvers fresh(1);
  f.calc.modelNorm = fresh.modelNorm;
  f.calc.facdec = fresh.facdec;
  f.calc.ApplySettings(CalcSettings());
  EngineState st;
  ReadCalcTask(st, f.Encode());
  EXPECT_EQ(st.SmoothnessNorm, 2);
  EXPECT_EQ(st.ResolutionLevel, 1);
  EXPECT_EQ(st.InnerIterations, 7);
  EXPECT_EQ(st.StoreSourceFields, 1);
  EXPECT_EQ(st.SmoothingDecrease, 1.1);
  EXPECT_EQ(st.SolverMode, 0);
  EXPECT_EQ(st.QuasiNewton, 0);
}

TEST(TaskFile, InversionStylesFromFiveOnArriveAsZero) {
  TaskFixture f;
  // Replaces the fixture's style 4, which the first test sees arrive unchanged.
  f.state.inversion.InversionStyle = 6;
  EngineState st;
  ReadCalcTask(st, f.Encode());
  EXPECT_EQ(st.InversionStyle, 0);
  EXPECT_EQ(st.PadParameters, 0);  // not a full-model style
}

TEST(TaskFile, TheWriterRefusesRecordsWhoseReceiversAreNotTheirMIndexes) {
  TaskFixture f;
  // One receiver more than the record has M indexes. Index 1 is the second record, and the message
  // counts from one, hence "record 2 has" below.
  f.calc.data[1].receivers.SetLength(f.calc.data[1].receivers.Length() + 1);
  const std::string path = ::testing::TempDir() + "calc64_refused.bin";
  // A file left by an earlier run would make the last check fail although nothing was written.
  std::remove(path.c_str());
  platform::ScriptedMessages messages;
  // While scope lives, messages go to the scripted handler, where their number and text can be
  // examined.
  platform::ScopedMessageHandler scope(messages);
  EXPECT_FALSE(WriteEngineTask(f.state, f.calc, path));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("record 2 has"), std::string::npos)
      << messages.Messages()[0];
  // Opening fails only if there is no readable file, so the refusal must not leave a partly
  // written task behind.
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST(EngineStateDefaults, DefaultsBeforeAndAfterSetEngineDefaults) {
  EngineState st;
  // Before: the values with a start of their own, everything else zero.
  EXPECT_EQ(st.Preconditioned, 1);
  EXPECT_EQ(st.LimitsScaling, 0);
  EXPECT_EQ(st.ResolutionLevel, 0);
  EXPECT_EQ(st.InnerIterations, 7);
  EXPECT_EQ(st.UseTopoTable, 0);
  EXPECT_EQ(st.SolverMode, 0);
  EXPECT_EQ(st.StoreSourceFields, 1);
  EXPECT_EQ(st.WavenumberCount, 0);
  EXPECT_EQ(st.StaticShiftFactor, 0.0);

  // From here on the same object is examined again: StaticShiftFactor goes from 0 to 3 and
  // WavenumberCount from 0 to 12.
  SetEngineDefaults(st);
  EXPECT_EQ(st.StaticShiftFactor, 3.0);
  EXPECT_EQ(st.BFactor, 1);
  EXPECT_EQ(st.OptimizeSmoothing, 1);
  EXPECT_EQ(st.SmoothingDecrease, 1.1);
  EXPECT_EQ(st.TopRows, 0);
  EXPECT_EQ(st.IRLSUseModel, 0);
  EXPECT_EQ(st.IPMode, 0);
  EXPECT_EQ(st.WavenumberCount, 12);
  EXPECT_EQ(st.SingularityRemoval, 0);
  EXPECT_EQ(st.IRLSEpsilon, 0.01);
  EXPECT_EQ(st.DepthWeighting, 0.0);
  // The thread count depends on the machine, so the test fixes its range, 1 to 32, and its
  // agreement with EngineProcessorCount instead of a number.
  EXPECT_GE(st.ThreadCount, 1);
  EXPECT_LE(st.ThreadCount, 32);
  EXPECT_EQ(st.ThreadCount, EngineProcessorCount());
}

TEST(EngineStateDefaults, AnotherSolverModeClearsTheLimitScaling) {
  TaskFixture f;
  // As a vector of doubles, the image can have one item overwritten and be turned back into bytes
  // without encoding anew.
  std::vector<double> values = testing::Values(f.Encode());
  // Item 70 follows item 69's two pairs.
  const int topo = testing::FindValue(values, testing::kTopoTableX);
  ASSERT_GT(topo, 0);
  // topo is the position of the first x. The two pairs fill topo to topo + 3, so item 70 is at
  // topo + 4; the checks on topo + 6 and topo + 7 confirm that the count holds up to the
  // electrodes.
  const int solverMode = topo + 4;
  ASSERT_EQ(values[solverMode], 0.0);
  // Item 72, never filled, is the single value 0.0 before the electrode count.
  EXPECT_EQ(values[topo + 6], 0.0);
  EXPECT_EQ(values[topo + 7], f.calc.electrodes.Length());
  for (double mode : {0.0, 1.0, 3.0}) {
    SCOPED_TRACE(mode);
    values[solverMode] = mode;
    EngineState st;
    ReadCalcTask(st, testing::Bytes(values));
    EXPECT_EQ(st.SolverMode, static_cast<int>(mode));
    // The fixture asks for limit scaling, so mode 0 must leave it at 1, while modes 1 and 3 must
    // clear it during the read.
    EXPECT_EQ(st.LimitsScaling, mode == 0.0 ? 1 : 0);
    EXPECT_EQ(st.QuasiNewton, 1);  // left to the driver
  }
}

}  // namespace
}  // namespace qv::engine64
