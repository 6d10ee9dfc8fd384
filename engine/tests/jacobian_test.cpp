#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/quadrupole_survey.h"
#include "engine/tests/forward_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using fixtures::ArrayType;
using testing_support::LoadFlatLine;

const std::vector<ArrayType> kFourArrays = {ArrayType::Wenner, ArrayType::DipoleDipole,
                                            ArrayType::PoleDipole, ArrayType::PolePole};

// Cells of the default grid (two per unit electrode spacing, layers from 0.25 growing
// by 1.1) close to the electrodes: right under one, beside the block, in it, below it.
const std::vector<std::pair<int, int>> kCellsNearElectrodes = {
    {14, 0}, {13, 1}, {15, 2}, {10, 5}, {16, 8}};

fixtures::FlatLineSurvey SmallLine(std::vector<ArrayType> arrays, int maxLevel = 3,
                                   bool withIP = false) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 16;
  o.spacing = 1.0;
  o.maxLevel = maxLevel;
  o.arrays = std::move(arrays);
  o.withIP = withIP;
  return fixtures::BuildFlatLineSurvey(o);
}

// A host whose stop request comes after a number of polls.
class StoppingHost : public HeadlessCalcHost {
 public:
  int pollsBeforeStop = -1;  // -1: never
  bool StopRequested() override { return pollsBeforeStop >= 0 && pollsBeforeStop-- == 0; }
};

// A calculation object set up as the inversion sets it up before its first Jacobian:
// grid, wavenumbers, mesh, one parameter per model cell, forward run, data norms.
struct JacobianRun {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope{messages};
  StoppingHost host;
  ResForwardInvers calc;

  explicit JacobianRun(int threads = 1) : calc(threads) { calc.SetHost(&host); }

  void Load(const fixtures::FlatLineSurvey& survey, bool secondary, bool wholeModel = false) {
    calc.secondaryScheme = secondary;
    LoadFlatLine(calc, survey, 1.0, 100.0);
    calc.busy = true;  // inside an inversion: no events; the whole model may widen
    calc.WholeModel = wholeModel;
    calc.groupsGiven = false;
  }
  // A conductive block under the middle of the line.
  void AddBlock(ararofdoubleM& grid, double value) {
    for (int c = 12; c <= 17; ++c)
      for (int r = 2; r <= 5; ++r) grid[c][r] = value;
  }
  void Prepare() {
    ASSERT_TRUE(calc.SetupWavenumbers(true));
    ASSERT_TRUE(calc.BuildMesh());
    ASSERT_TRUE(calc.AssignCellsFromPolygons());
    ASSERT_TRUE(calc.CalcForward(false));
    calc.IterationNumber = 1;
    calc.SetDataNormKinds();
  }
  float J(int p, int d) const { return calc.JacobianColumns[p]->GetValue(d); }
  int Parameter(int column, int row) const { return calc.cellMap.cellParameter[row][column]; }
  int Data() const { return DatumCount(calc.data); }
};

// The value of every datum as a function of the model: a forward run and what it
// measures on the inversion's scale.
using Measure = std::vector<double> (*)(ResForwardInvers&);

std::vector<double> LogApparent(ResForwardInvers& calc) {
  EXPECT_TRUE(calc.CalcForward(false));
  std::vector<double> out;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(std::log(s.appCalc[j]));
  return out;
}

// Central differences of `measure` in the model variable y of one cell of `grid` (to y
// and back by the given transform), y stepped by ln 1.01 (about 1 % in a resistivity).
template <class ToModel, class FromModel>
std::vector<double> FiniteDifference(ResForwardInvers& calc, ararofdoubleM& grid, int column,
                                     int row, Measure measure, ToModel toModel,
                                     FromModel fromModel) {
  const double value = grid[column][row];
  const double y = toModel(value), h = std::log(1.01);
  grid[column][row] = fromModel(y + h);
  const std::vector<double> up = measure(calc);
  grid[column][row] = fromModel(y - h);
  const std::vector<double> down = measure(calc);
  grid[column][row] = value;
  measure(calc);
  std::vector<double> out;
  for (std::size_t d = 0; d < up.size(); ++d) out.push_back((up[d] - down[d]) / (2.0 * h));
  return out;
}

// Every datum whose derivative matters (at least 5 % of the largest) within `tolerance`
// of it, and every other within tolerance of the largest.
void ExpectColumnMatches(const JacobianRun& run, int column, int firstRow,
                         const std::vector<double>& fd, double tolerance) {
  double largest = 0.0;
  for (const double v : fd) largest = std::max(largest, std::abs(v));
  ASSERT_GT(largest, 0.0);
  for (int d = 0; d < static_cast<int>(fd.size()); ++d) {
    const double j = run.J(column, firstRow + d);
    const double scale = std::abs(fd[d]) >= 0.05 * largest ? std::abs(fd[d]) : largest;
    EXPECT_NEAR(j, fd[d], tolerance * scale) << "datum " << d;
  }
}

// d ln rho_a / d y of a cell by the adjoint sums against central differences of the
// forward run, in both schemes, with ln rho and with the bounded transform (whose chain
// rule is dsigma/dy = -(drho/dy) / rho^2). The dipole-dipole data of the line have a
// negative potential difference, whose sign the derivative of ln |dV| needs.
TEST(Jacobian, MatchesCentralDifferencesOfTheForwardRun) {
  for (const bool secondary : {false, true})
    for (const bool bounded : {false, true}) {
      SCOPED_TRACE(std::string(secondary ? "secondary" : "total") + " scheme, " +
                   (bounded ? "bounded" : "ln rho"));
      JacobianRun run;
      CalcSettings settings;
      settings.Limbasedinv1 = bounded;
      settings.minres0 = 5.0;
      settings.maxres0 = 300.0;
      run.Load(SmallLine(kFourArrays), secondary);
      run.calc.ApplySettings(settings);
      ASSERT_TRUE(run.calc.ConfigureTransforms());
      run.AddBlock(run.calc.model, 30.0);
      run.Prepare();
      ASSERT_TRUE(run.calc.CalcJacobian());
      ResForwardInvers& calc = run.calc;
      for (const auto& [c, r] : kCellsNearElectrodes) {
        SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
        const std::vector<double> fd = FiniteDifference(
            calc, calc.model, c, r, LogApparent, [&](double x) { return calc.ResToModel(x); },
            [&](double y) { return calc.ModelToRes(y); });
        ExpectColumnMatches(run, run.Parameter(c, r), 0, fd, 0.01);
      }
    }
}

// The B electrode's terms with the B factor -1 (dV = V_A + V_B); and electrodes off the
// line, whose pairs each take the weight set of their strike offset (the per-pair form
// of the sums), with either B factor.
TEST(Jacobian, BFactorAndOffLinePairsMatchCentralDifferences) {
  const std::vector<fixtures::Quadrupole> readings = {{10.0, NoValue, 13.0, NoValue},
                                                      {10.0, NoValue, 17.0, NoValue},
                                                      {30.0, NoValue, 25.0, NoValue},
                                                      {10.0, 30.0, 17.0, 23.0},
                                                      {13.0, 17.0, 23.0, 25.0}};
  fixtures::FlatLineSurvey offLine = fixtures::BuildQuadrupoleSurvey(readings);
  auto lineY = [](double x) { return x == 13.0 ? 0.0 : x == 17.0 ? 3.0 : x == 25.0 ? -2.0 : 5.0; };
  for (source& s : offLine.data) {
    if (s.bIndex != NoElectrode) s.bY = 2.0;
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.mY[j] = lineY(s.mX[j]);
      if (s.nIndex[j] != NoElectrode) s.nY[j] = lineY(s.nX[j]);
    }
  }
  struct Case {
    int bFactor;
    bool offLineSurvey;
  };
  for (const Case& k : std::vector<Case>{{-1, false}, {1, true}, {-1, true}}) {
    SCOPED_TRACE("b " + std::to_string(k.bFactor) + (k.offLineSurvey ? ", off the line" : ""));
    JacobianRun run;
    ResForwardInvers& calc = run.calc;
    std::vector<std::pair<int, int>> cells = {{14, 0}, {15, 2}};
    if (k.offLineSurvey) {
      arofdoubleM gridX;
      for (int i = 0; i <= 80; ++i) gridX.Append(0.5 * i);
      testing_support::LoadSurvey(calc, offLine.data, offLine.electrodes, offLine.sourceElectrodes,
                                  gridX, testing_support::LayerDepths(0.5, 1.1, 20));
      ASSERT_TRUE(calc.Settings().OffLineElectrodes);
      calc.model = testing_support::UniformModel(gridX, calc.gridDepth, 100.0);
      calc.busy = true;
      calc.groupsGiven = false;
      for (int c = 36; c <= 44; ++c)
        for (int r = 1; r <= 4; ++r) calc.model[c][r] = 30.0;
      cells = {{26, 0}, {40, 2}, {34, 1}};
    } else {
      // Not Wenner: with B counted positive its symmetric readings cancel to nothing.
      run.Load(SmallLine({ArrayType::DipoleDipole, ArrayType::PoleDipole}), false);
      run.AddBlock(calc.model, 30.0);
    }
    calc.bCurrentFactor = k.bFactor;
    run.Prepare();
    ASSERT_TRUE(calc.CalcJacobian());
    for (const auto& [c, r] : cells) {
      SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
      const std::vector<double> fd = FiniteDifference(
          calc, calc.model, c, r, LogApparent, [&](double x) { return calc.ResToModel(x); },
          [&](double y) { return calc.ModelToRes(y); });
      ExpectColumnMatches(run, run.Parameter(c, r), 0, fd, 0.01);
    }
  }
}

// IP: d PseudoLog(eta_a) / d y, y the pseudo-log of a cell's polarizability; the
// unpolarised response stays that of the resistivity run.
std::vector<double> PseudoLogApparentIP(ResForwardInvers& calc) {
  EXPECT_TRUE(calc.CalcForward(false));
  std::vector<double> out;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      out.push_back(PseudoLog(calc.ipPseudoLogCoefficient, s.appCalc[j]));
  return out;
}

TEST(Jacobian, IPModeMatchesCentralDifferences) {
  for (const bool secondary : {false, true}) {
    SCOPED_TRACE(secondary ? "secondary" : "total");
    JacobianRun run;
    run.Load(SmallLine(kFourArrays, 3, true), secondary);
    ResForwardInvers& calc = run.calc;
    calc.ipPseudoLogCoefficient = 1.0;
    run.AddBlock(calc.model, 30.0);
    calc.modelRes = testing_support::UniformModel(calc.gridX, calc.gridDepth, 5.0);
    run.AddBlock(calc.modelRes, 20.0);
    run.Prepare();  // the resistivity run: the unpolarised response
    calc.SwapParameterSets();
    calc.ipMode = 1;
    ASSERT_TRUE(calc.CalcForward(false));
    ASSERT_TRUE(calc.CalcJacobian());
    for (const auto& [c, r] : kCellsNearElectrodes) {
      SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
      const std::vector<double> fd = FiniteDifference(
          calc, calc.model, c, r, PseudoLogApparentIP, [&](double x) { return calc.IPToModel(x); },
          [&](double y) { return calc.ModelToIP(y); });
      ExpectColumnMatches(run, run.Parameter(c, r), 0, fd, 0.01);
    }
  }
}

// The cross-gradient run with IP data: the resistivity block, then the IP block below and
// to the right of it, and the resistivity parameters' entries of the IP rows.
std::vector<double> PartnerIP(ResForwardInvers& calc) {
  EXPECT_TRUE(calc.CalcForward(false));  // the resistivity (unpolarised) response
  calc.SwapParameterSets();
  calc.ipMode = 1;
  EXPECT_TRUE(calc.CalcForward(false));
  std::vector<double> out;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      out.push_back(PseudoLog(calc.ipPseudoLogCoefficient, s.appCalc[j]));
  calc.SwapParameterSets();
  calc.ipMode = 0;
  return out;
}

TEST(Jacobian, JointIPPassMatchesCentralDifferences) {
  JacobianRun run;
  run.Load(SmallLine({ArrayType::Wenner, ArrayType::DipoleDipole}, 3, true), false);
  ResForwardInvers& calc = run.calc;
  calc.ipPseudoLogCoefficient = 1.0;
  calc.crossGradientJoint = true;
  calc.jointTerms.ChoosePartner(PartnerKind::IP);
  run.AddBlock(calc.model, 30.0);
  calc.modelRes = testing_support::UniformModel(calc.gridX, calc.gridDepth, 5.0);
  run.AddBlock(calc.modelRes, 20.0);
  run.Prepare();
  PartnerIP(calc);
  const int G = calc.parameterCount, N1 = run.Data();
  calc.MainParameterCount = G;
  calc.parameterCount = 2 * G;
  ASSERT_EQ(calc.dataRowCount, 2 * N1);
  ASSERT_TRUE(calc.CalcJacobian());
  const std::vector<float> resistivityBlock = [&] {
    std::vector<float> v;
    for (int d = 0; d < N1; ++d) v.push_back(run.J(run.Parameter(14, 0), d));
    return v;
  }();
  ASSERT_TRUE(calc.CalcJacobian(true));
  EXPECT_EQ(calc.ipMode, 0);
  EXPECT_EQ(calc.model[0][0], 100.0);  // the resistivity set is back

  for (const auto& [c, r] : std::vector<std::pair<int, int>>{{14, 0}, {15, 2}, {16, 8}}) {
    SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
    const int p = run.Parameter(c, r);
    const std::vector<double> byEta = FiniteDifference(
        calc, calc.modelRes, c, r, PartnerIP, [&](double x) { return calc.IPToModel(x); },
        [&](double y) { return calc.ModelToIP(y); });
    ExpectColumnMatches(run, G + p, N1, byEta, 0.01);
    const std::vector<double> byRho = FiniteDifference(
        calc, calc.model, c, r, PartnerIP, [&](double x) { return calc.ResToModel(x); },
        [&](double y) { return calc.ModelToRes(y); });
    ExpectColumnMatches(run, p, N1, byRho, 0.01);
  }
  // The resistivity rows keep the first pass's values.
  for (int d = 0; d < N1; ++d) EXPECT_EQ(run.J(run.Parameter(14, 0), d), resistivityBlock[d]);
}

// On a uniform half-space the data scale as 1/sigma, so the sensitivities of a datum to
// all model variables (d ln rho_a / d ln rho) sum to 1 when every element of the mesh
// belongs to a parameter: with "Whole model inv" the extension cells are parameters too;
// without it the edge cells carry the extension beyond them. Pole-pole data, whose only
// term is AM, sum to 1 as well.
TEST(Jacobian, HalfSpaceSensitivitiesSumToOne) {
  for (const bool secondary : {false, true})
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(std::string(secondary ? "secondary" : "total") + (whole ? ", whole model" : ""));
      JacobianRun run;
      run.Load(SmallLine(kFourArrays), secondary, whole);
      run.Prepare();
      ASSERT_TRUE(run.calc.CalcJacobian());
      if (whole) {
        EXPECT_GT(run.calc.model.Length(), run.calc.gridX.Length() - 1);
      }
      for (int d = 0; d < run.Data(); ++d) {
        double sum = 0.0;
        for (int p = 0; p < run.calc.parameterCount; ++p) sum += run.J(p, d);
        EXPECT_NEAR(sum, 1.0, 1e-3) << "datum " << d;
      }
    }
}

// Cells without a parameter add nothing; and the pool's workers build the same matrix,
// bit for bit, as one thread.
TEST(Jacobian, UnassignedCellsAndWorkers) {
  const fixtures::FlatLineSurvey line = SmallLine(kFourArrays);
  JacobianRun one(1), many(4);
  for (JacobianRun* run : {&one, &many}) {
    run->Load(line, true);
    run->AddBlock(run->calc.model, 30.0);
    run->Prepare();
    // Cell (14, 0) keeps its parameter number but is no longer inverted.
    run->calc.cellMap.cellParameter[0][14] = NoParameter;
    ASSERT_TRUE(run->calc.CalcJacobian());
  }
  const int p = 14;  // the first row's parameters are numbered by column
  ASSERT_EQ(one.Parameter(15, 0), 15);
  for (int d = 0; d < one.Data(); ++d) EXPECT_EQ(one.J(p, d), 0.0f);
  for (int q = 0; q < one.calc.parameterCount; ++q)
    for (int d = 0; d < one.Data(); ++d) ASSERT_EQ(one.J(q, d), many.J(q, d)) << q << " " << d;
}

// Static-shift columns stay zero on iterations 1 to 3 and then hold 1 in the rows of
// their group's data.
TEST(Jacobian, StaticShiftColumnsFromTheFourthIteration) {
  JacobianRun run;
  run.Load(SmallLine({ArrayType::DipoleDipole}, 6), false);
  run.Prepare();
  ResForwardInvers& calc = run.calc;
  calc.staticShiftMode = 1;
  calc.firstStaticShift = calc.parameterCount;
  calc.BuildStaticShiftGroups();
  ASSERT_GE(calc.staticShifts.Length(), 2);
  const int s0 = calc.firstStaticShift;
  for (const int iteration : {3, 4}) {
    calc.IterationNumber = iteration;
    ASSERT_TRUE(calc.CalcJacobian());
    for (int g = 0; g < calc.staticShifts.Length(); ++g)
      for (int d = 0; d < run.Data(); ++d) {
        const bool member = iteration > 3 && calc.staticShiftGroup[d] == g;
        EXPECT_EQ(run.J(s0 + g, d), member ? 1.0f : 0.0f) << "group " << g << " datum " << d;
      }
  }
}

// A stop request ends the sums at the next check: the columns hold part of them, the
// working sets of a joint pass are restored.
TEST(Jacobian, StopRequestLeavesPartialSums) {
  JacobianRun run;
  run.Load(SmallLine({ArrayType::Wenner, ArrayType::DipoleDipole}, 3, true), false);
  ResForwardInvers& calc = run.calc;
  calc.ipPseudoLogCoefficient = 1.0;
  calc.crossGradientJoint = true;
  calc.jointTerms.ChoosePartner(PartnerKind::IP);
  calc.modelRes = testing_support::UniformModel(calc.gridX, calc.gridDepth, 5.0);
  run.Prepare();
  PartnerIP(calc);
  const int G = calc.parameterCount;
  calc.parameterCount = 2 * G;
  ASSERT_TRUE(calc.CalcJacobian());
  const float full = run.J(14, 0);

  run.host.pollsBeforeStop = 3;  // the second wavenumber's first check
  EXPECT_FALSE(calc.CalcJacobian());
  EXPECT_TRUE(calc.stopRequest);
  const float partial = run.J(14, 0);
  EXPECT_NE(partial, 0.0f);
  EXPECT_NE(partial, full);

  calc.stopRequest = false;
  run.host.pollsBeforeStop = 0;
  EXPECT_FALSE(calc.CalcJacobian(true));
  EXPECT_EQ(calc.ipMode, 0);
  EXPECT_EQ(calc.model[0][0], 100.0);
  EXPECT_EQ(calc.modelRes[0][0], 5.0);
  EXPECT_TRUE(run.messages.Messages().empty());
}

// Without a forward run of the current model, or with a parameter map of another grid,
// nothing is computed.
TEST(Jacobian, RefusesWithoutForwardStateOrParameters) {
  JacobianRun run;
  run.Load(SmallLine({ArrayType::Wenner}), false);
  run.Prepare();
  run.calc.data[0].dvCalc = arofdoubleM();
  EXPECT_FALSE(run.calc.CalcJacobian());
  run.Prepare();
  run.calc.cellMap.cellParameter[0] = arofintM(3);
  EXPECT_FALSE(run.calc.CalcJacobian());
  EXPECT_EQ(run.messages.Messages().size(), 2u);
}

}  // namespace
}  // namespace qv
