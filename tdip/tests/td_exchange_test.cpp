/*
 * Tests both directions of the exchange with the time-domain engine. For the task, SmallTask fills
 * an object and its settings, EncodeTDTask turns them into bytes, and the engine's reader unpacks
 * those into its own state, where the items are compared. For the result, Resp writes the bytes of
 * an answer, ParseTDResp checks them against the survey held by the object, and ApplyTDResp then
 * stores them in the object and in the main data set. The formats are positional, so one item of
 * the wrong length would displace what follows it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engines64/td_state.h"
#include "engines64/td_task_reader.h"
#include "numeric/exchange_codec.h"
#include "tdip/td_exchange.h"

// The task the program writes for the time-domain engine, read by the engine's own
// reader, and the engine's result read back into the program.
namespace qv {
namespace {

namespace e64 = engine64::td;

// A small prepared object with a distinctive value in every item: a 3 x 2 model grid, a
// padded mesh, four electrodes and two records (one with two receivers).
void SmallTask(ResForwardInversTD& td, TDTaskSettings& set) {
  // [column][row]: 3 columns of 2 rows.
  auto grid32 = [](double base) {
    // The six values differ, so a swap of columns and rows shows up: with base 100, column 2 row 1
    // holds 105.
    return ararofdoubleM{arofdoubleM{base, base + 1}, arofdoubleM{base + 2, base + 3},
                         arofdoubleM{base + 4, base + 5}};
  };
  td.ResGrid = grid32(100);
  td.ChargeGrid = grid32(0.01);
  td.TauGrid = grid32(0.5);
  td.ExpGrid = grid32(0.3);
  td.ReferenceKind = 2;
  td.WaterLevel = 1.25;
  td.WaterSurface = -0.5;
  td.Omegas = arofdoubleM{1.0, 10.0, 100.0, 1000.0};
  td.Times = arofdoubleM{0.01, 0.02, 0.05};
  td.TimeFilter = ararofdoubleM(3);
  // One row per time and one column per frequency, 3 x 4; the last entry is 2 + 0.4 = 2.4.
  for (int t = 0; t < 3; ++t) td.TimeFilter[t] = arofdoubleM{t + 0.1, t + 0.2, t + 0.3, t + 0.4};
  td.Wavenumbers = arofdoubleM{0.01, 0.1, 1.0};
  td.WavenumberWeights = ararofdoubleM(4);
  for (int r = 0; r < 4; ++r) td.WavenumberWeights[r] = arofdoubleM{r + 1.0, r + 2.0, r + 3.0};
  td.WaterResistivity = 21.0;
  td.WaterSublayers = 1;
  td.HasSres = true;
  td.ModelNorm = 3;
  td.RobustDataWeights = false;
  // The inner mesh has 4 columns and 3 rows of nodes. The bounds below add one column on either
  // side and one row at the bottom, giving 6 and 4 entries, which must agree with SidePadding and
  // BottomPadding further down.
  td.NodeX = arofdoubleM{0, 1, 2, 3};
  td.NodeZ = arofdoubleM{0, 0.5, 1.5};
  td.NodeSurface = arofdoubleM{0.1, 0.2, 0.3, 0.4};
  td.ColumnBounds = arofdoubleM{-10, 0, 1, 2, 3, 13};
  td.RowBounds = arofdoubleM{0, 0.5, 1.5, 10};
  td.BoundsSurface = arofdoubleM{0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
  // Unlike the model grids, this one is indexed [row][column]: two rows of three cells, numbered 0
  // to 5.
  td.CellParam = ararofintM{arofintM{0, 1, 2}, arofintM{3, 4, 5}};
  td.TargetRMS = 2.5;
  td.StopAtTarget = true;
  td.BFactor = -1.0;
  td.MaxIterations = 7;
  td.UseMaxIterations = false;
  td.TDElectrodes = td::elecarray(4);
  for (int e = 0; e < 4; ++e) {
    td::elecrec& el = td.TDElectrodes[e];
    el.Position[0] = e + 0.5;
    el.Position[1] = 0.1 * e;
    el.Position[2] = 0.2 * e;
    el.Node = 4 * e;
    el.Flag = e % 2;
    // A node weight is packed into a complex number, the node index in the real part and the
    // weight in the imaginary part. The two weights of an electrode add up to 1.
    el.NodeWeights = arofcomplexM{complex{4.0 * e, 0.75}, complex{4.0 * e + 1, 0.25}};
  }
  td.Data = td::Asource(2);
  td::source& a = td.Data[0];
  a.AIndex = 0;
  a.BIndex = 3;
  a.MIndexes = arofintM{1};
  a.NIndexes = arofintM{2};
  a.DCObs = arofdoubleM{0.5};
  a.Weights = arofdoubleM{0.9};
  a.Active = arofboolM{true};
  // The missing third window must reach the engine as NoValue and not be dropped, or the row would
  // be shorter than Times.
  a.ChannelObs = ararofdoubleM{arofdoubleM{0.01, 0.005, NoValue}};
  a.Receivers = DynArray<td::grpar>(1);
  // The four set numbers differ, so a change in their order cannot go unnoticed.
  a.Receivers[0].AM = 1;
  a.Receivers[0].AN = 2;
  a.Receivers[0].BM = 3;
  a.Receivers[0].BN = 0;
  td::source& b = td.Data[1];
  b.AIndex = 1;
  // An index of -1 means that there is no such electrode in the list; it is used here for a
  // current electrode and below for a potential electrode.
  b.BIndex = -1;
  b.MIndexes = arofintM{2, 3};
  b.NIndexes = arofintM{3, -1};
  b.DCObs = arofdoubleM{0.25, -0.125};
  b.Weights = arofdoubleM{1.0, 0.5};
  b.Active = arofboolM{false, true};
  b.ChannelObs =
      ararofdoubleM{arofdoubleM{0.002, 0.001, 0.0005}, arofdoubleM{-0.001, -0.0005, -0.0002}};
  b.Receivers = DynArray<td::grpar>(2);
  b.Receivers[1].AM = 3;
  b.Receivers[1].BN = 2;
  // These are the electrodes that the two records use for current: 0 and 3 in the first, 1 in the
  // second.
  td.SourceElectrodes = arofintM{0, 1, 3};
  td.FlatnessFilter = td::arfilt(6);
  for (int p = 0; p < 6; ++p) {
    td.FlatnessFilter[p] = DynArray<td::filtrec>(1);
    // The neighbours wrap around: parameter 5 points to 0, with weight 5.5 and direction 2.
    td.FlatnessFilter[p][0].Neighbour = (p + 1) % 6;
    td.FlatnessFilter[p][0].Weight = 0.5 + p;
    td.FlatnessFilter[p][0].Direction = p % 2 + 1;
  }
  td.InvertParam = {true, true, false, true};
  td.ParamSmoothWeights = {1.5, 2.5, 3.5, 4.5};
  td.ParamLimits = {td::boundpair{1, 1000}, td::boundpair{-20, 30}, td::boundpair{0.001, 10},
                    td::boundpair{0.1, 0.9}};
  td.StartValues = {NoValue, 0.02, 0.5, 0.4};
  td.DataLogCoeff = 5.0;
  td.DataKind = 1;
  // The two switches are set to opposite values so that an exchange of them would be seen.
  td.InvertResistivity = true;
  td.InvertIP = false;
  td.TDMaskIndex = 1;

  set.LimitBasedInversion = true;
  set.PushingFactor = 3.5;
  set.CrossGradientIP = true;
  set.OffLayersNum = 2;
  set.SmoothnessNorm = 1;
  set.HasYCoordinates = true;
  set.FullOptimization = true;
  set.InvertAmplitudes = true;
  set.DPParameterMode = true;
  set.Channels = DynArray<TDTaskSettings::Channel>(4);
  // The fields are kind, two values and a frequency; channel 2 becomes 3, 2.25, 2.5 and 0.02.
  for (int c = 0; c < 4; ++c) set.Channels[c] = {c == 0 ? 0 : 3, c + 0.25, c + 0.5, 0.01 * c};
  set.InvertWater = true;
  set.DampingLineSearch = true;
  set.SidePadding = 1;
  set.BottomPadding = 1;
  set.facdec = 1.7;
  set.es = 0.03;
  set.WavenumberCount = 3;
  set.DampingFac = 0.02;
}

e64::StateTD ReadBack(const std::string& bytes) {
  e64::StateTD st;
  e64::ReadCalcTaskTD(st, bytes);
  return st;
}

TEST(TDTaskWriter, TheEngineReadsEveryItemBackAsWritten) {
  ResForwardInversTD td(1);
  TDTaskSettings set;
  SmallTask(td, set);
  std::string error;
  const auto bytes = EncodeTDTask(td, set, &error);
  ASSERT_TRUE(bytes) << error;
  // The task is made up of whole 8-byte units.
  EXPECT_EQ(bytes->size() % 8, 0u);
  e64::StateTD st;
  // The state is declared before the macro because a variable declared inside its statement would
  // not outlive it.
  ASSERT_NO_THROW(st = ReadBack(*bytes));

  EXPECT_EQ(st.RhoGrid[2][1], 105.0);
  EXPECT_EQ(st.ChargeabilityGrid[1][0], td.ChargeGrid[1][0]);
  EXPECT_EQ(st.TauGrid[0][1], 1.5);
  EXPECT_EQ(st.ExponentGrid[2][0], td.ExpGrid[2][0]);
  EXPECT_TRUE(st.LimitsScaling);
  EXPECT_FALSE(st.WholeModel);
  EXPECT_FALSE(st.Preconditioned);
  EXPECT_EQ(st.ConstraintWeight, 3.5);
  EXPECT_TRUE(st.UseConstraints);
  EXPECT_EQ(st.ConstraintOption, 2);
  EXPECT_TRUE(st.SmoothnessNorm);
  EXPECT_EQ(st.ReferenceKind, 2);
  EXPECT_EQ(st.WaterLevel, 1.25);
  EXPECT_EQ(st.AirDepthShift, -0.5);
  EXPECT_TRUE(st.WeightsByDistance);
  EXPECT_EQ(st.TopoDamping, 0.0);  // the reserved real
  EXPECT_TRUE(st.FullOptimization && st.UseAmplitudeData && st.TwoFrequencyCorrection);
  ASSERT_EQ(st.ChannelList.Length(), 4);
  // The single kind given for a channel arrives in two fields of the engine's channel, FirstKind
  // here and Kind below.
  EXPECT_EQ(st.ChannelList[2].FirstKind, 3);
  EXPECT_EQ(st.ChannelList[2].Value1, 2.25);
  EXPECT_EQ(st.ChannelList[2].Value2, 2.5);
  EXPECT_EQ(st.ChannelList[2].Frequency, 0.02);
  EXPECT_EQ(st.ChannelList[2].Kind, 3);
  EXPECT_EQ(st.AngularFrequencies[3], 1000.0);
  EXPECT_EQ(st.WindowTimes[2], 0.05);
  EXPECT_EQ(st.WindowWeights[2][3], 2.4);
  EXPECT_TRUE(st.UnusedWeights.IsEmpty());  // item 23: a single 0.0
  EXPECT_EQ(st.WavenumberWeights[3][2], 6.0);
  EXPECT_EQ(st.Wavenumbers[1], 0.1);
  // Fields that the engine's state names unused are compared too: they occupy a place in the task,
  // and this one carries the water resistivity of 21.
  EXPECT_EQ(st.Unused26, 21.0);
  EXPECT_EQ(st.TopRowsCut, 1);
  EXPECT_TRUE(st.Unused28 && st.SignedPotentials && st.OptimizeSmoothing);
  EXPECT_EQ(st.InversionStyle, 3);
  EXPECT_FALSE(st.RobustWeights);
  EXPECT_EQ(st.CellColumnOffset, 1);
  EXPECT_EQ(st.BottomRowsCut, 1);
  EXPECT_EQ(st.ModelX[3], 3.0);
  EXPECT_EQ(st.ModelZ[2], 1.5);
  EXPECT_EQ(st.Unused37[3], 0.4);
  EXPECT_EQ(st.MeshX[5], 13.0);
  EXPECT_EQ(st.MeshZ[3], 10.0);
  EXPECT_EQ(st.MeshTopo[5], 0.5);
  EXPECT_TRUE(st.Unused41.IsEmpty());  // item 41: a single 0.0
  EXPECT_EQ(st.CellParam[1][2], 5);
  EXPECT_EQ(st.MinRMS, 2.5);
  EXPECT_TRUE(st.UseMinRMS);
  EXPECT_EQ(st.BFactor, -1.0);
  EXPECT_EQ(st.IterationLimit, 7);
  EXPECT_FALSE(st.UseIterationLimit);
  EXPECT_FALSE(st.StepSearch);
  EXPECT_EQ(st.SmoothingDecrease, 1.7);
  EXPECT_EQ(st.IRLSEpsilon, 0.03);
  EXPECT_EQ(st.WavenumberCount, 3);
  EXPECT_EQ(st.SmoothingFactor, 0.02);
  ASSERT_EQ(st.ElectrodeList.Length(), 4);
  const e64::Electrode& e3 = st.ElectrodeList[3];
  EXPECT_EQ(e3.x, 3.5);
  EXPECT_TRUE(e3.Flag);
  EXPECT_DOUBLE_EQ(e3.z, 0.3);
  EXPECT_DOUBLE_EQ(e3.Extra, 0.6);
  // The electrode's node number arrives here, 4 * 3 = 12 for the last electrode.
  EXPECT_EQ(e3.FirstNodeRow, 12);
  ASSERT_EQ(e3.NodeWeights.Length(), 2);
  EXPECT_EQ(e3.NodeWeights[1].Node, 13);
  EXPECT_EQ(e3.NodeWeights[1].Weight, 0.25);
  ASSERT_EQ(st.SourceList.Length(), 2);
  const e64::Source& s0 = st.SourceList[0];
  EXPECT_EQ(s0.AElectrode, 0);
  EXPECT_EQ(s0.BElectrode, 3);
  EXPECT_EQ(s0.ObsDC[0], 0.5);
  EXPECT_EQ(s0.Weights[0], 0.9);
  EXPECT_EQ(s0.ObsWindows[0][2], NoValue);
  // The four weight sets of a receiver in the order AM, AN, BM, BN.
  EXPECT_EQ(s0.RowAM[0], 1);
  EXPECT_EQ(s0.RowAN[0], 2);
  EXPECT_EQ(s0.RowBM[0], 3);
  EXPECT_EQ(s0.RowBN[0], 0);
  const e64::Source& s1 = st.SourceList[1];
  EXPECT_EQ(s1.BElectrode, -1);
  EXPECT_EQ(s1.NElectrodes[1], -1);
  EXPECT_FALSE(s1.Active[0]);
  EXPECT_EQ(s1.ObsWindows[1][2], -0.0002);
  EXPECT_EQ(s1.RowAM[1], 3);
  EXPECT_EQ(s1.RowBN[1], 2);
  EXPECT_EQ(st.CurrentElectrodes[2], 3);
  ASSERT_EQ(st.SavedFilter.Length(), 6);
  EXPECT_EQ(st.SavedFilter[5][0].Col, 0);
  EXPECT_EQ(st.SavedFilter[5][0].Weight, 5.5);
  EXPECT_EQ(st.SavedFilter[5][0].Dir, 2);
  EXPECT_TRUE(st.InvertKind[0] && !st.InvertKind[2]);
  EXPECT_EQ(st.KindSmoothing[3], 4.5);
  EXPECT_EQ(st.KindLimits[1][0], -20.0);
  EXPECT_EQ(st.KindLimits[1][1], 30.0);
  // The start values land in this field, and a NoValue among them passes through unchanged.
  EXPECT_EQ(st.KindUnused[0], NoValue);
  EXPECT_EQ(st.KindUnused[2], 0.5);
  EXPECT_DOUBLE_EQ(st.IPDataOffset, 5.0);  // in percent, as typed: the engine fits V(t)/DC in %
  EXPECT_TRUE(st.NormaliseByDC);
  EXPECT_TRUE(st.UseDCData);
  EXPECT_FALSE(st.UseIPData);
  EXPECT_EQ(st.CurrentKind, 1);
}

TEST(TDTaskWriter, TheLogCoefficientAndTheDataKindAreWhatTheEngineFits) {
  struct Case {
    int kind;
    double coeff;
    bool written;
  };
  // Kinds 0 and 1 can be written, with a typed coefficient or an automatic one (NoValue); kinds 2
  // and 3 are refused whichever is given.
  const Case cases[] = {
      {0, 5.0, true}, {1, NoValue, true}, {0, NoValue, true}, {2, 5.0, false}, {3, NoValue, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ResForwardInversTD td(1);
    TDTaskSettings set;
    SmallTask(td, set);
    td.DataKind = c.kind;
    td.DataLogCoeff = c.coeff;
    std::string error;
    const auto bytes = EncodeTDTask(td, set, &error);
    ASSERT_EQ(bytes.has_value(), c.written) << error;
    if (!c.written) {
      EXPECT_NE(error.find("64 bit version"), std::string::npos) << error;
      // A refused task has no bytes, so there is nothing to read back.
      continue;
    }
    const e64::StateTD st = ReadBack(*bytes);
    // "Automatic" is never handed on as the number 123456789.
    // V(t)/DC is fitted in percent by the engine, as a fraction by the program.
    const double resolved = c.coeff == NoValue ? td.EstimateDataLogCoeff() : c.coeff;
    // The only kind 1 case in the table is the automatic one, so the factor 100 is applied to an
    // estimate, which is a fraction. A typed coefficient for kind 1 is already in percent and goes
    // through as it is, as the 5.0 of the test above shows.
    const double expected = c.kind == 1 ? 100.0 * resolved : resolved;
    EXPECT_NE(st.IPDataOffset, NoValue);
    EXPECT_DOUBLE_EQ(st.IPDataOffset, expected);
    EXPECT_EQ(st.NormaliseByDC, c.kind == 1);
  }
}

TEST(TDTaskWriter, RecordsWithoutReceiversAndRecordsOfUnequalArrays) {
  ResForwardInversTD td(1);
  TDTaskSettings set;
  SmallTask(td, set);
  // A record with no receivers: its count, A, B and six empty arrays, no class groups.
  td.Data.SetLength(3);
  td.Data[2].AIndex = 3;
  td.Data[2].BIndex = 0;
  std::string error;
  auto bytes = EncodeTDTask(td, set, &error);
  ASSERT_TRUE(bytes) << error;
  const e64::StateTD st = ReadBack(*bytes);
  ASSERT_EQ(st.SourceList.Length(), 3);
  EXPECT_EQ(st.SourceList[2].ReceiverCount(), 0);
  // The added record uses electrodes 3 and 0 for current, both in the list already, so the count
  // stays 3.
  EXPECT_EQ(st.CurrentElectrodes.Length(), 3);

  // A receiver list shorter than the M indexes would shift every later item.
  td.Data[1].Receivers.SetLength(1);
  EXPECT_FALSE(EncodeTDTask(td, set, &error));
  // The message counts records from 1, so Data[1] is named as record 2.
  EXPECT_NE(error.find("record 2"), std::string::npos) << error;
}

// ---- "resp.bin" ----

// The object of two records (1 and 2 receivers, 3 windows each) with the main data set
// beside it, every calculated slot NoValue.
void RespFixture(ResForwardInversTD& td, Asource& main) {
  td.Data = td::Asource(2);
  main = Asource(2);
  for (int i = 0; i < 2; ++i) {
    const int receivers = i + 1;
    // The 7.0 here and the 42.0 below differ from anything Resp writes in the tests, so a value
    // that was left alone can be told from one that was replaced.
    td.Data[i].DCCalc = arofdoubleM(receivers, 7.0);
    td.Data[i].ChannelCalc = ararofdoubleM(receivers);
    main[i].receivers = DynArray<grpar>(receivers);
    for (int j = 0; j < receivers; ++j) {
      td.Data[i].ChannelCalc[j] = arofdoubleM(3, NoValue);
      // One slot more than there are windows: window k belongs in slot k + 1, and slot 0 is not a
      // window.
      main[i].receivers[j].channelsCalc = arofdoubleM(4, NoValue);
      main[i].receivers[j].channelsCalc[0] = 42.0;
    }
  }
}

// Builds a result in file order: four model grids, then for each record the DC values of its
// receivers followed by one row of windows per receiver. Record i has i + 1 receivers, as in
// RespFixture, so records = 2 fits that survey and other counts do not.
std::string Resp(bool emptyGrid, int records, double dc, int windows) {
  ExchangeWriter w;
  const ararofdoubleM g{arofdoubleM{1.0, 2.0}, arofdoubleM{3.0, 4.0}};
  w.RealGrid(emptyGrid ? ararofdoubleM() : g);
  // An empty first grid ends the file; neither the other grids nor any records follow it.
  if (emptyGrid) return w.Bytes();
  ararofdoubleM m = g;
  for (auto& c : m)
    for (double& v : c) v /= 100.0;
  // The chargeability is written in hundredths, so the 3.0 of column 1 row 0 goes out as 0.03.
  w.RealGrid(m);
  w.RealGrid(g);
  w.RealGrid(g);
  for (int i = 0; i < records; ++i) {
    const int receivers = i + 1;
    w.Reals(arofdoubleM(receivers, dc));
    for (int j = 0; j < receivers; ++j) {
      arofdoubleM row(windows);
      for (int k = 0; k < windows; ++k) row[k] = 0.1 * (k + 1);
      // With three windows a row reads 0.1, NoValue, 0.3, which puts a gap between two usable
      // values.
      if (windows > 1) row[1] = NoValue;
      w.Reals(row);
    }
  }
  return w.Bytes();
}

TEST(TDRespReader, DecaysComeBackInPercentOfTheirDCValueAndChannelZeroStays) {
  ResForwardInversTD td(1);
  Asource main;
  RespFixture(td, main);
  std::string error;
  const auto result = ParseTDResp(td, Resp(false, 2, 2.0, 3), &error);
  ASSERT_TRUE(result) << error;
  EXPECT_FALSE(result->Empty);
  EXPECT_DOUBLE_EQ(result->Charge[1][0], 3.0);  // a fraction in the file, percent back
  ApplyTDResp(td, *result, main);
  EXPECT_EQ(td.Data[1].DCCalc[1], 2.0);
  // The object keeps the decay as it came from the file; only the main data set receives it
  // relative to the DC value.
  EXPECT_DOUBLE_EQ(td.Data[1].ChannelCalc[1][2], 0.3);
  const arofdoubleM& calc = main[1].receivers[1].channelsCalc;
  EXPECT_EQ(calc[0], 42.0);
  // 0.1 / 2.0 is 5 percent, and the third window gives 15. The NoValue between them is passed on
  // without being divided.
  EXPECT_DOUBLE_EQ(calc[1], 0.1 / 2.0 * 100.0);
  EXPECT_EQ(calc[2], NoValue);
  EXPECT_DOUBLE_EQ(calc[3], 0.3 / 2.0 * 100.0);
}

TEST(TDRespReader, AZeroDCValueGivesNoValueNotAnInfiniteRatio) {
  ResForwardInversTD td(1);
  Asource main;
  RespFixture(td, main);
  // The pointer for the error text may be null.
  const auto result = ParseTDResp(td, Resp(false, 2, 0.0, 3), nullptr);
  ASSERT_TRUE(result);
  ApplyTDResp(td, *result, main);
  const arofdoubleM& calc = main[0].receivers[0].channelsCalc;
  // The loop starts at 1 because slot 0 keeps its 42.0 whatever the DC value is.
  for (int k = 1; k < calc.Length(); ++k) EXPECT_EQ(calc[k], NoValue) << k;
}

TEST(TDRespReader, AnEmptyFirstGridOrAFileThatDoesNotFitChangesNothing) {
  const std::string good = Resp(false, 2, 2.0, 3);
  struct Case {
    const char* name;
    std::string bytes;
    bool parsed;
  };
  // The first case is the only one that parses: an empty first grid is a valid answer without a
  // model, whereas a file of no bytes is an error. Cutting 8 bytes removes the length of one
  // double, and cutting 3 leaves the last value incomplete. The other cases are well formed but
  // have a record or window count that differs from the fixture's.
  const Case cases[] = {
      {"empty first grid", Resp(true, 0, 0, 0), true},
      {"cut short", good.substr(0, good.size() - 8), false},
      {"a partial value", good.substr(0, good.size() - 3), false},
      {"a record too many", Resp(false, 3, 2.0, 3), false},
      {"a record too few", Resp(false, 1, 2.0, 3), false},
      {"windows of another survey", Resp(false, 2, 2.0, 4), false},
      {"nothing", std::string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResForwardInversTD td(1);
    Asource main;
    RespFixture(td, main);
    std::string error;
    const auto result = ParseTDResp(td, c.bytes, &error);
    ASSERT_EQ(result.has_value(), c.parsed) << error;
    if (!c.parsed) {
      // A refusal must come with a text that says why.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_TRUE(result->Empty);
    // Applying an empty result has to be harmless: the 7.0 and the NoValue set by RespFixture are
    // still there afterwards.
    ApplyTDResp(td, *result, main);
    EXPECT_EQ(td.Data[1].DCCalc[1], 7.0);
    EXPECT_EQ(main[1].receivers[1].channelsCalc[1], NoValue);
  }
}

}  // namespace
}  // namespace qv
