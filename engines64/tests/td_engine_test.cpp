/*
 * Tests the time-domain engine in stages: the task reader, the inversion grid and mesh, the
 * forward model and the result writer. Most tests change a TaskTD, encode it and read it back, so
 * that the state under test has passed the reader. For the forward model the order is
 * PrepareInversionGridTD, BuildMeshTD, then ForwardModelTD, each working on what the step before
 * left in StateTD. Computed values are compared with the Cole-Cole formula or with physical
 * symmetries rather than stored numbers. A few tests run the engine program in a temporary folder
 * and judge it by its exit status, output and files.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <cstring>
#include "engine/worker_pool.h"
#include "engines64/engine_host.h"
#include "engines64/td_forward.h"
#include "engines64/td_host.h"
#include "engines64/td_mesh.h"
#include "engines64/td_resp_writer.h"
#include "engines64/td_task_reader.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/td_task_fixture.h"
#include "numeric/cole_cole.h"

namespace qv::engine64::td {
namespace {

using testing::TaskTD;

// Lets a TaskError pass to the caller, so it serves tests that need a valid state as well as
// EXPECT_NO_THROW.
StateTD Read(const std::string& bytes) {
  StateTD st;
  ReadCalcTaskTD(st, bytes);
  return st;
}

// Expects whole doubles: the length of bytes has to be a multiple of eight.
std::vector<double> Values(const std::string& bytes) {
  std::vector<double> v(bytes.size() / 8);
  std::memcpy(v.data(), bytes.data(), bytes.size());
  return v;
}

TEST(TimeDomainTask, ReadsBackWhatWasWrittenWithClampsAndTheSecondChannelKind) {
  TaskTD t;
  // Zero is below the smallest value the reader accepts for these two, and it raises them instead
  // of refusing the task: the epsilon to 0.001 and the smoothing factor to 1e-4.
  t.st.IRLSEpsilon = 0;
  t.st.SmoothingFactor = 0;
  // The first kind is kept in TaskTD, beside the state, so the file can carry kind 2 and kind 5
  // for the same channel; the reader has to keep both apart.
  t.firstKind[1] = 2;
  t.st.ChannelList[1].Kind = 5;
  t.st.KindLimits[1] = {0.01, 0.9};
  t.st.WaterLevel = 3.5;
  t.st.AirDepthShift = 4;
  const StateTD st = Read(t.Encode());
  EXPECT_DOUBLE_EQ(st.IRLSEpsilon, 0.001);
  EXPECT_DOUBLE_EQ(st.SmoothingFactor, 1e-4);
  EXPECT_EQ(st.ChannelList[1].Kind, 5);
  EXPECT_EQ(st.ChannelList[1].FirstKind, 2);
  EXPECT_DOUBLE_EQ(st.ChannelList[1].Frequency, 1.0);
  EXPECT_DOUBLE_EQ(st.WaterLevel, 3.5);
  EXPECT_DOUBLE_EQ(st.AirDepthShift, 4);
  EXPECT_DOUBLE_EQ(st.KindLimits[1][1], 0.9);
  EXPECT_TRUE(st.InvertKind[1]);
  EXPECT_FALSE(st.InvertKind[2]);
  // -1 marks a record without a B electrode and is valid; -2 is refused in a test below.
  EXPECT_EQ(st.SourceList[1].BElectrode, -1);
  EXPECT_EQ(st.SourceList[0].RowBN[1], 1);
  EXPECT_DOUBLE_EQ(st.SourceList[1].ObsWindows[0][1], 0.1);
  EXPECT_EQ(st.SourceList[0].CalcDC.Length(), 2);
  // Nodes are numbered down each mesh column before the next begins, so 5 times the column length
  // is the top node of column 5.
  EXPECT_EQ(st.ElectrodeList[3].NodeWeights[0].Node, 5 * st.MeshZ.Length());
  EXPECT_EQ(st.SavedFilter[1][0].Dir, 2);
  EXPECT_DOUBLE_EQ(st.IPDataOffset, 0.01);
  // Six cells per row: row 2, column 5 has number 2 * 6 + 5 = 17.
  EXPECT_EQ(st.CellParam[2][5], 17);
  // Values the reader keeps but the engine does not use round-trip as well.
  EXPECT_DOUBLE_EQ(st.ChannelList[2].Value2, 1.5);
}

TEST(TimeDomainTask, EveryTruncationAndAnyTrailingValueIsRefused) {
  const std::string bytes = TaskTD().Encode();
  // Cuts the task at each value boundary, starting with an empty one. Every cut needs an error, so
  // the reader may not take missing items at the end as defaults.
  for (std::size_t n = 0; n < bytes.size(); n += 8) {
    StateTD st;
    EXPECT_THROW(ReadCalcTaskTD(st, bytes.substr(0, n)), TaskError) << n / 8 << " values";
  }
  StateTD st;
  // Leaves five bytes of the last value, a length that is no whole number of doubles.
  EXPECT_THROW(ReadCalcTaskTD(st, bytes.substr(0, bytes.size() - 3)), TaskError);
  // One surplus zero: the reader must end exactly where the data ends.
  EXPECT_THROW(ReadCalcTaskTD(st, bytes + std::string(8, '\0')), TaskError);
}

TEST(TimeDomainTask, WrongCountsAndIndexesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    // Applied to the state before encoding. What stands beside it is the part of the message that
    // must name the damage, so a case refused for another reason fails too.
    std::function<void(StateTD&)> damage;
  };
  const Case cases[] = {
      {"columns", [](StateTD& s) { s.TauGrid[0] = arofdoubleM(2); }},
      {"cell map", [](StateTD& s) { s.CellParam[1] = arofintM(2); }},
      {"electrode A", [](StateTD& s) { s.SourceList[0].AElectrode = 7; }},
      {"electrode B", [](StateTD& s) { s.SourceList[0].BElectrode = -2; }},
      {"electrode M", [](StateTD& s) { s.SourceList[0].MElectrodes[1] = 9; }},
      {"electrode N", [](StateTD& s) { s.SourceList[1].NElectrodes[0] = 70; }},
      {"node", [](StateTD& s) { s.ElectrodeList[2].NodeWeights[0].Node = 77; }},
      {"distance class", [](StateTD& s) { s.SourceList[0].RowBM[0] = 2; }},
      {"window weights", [](StateTD& s) { s.WindowWeights[1] = arofdoubleM(2); }},
      {"window values", [](StateTD& s) { s.SourceList[1].ObsWindows[0] = arofdoubleM(3); }},
      {"receiver arrays", [](StateTD& s) { s.SourceList[0].Weights = arofdoubleM(1); }},
      {"current electrode", [](StateTD& s) { s.CurrentElectrodes[2] = 8; }},
      {"listed twice",
       [](StateTD& s) {
         // Each index is valid by itself; only the second 0 is wrong.
         s.CurrentElectrodes = arofintM{0, 1, 6, 0};
       }},
      {"missing from the current",
       [](StateTD& s) {
         // The second record has electrode 6 as its A, which this list leaves out.
         s.CurrentElectrodes = arofintM{0, 1};
       }},
      {"neighbour", [](StateTD& s) { s.SavedFilter[1][0].Col = 18; }},
      {"last depth", [](StateTD& s) { s.ModelZ[s.ModelZ.High()] = 0; }},
      {"current electrode", [](StateTD& s) { s.SourceList = DynArray<Source>(); }},
      {"wavenumber count", [](StateTD& s) { s.WavenumberCount = 4; }},
      {"IP data offset", [](StateTD& s) { s.IPDataOffset = 0; }},
      {"IP data offset", [](StateTD& s) { s.IPDataOffset = kNoValue; }},
      {"IP data offset", [](StateTD& s) { s.IPDataOffset = NAN; }},
      {"surface elevations", [](StateTD& s) { s.MeshTopo = arofdoubleM(3); }},
      {"current kind", [](StateTD& s) { s.CurrentKind = 4; }},
      {"decrease of the smoothing factor (item 49)",
       [](StateTD& s) {
         // Without the optimisation the smoothing factor is divided by the decrease, so zero has
         // to be refused; with it the same zero is accepted, as the end of this test shows.
         s.OptimizeSmoothing = false;
         s.SmoothingDecrease = 0;
       }},
      {"chargeability limits",
       [](StateTD& s) {
         s.KindLimits[1] = {0.0, 0.0};
       }},
      {"resistivity of grid column 2, row 3", [](StateTD& s) { s.RhoGrid[1][2] = 0; }},
      {"chargeability of grid column 1", [](StateTD& s) { s.ChargeabilityGrid[0][1] = -0.5; }},
      {"resistivity limits",
       [](StateTD& s) {
         // Both limits are possible resistivities, but the lower one is above the upper.
         s.KindLimits[0] = {500.0, 20.0};
       }},
      {"too large",
       [](StateTD& s) {
         // 20000 times 1000 gives 20 million nodes. MeshTopo gets its 1000 entries so that the
         // count of surface elevations is right and the size itself is the reason for the refusal.
         s.MeshZ = arofdoubleM(20000, 1.0);
         s.MeshX = arofdoubleM(1000, 1.0);
         s.MeshTopo = arofdoubleM(1000);
       }},
  };
  for (const Case& c : cases) {
    TaskTD t;
    c.damage(t.st);
    StateTD st;
    try {
      ReadCalcTaskTD(st, t.Encode());
      // Reached only if nothing was thrown; the loop then goes on with the remaining cases.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const TaskError& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
  // A negative offset is a linear offset, not a fault.
  TaskTD t;
  t.st.IPDataOffset = -0.5;
  EXPECT_NO_THROW(Read(t.Encode()));
  // An optimised smoothing factor never divides by the decrease.
  TaskTD optimised;
  optimised.st.OptimizeSmoothing = true;
  optimised.st.SmoothingDecrease = 0;
  EXPECT_NO_THROW(Read(optimised.Encode()));
}

TEST(TimeDomainTask, TheEngineRefusesADamagedTaskWithAMessageAndNoResult) {
  const std::string good = TaskTD().Encode();
  TaskTD bad;
  bad.st.SourceList[0].MElectrodes[0] = 40;
  // One task is cut in half, the other is complete but names electrode 40, which does not exist: a
  // fault of length and a fault of content must end alike.
  for (const std::string& bytes : {good.substr(0, good.size() / 2), bad.Encode()}) {
    testing::TempFolder folder;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the program starts.
    std::ofstream(folder.Path() + kTaskFileName, std::ios::binary) << bytes;
    const testing::ProcessRun run =
        testing::RunProgram(QV_ENGINETD64, {folder.Path()}, folder.Path());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("quarvelintd64: "), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + kResultFileName));
    EXPECT_TRUE(run.Clean()) << run.output;
  }
}

TEST(TimeDomainMesh, CellNumbersAreRenumberedByFirstAppearance) {
  StateTD st;
  // 7 appears first and becomes 0, 3 becomes 1 and 5 becomes 2; the second 7 joins parameter 0,
  // and -1 stays as it is without counting as a parameter.
  st.CellParam = ararofintM{arofintM{7, 3, 7, -1, 5}};
  PrepareInversionGridTD(st);
  const arofintM& row = st.CellParam[0];
  EXPECT_EQ((std::vector<int>(row.begin(), row.end())), (std::vector<int>{0, 1, 0, -1, 2}));
  EXPECT_EQ(st.ParamCount, 3);
  ASSERT_EQ(st.ParamGroups[0].Length(), 2);
  // Parameter 0 has the cells in columns 0 and 2; x is the column.
  EXPECT_EQ(st.ParamGroups[0][1].x, 2);
}

TEST(TimeDomainMesh, NodeDepthsFollowTheTopographyAndLiftTheAirRows) {
  StateTD st;
  // One depth below the surface and one in the air, told apart by sign, since each takes its own
  // formula.
  st.MeshZ = arofdoubleM{2.0, -1.0};
  st.MeshTopo = arofdoubleM{10.0};
  st.MaxTopo = 12;
  st.ModelZ = arofdoubleM{0.0, 20.0};
  st.TopoDamping = 1;
  st.AirDepthShift = 4;
  // z1 = ((12 - 10) / 20 + 1) 2 + 10 = 12.2, below MaxTopo + d = 14.
  EXPECT_DOUBLE_EQ(NodeDepthTD(st, 0, 0), 12.2);
  // |max(10 - 4, 0)| (-1) + 10 = 4.
  EXPECT_DOUBLE_EQ(NodeDepthTD(st, 0, 1), 4.0);
  // With 30 the first formula gives (2 / 20 + 1) * 30 + 10 = 43, and MaxTopo + d gives 12 + 30 =
  // 42.
  st.MeshZ[0] = 30;  // z2 = 42 is the smaller
  EXPECT_DOUBLE_EQ(NodeDepthTD(st, 0, 0), 42.0);
}

TEST(TimeDomainMesh, ElementIntegralsOfAUnitSquareAndADegenerateElement) {
  // Corners run down the left side and then down the right, the same order as the node numbers of
  // the mesh.
  const double x[4] = {0, 0, 1, 1}, z[4] = {0, 1, 0, 1};
  MeshElement e;
  ElementIntegralsTD(x, z, e);
  // The mass entries sum to the integral of 1 over the element, its area. Each stiffness row sums
  // to zero because a constant field has no gradient.
  double mass = 0;
  for (int i = 0; i < 4; ++i) {
    double row = 0;
    for (int j = 0; j < 4; ++j) {
      mass += e.Mass[i][j];
      row += e.Stiffness[i][j];
      EXPECT_DOUBLE_EQ(e.Stiffness[i][j], e.Stiffness[j][i]);
    }
    EXPECT_NEAR(row, 0.0, 1e-15);
  }
  EXPECT_NEAR(mass, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(e.Area, 1.0);
  // The Laplacian of a linear field has no element residual: S u = 0 for u = x.
  for (int i = 0; i < 4; ++i) {
    double s = 0;
    for (int j = 0; j < 4; ++j) s += e.Stiffness[i][j] * x[j];
    EXPECT_NEAR(s, (x[i] == 0 ? -0.5 : 0.5), 1e-15);  // the boundary flux of grad x = 1
  }
  // All corners on one vertical line, so the area is zero. The element from above is used again on
  // purpose: its old stiffness has to be overwritten by zeros, not merely left alone.
  const double flat[4] = {0, 0, 0, 0};
  ElementIntegralsTD(flat, z, e);
  EXPECT_DOUBLE_EQ(e.Area, 0.0);
  for (auto& row : e.Stiffness)
    for (double v : row) EXPECT_EQ(v, 0.0);
}

TEST(TimeDomainMesh, NodeKindsElementParametersAndSourceCentre) {
  TaskTD t;
  StateTD st = Read(t.Encode());
  PrepareInversionGridTD(st);
  BuildMeshTD(st);
  const int nz = st.MeshNZ;
  // Four places give the four kinds: the top of the first column 1, its bottom corner 3, the
  // bottom of an inner column 2 and an inner node 0.
  EXPECT_EQ(st.Nodes[0].Kind, 1);
  EXPECT_EQ(st.Nodes[nz - 1].Kind, 3);
  EXPECT_EQ(st.Nodes[3 * nz + nz - 1].Kind, 2);
  EXPECT_EQ(st.Nodes[3 * nz + 2].Kind, 0);
  // Left of the grid takes column 0, below it the last row, right of it the last column.
  EXPECT_EQ(st.Elements[0].ParamColumn, 0);
  // Elements are numbered down the columns, nz - 1 in each, so nz - 2 is the lowest of the first
  // column.
  EXPECT_EQ(st.Elements[nz - 2].ParamRow, 2);
  EXPECT_EQ(st.Elements[st.ElementCount - 1].ParamColumn, 5);
  // Mesh column 2 still belongs to grid column 0 and mesh column 3 already to grid column 1, which
  // fixes where the padding on the left ends.
  EXPECT_EQ(st.Elements[2 * (nz - 1) + 1].ParamColumn, 0);
  EXPECT_EQ(st.Elements[3 * (nz - 1) + 1].ParamColumn, 1);
  // A at x 0, B at 2, A at 12: (0 + 2 + 12) / 3.
  EXPECT_DOUBLE_EQ(st.SourceCentreX, 14.0 / 3.0);
}

TEST(TimeDomainForward, AHomogeneousHalfSpaceGivesTheColeColeWindowRatios) {
  TaskTD t;
  t.st.SignedPotentials = true;
  StateTD st = Read(t.Encode());
  PrepareInversionGridTD(st);
  BuildMeshTD(st);
  WorkerPool pool(3);
  ForwardModelTD(st, true, &pool);
  // The Cole-Cole values repeat those of the fixture's uniform model. The DC value goes with the
  // real part at the first frequency, so that is the divisor below.
  const double rho0 = ColeColeComplexResistivity(st.AngularFrequencies[0], 100, 0.2, 0.5, 0.4).re;
  for (int w = 0; w < 2; ++w) {
    // In a uniform ground the geometry is a common factor of window and DC value and cancels in
    // their ratio. What remains is the weighted sum of the imaginary parts over rho0, the same for
    // every receiver.
    double expected = 0;
    for (int j = 0; j < 3; ++j)
      expected += st.WindowWeights[w][j] *
                  ColeColeComplexResistivity(st.AngularFrequencies[j], 100, 0.2, 0.5, 0.4).im;
    expected /= rho0;
    for (const Source& s : st.SourceList)
      for (int r = 0; r < s.ReceiverCount(); ++r) {
        // Stops before the division below if the DC value is zero.
        ASSERT_NE(s.CalcDC[r], 0);
        EXPECT_NEAR(s.CalcWindows[r][w] / s.CalcDC[r], expected, 1e-9);
      }
  }
  // The sequential electrode loop gives the same values.
  const double parallel = st.SourceList[0].CalcWindows[1][1];
  ForwardModelTD(st, false, nullptr);
  EXPECT_DOUBLE_EQ(st.SourceList[0].CalcWindows[1][1], parallel);
  // Reciprocity: swapping the current and the potential pole of the pole-pole pair.
  StateTD swapped = Read(t.Encode());
  swapped.SourceList[1].AElectrode = 5;
  swapped.SourceList[1].MElectrodes[0] = 6;
  // The current electrodes change with the record: 5 now carries current and 6 only measures.
  swapped.CurrentElectrodes = arofintM{0, 1, 5};
  PrepareInversionGridTD(swapped);
  BuildMeshTD(swapped);
  // The boundary terms are seen from the same point.
  swapped.SourceCentreX = st.SourceCentreX;
  ForwardModelTD(swapped, true, nullptr);
  EXPECT_NEAR(swapped.SourceList[1].CalcDC[0], st.SourceList[1].CalcDC[0],
              1e-9 * st.SourceList[1].CalcDC[0]);
}

TEST(TimeDomainForward, DataRowsCountReceiversAndObservedWindows) {
  TaskTD t;
  t.st.SourceList[0].ObsWindows[1][0] = kNoValue;
  StateTD st = Read(t.Encode());
  PrepareInversionGridTD(st);
  BuildMeshTD(st);
  AllocateForwardArraysTD(st);
  // Three receivers in two records. With two windows each they would have six window data; the
  // missing one leaves five, which gives 3 + 5 rows.
  EXPECT_EQ(st.DCCount, 3);
  EXPECT_EQ(st.DataRowCount, 3 + 5);
  // A window without an observation gets -1 and takes up no row.
  EXPECT_EQ(st.SourceList[0].DataRow[1][0], -1);
  EXPECT_EQ(st.SourceList[0].DataRow[1][1], 4);
}

std::vector<double> Resp(const StateTD& st) {
  return Values(EncodeRespFileTD(st));
}

TEST(TimeDomainResult, GridsAreWrittenAsReadOrCroppedAndEmptyRecordsWriteZero) {
  TaskTD t;
  StateTD st = Read(t.Encode());
  // A record without calculated values must still appear in the file, as a single zero count.
  st.SourceList[1].CalcDC = arofdoubleM();
  st.SourceList[1].CalcWindows = ararofdoubleM();
  st.SourceList[0].CalcWindows = ararofdoubleM{arofdoubleM{1, 2}, arofdoubleM{3, 4}};
  st.RhoGrid[1][2] = 42;
  std::vector<double> v = Resp(st);
  // Four grids of 6 columns of 3 rows, then record 1 (DC 2 values, 2 rows of 2), record 2 (0).
  ASSERT_EQ(v.size(), 4u * (1 + 6 * 4) + 3 + 2 * 3 + 1);
  EXPECT_EQ(v[0], 6);
  EXPECT_EQ(v[1], 3);
  // Index 0 is the column count, 1 to 4 the first column and 5 the length of the second; its third
  // value is therefore at index 8.
  EXPECT_EQ(v[1 + 4 + 3], 42);
  EXPECT_EQ(v[v.size() - 3], 3);
  EXPECT_EQ(v.back(), 0);

  // Whole-model: 2 padding columns each side and 1 bottom row off; with water 1 top row.
  st.WholeModel = true;
  st.PadColumns = 2;
  st.BottomRowsCut = 1;
  st.WaterLevel = 1.0;
  st.TopRowsCut = 1;
  v = Resp(st);
  // Columns: 6 - 2 * 2 = 2. Rows: 3 - 1 at the bottom - 1 at the top = 1.
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 1);
  // Without a water level the top cut no longer applies, though TopRowsCut is still 1. Cutting all
  // three bottom rows must give columns of length 0, not a negative count.
  st.WaterLevel = kNoValue;
  st.BottomRowsCut = 3;
  v = Resp(st);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 0);
}

TEST(TimeDomainResult, TheEngineWritesTheStartModelsForward) {
  testing::TempFolder folder;
  TaskTD t;
  std::ofstream(folder.Path() + kTaskFileName, std::ios::binary) << t.Encode();
  // Present before the start, so the run ends with the forward solution of the start model.
  std::ofstream(folder.Path() + kStopFileName) << "";
  const testing::ProcessRun run =
      testing::RunProgram(QV_ENGINETD64, {folder.Path()}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[[mdupdate]\r\n"), std::string::npos);
  std::ifstream in(folder.Path() + kResultFileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<double> v = Values(bytes);
  // As in the test above, but record 2 now has its values: 2 for one DC value with its count and 3
  // for one row of two windows, which makes 114.
  ASSERT_EQ(v.size(), 4u * (1 + 6 * 4) + 3 + 2 * 3 + 2 + 3);
  // The grids fill 0 to 99 and index 100 is the count of DC values.
  EXPECT_GT(v[4 * 25 + 1], 0);  // the first receiver's DC value
  // This engine never deletes the stop file.
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + kStopFileName));
}

}  // namespace
}  // namespace qv::engine64::td

namespace qv::engine64::td {
namespace {

TEST(TimeDomainForward, ANonFiniteSystemEndsTheRunWithAMessageAndNoResult) {
  testing::TempFolder folder;
  TaskTD t;
  // This value is to pass the reader and spoil the equation system, so the run must fail at a
  // pivot, with the status for a failed run.
  t.st.RhoGrid[2][1] = NAN;
  std::ofstream(folder.Path() + kTaskFileName, std::ios::binary) << t.Encode();
  const testing::ProcessRun run =
      testing::RunProgram(QV_ENGINETD64, {folder.Path()}, folder.Path());
  EXPECT_EQ(run.status, ExitRunFailed) << run.output;
  EXPECT_NE(run.output.find("pivot"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + kResultFileName));
}

}  // namespace
}  // namespace qv::engine64::td

namespace qv::engine64::td {
namespace {

// The quotient form gives angles between -90 and 90 degrees and needs a real part other than zero;
// for a positive real part it is the usual phase.
double PhaseDegrees(complex c) {
  return 180.0 / M_PI * std::atan(c.im / c.re);
}

TEST(TimeDomainForward, FrequencyDomainChannelsOfAHalfSpaceCarryTheColeColePhaseAndAmplitude) {
  for (bool correction : {false, true}) {
    TaskTD t;
    // Both channels are at 2 Hz, hence the single angular frequency 2 * pi * 2 = 4 * pi below.
    // Channel 0 is checked as an amplitude, channel 1 as a phase.
    t.st.ChannelList = DynArray<Channel>{{4, 0, 0, 2.0, 4}, {5, 0, 0, 2.0, 5}};
    t.st.AngularFrequencies = arofdoubleM{4 * M_PI};
    // Each row still needs one weight per frequency. Being zero, the weights show that these
    // channels are not formed as weighted window sums.
    t.st.WindowWeights = ararofdoubleM{arofdoubleM{0.0}, arofdoubleM{0.0}};
    t.st.TwoFrequencyCorrection = correction;
    StateTD st = Read(t.Encode());
    PrepareInversionGridTD(st);
    BuildMeshTD(st);
    ForwardModelTD(st, true, nullptr);
    const double w = 4 * M_PI;
    const complex r1 = ColeColeComplexResistivity(w, 100, 0.2, 0.5, 0.4);
    const complex r3 = ColeColeComplexResistivity(3 * w, 100, 0.2, 0.5, 0.4);
    // The correction removes the part of the phase that grows in proportion to frequency: a phase
    // a * w gives 1.5 * a * w - 0.5 * a * 3 * w = 0. The forward model thus needs the triple
    // frequency too, although the task lists only w.
    const double phase =
        correction ? 1.5 * PhaseDegrees(r1) - 0.5 * PhaseDegrees(r3) : PhaseDegrees(r1);
    for (const Source& s : st.SourceList)
      for (int r = 0; r < s.ReceiverCount(); ++r) {
        EXPECT_NEAR(s.CalcWindows[r][1], phase, 1e-9) << correction;
        // The DC value stands for the real part, so the ratio is the modulus over the real part
        // and the geometry cancels again.
        EXPECT_NEAR(s.CalcWindows[r][0] / s.CalcDC[r], std::hypot(r1.re, r1.im) / r1.re, 1e-9);
      }
  }
}

}  // namespace
}  // namespace qv::engine64::td
