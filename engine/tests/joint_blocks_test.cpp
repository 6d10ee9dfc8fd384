#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/joint/gm_term.h"
#include "engine/joint/mt_term.h"
#include "engine/joint/tem_term.h"
#include "engine/mt_forward.h"
#include "engine/refraction_solver.h"
#include "engine/res_forward_invers.h"
#include "engine/tem/tests/loop_station.h"
#include "engine/tests/gm_observation_support.h"
#include "engine/tests/inversion_run_support.h"
#include "engine/tests/picks_observation_support.h"

// The blocks of the cross-gradient partners in the joint system: every partner's block
// sits in the partner columns (from MainParameterCount) and the partner rows (from the
// main data's count), and holds the central differences of the partner's own forward
// there. A block moved by one row or one column fails here.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// Picks of a two-layer velocity model (0.5 m/ms above 1.5 m, 2 m/ms below) on the grid,
// and the partner's start velocities spanning it.
void ObservePicks(InversionRun& run) {
  inversion_run_testing::ObserveTwoLayerPicks(run, 6, 2);
  run.calc.partnerTopVelocity = 0.5;
  run.calc.partnerBottomVelocity = 2.0;
}

// Points every 1.5 m, 0.5 m above the ground; observed values of a dense (1 g/cm³) or
// susceptible (0.05 SI) block.
void ObserveGravityMagnetics(InversionRun& run, int kind) {
  inversion_run_testing::ObserveGMBlock(run, kind, 1.5, 15);
}

// Columns of their own with the values of `columns`.
arTSSEVector CopyOfColumns(const arTSSEVector& columns) {
  arTSSEVector copy(columns.Length());
  for (int c = 0; c < copy.Length(); ++c) {
    copy[c] = std::make_shared<TSSEVector>(columns[c]->Length());
    copy[c]->Assign(*columns[c]);
  }
  return copy;
}

bool SameValues(const arTSSEVector& a, const arTSSEVector& b) {
  for (int c = 0; c < a.Length(); ++c)
    for (int r = 0; r < a[c]->Length(); ++r)
      if (a[c]->GetValue(r) != b[c]->GetValue(r)) return false;
  return true;
}

// The calculated data of a term on the resistivity model when the cells of one group
// have `base`'s resistivity times e^delta (the model is left so).
arofdoubleM SharedModelData(ResForwardInvers& calc, JointTerm& term, const ararofdoubleM& base,
                            const Points& group, double delta) {
  calc.model = InversionRun::CopyOf(base);
  for (const IntPoint& cell : group) calc.model[cell.x][cell.y] *= std::exp(delta);
  term.TakeModel(calc.model);
  EXPECT_TRUE(term.Forward());
  arofdoubleM observed, calculated;
  term.Data(observed, calculated);
  return calculated;
}

// The rows row0 .. of one Jacobian column against the central differences (up - down) /
// 2h of the term's data: each within `relative` of its own size plus `ofLargest` of the
// column's largest difference. Adds the column's largest difference to `largest` (as a
// maximum) and its non-zero differences to `nonZero`.
void HoldsCentralDifferences(const TSSEVector& column, int row0, const arofdoubleM& up,
                             const arofdoubleM& down, double h, double relative, double ofLargest,
                             const char* rowName, double& largest, int& nonZero) {
  const int rows = up.Length();
  ASSERT_EQ(down.Length(), rows);
  ASSERT_GE(column.Length(), row0 + rows);
  double scale = 0.0;
  for (int i = 0; i < rows; ++i) scale = std::max(scale, std::abs(up[i] - down[i]) / (2 * h));
  largest = std::max(largest, scale);
  for (int i = 0; i < rows; ++i) {
    const double fd = (up[i] - down[i]) / (2 * h);
    if (fd != 0.0) ++nonZero;
    ASSERT_NEAR(column.GetValue(row0 + i), fd, relative * std::abs(fd) + ofLargest * scale + 1e-9)
        << rowName << " row " << i;
  }
}

struct PartnerCase {
  const char* name;
  int partner;  // what the run's history reports
  bool withIP;  // the survey carries IP twins
  // Observed data of the partner and the switch that joins it.
  std::function<void(InversionRun&)> prepare;
  // Step of the central differences on the partner's model variable.
  double h;
  // The main columns have no entries in the partner rows (false: the IP rows depend on
  // the resistivity too).
  bool mainColumnsEmptyInPartnerRows;
};

std::vector<PartnerCase> Partners() {
  return {
      {"seismic", 0, false,
       [](InversionRun& run) {
         ObservePicks(run);
         run.Settings([](CalcSettings& s) { s.Seismic2 = true; });
       },
       1e-4, true},
      {"gravity", 1, false,
       [](InversionRun& run) {
         ObserveGravityMagnetics(run, 0);
         run.Settings([](CalcSettings& s) { s.Gravitydata1 = true; });
       },
       1e-3, true},
      {"magnetics", 2, false,
       [](InversionRun& run) {
         ObserveGravityMagnetics(run, 1);
         run.Settings([](CalcSettings& s) { s.Magneticdata1 = true; });
       },
       1e-3, true},
      {"IP", 3, true,
       [](InversionRun& run) {
         run.calc.modelRes = run.Uniform(2.0);
         inversion_run_testing::AddBlock(run.calc.modelRes, 8.0);
         run.calc.ipPseudoLogCoefficient = 1.0;
         run.Settings([](CalcSettings& s) { s.IPdata1 = true; });
       },
       1e-4, false},
  };
}

TEST(JointBlocks, EveryPartnersBlockHoldsTheCentralDifferencesOfItsForwardAtItsPlace) {
  for (const PartnerCase& c : Partners()) {
    SCOPED_TRACE(c.name);
    InversionRun run(24, c.withIP);
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 300.0);
    run.ObserveResistivity(truth, run.Uniform(100.0));
    c.prepare(run);
    ResForwardInvers& calc = run.calc;
    ASSERT_TRUE(calc.SetUpInversion());
    ASSERT_TRUE(calc.crossGradientJoint);
    calc.IterationNumber = 1;
    ASSERT_TRUE(calc.PrepareIterationSystem());
    ASSERT_TRUE(run.messages.Messages().empty());

    const int N1 = calc.receiverTotal, G = calc.MainParameterCount;
    const int rows = calc.partnerCalculated.Length();
    ASSERT_GT(rows, 0);
    ASSERT_EQ(calc.dataRowCount, N1 + rows);
    ASSERT_EQ(calc.JacobianColumns.Length(), calc.parameterCount);
    ASSERT_GE(calc.parameterCount, 2 * G);

    // The partner's calculated data with the partner cells of group k moved by delta.
    const arPoints& groups = calc.cellMap.parameterCells;
    const ararofdoubleM base = InversionRun::CopyOf(calc.partnerGrid);
    auto dataWith = [&](int k, double delta) {
      calc.partnerGrid = InversionRun::CopyOf(base);
      for (const IntPoint& cell : groups[k])
        calc.partnerGrid[cell.x][cell.y] = base[cell.x][cell.y] + delta;
      EXPECT_TRUE(calc.RunPartnerForward());
      return calc.partnerCalculated.Clone();
    };

    double largest = 0.0;
    int nonZero = 0;
    for (int k : {0, G / 3, G / 2, 2 * G / 3, G - 1}) {
      SCOPED_TRACE("partner parameter " + std::to_string(k));
      const arofdoubleM up = dataWith(k, c.h), down = dataWith(k, -c.h);
      ASSERT_EQ(up.Length(), rows);
      const TSSEVector& column = *calc.JacobianColumns[G + k];
      ASSERT_EQ(column.Length(), calc.dataRowCount);
      ASSERT_NO_FATAL_FAILURE(HoldsCentralDifferences(column, N1, up, down, c.h, 2e-3, 1e-4,
                                                      "partner", largest, nonZero));
      // The partner's model does not reach the main data.
      for (int d = 0; d < N1; ++d) ASSERT_EQ(column.GetValue(d), 0.0f) << "main row " << d;
    }
    EXPECT_GT(largest, 0.0);
    calc.partnerGrid = InversionRun::CopyOf(base);
    ASSERT_TRUE(calc.RunPartnerForward());

    // Nor does the main model reach the partner's data, unless the partner shares it.
    if (c.mainColumnsEmptyInPartnerRows) {
      for (int p = 0; p < G; ++p)
        for (int i = 0; i < rows; ++i)
          ASSERT_EQ(calc.JacobianColumns[p]->GetValue(N1 + i), 0.0f) << p << " " << i;
    }
  }
}

// Four stations over a conductive block observing 50 ohm-m and 50 degrees in both modes,
// joined with TM and TE inverted as separate data (and, with `shifts`, static shifts);
// the set-up of the first iteration's joint system done.
void JoinMTStations(InversionRun& run, MTForwardInvers2d& first, MTForwardInvers2d& second,
                    bool shifts) {
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 10.0);
  run.ObserveResistivity(truth, truth);
  for (const double f : {3e4, 1e5, 3e5}) first.omegas.Append(2.0 * std::numbers::pi * f);
  const int nf = first.omegas.Length();
  first.stations = tstations(4);
  for (int s = 0; s < 4; ++s) {
    tstation& st = first.stations[s];
    st.x = 4.0 + 5.0 * s;
    for (int m = 0; m < 2; ++m) {
      st.rhoObserved[m] = arofdoubleM(nf, 50.0);
      st.phaseObserved[m] = arofdoubleM(nf, 50.0);
      st.rhoWeights[m] = arofdoubleM(nf, 1.0);
      st.phaseWeights[m] = arofdoubleM(nf, 1.0);
    }
  }
  ResForwardInvers& calc = run.calc;
  calc.jointTerms.Put(std::make_unique<MTTerm>(calc.jointRows, &first, &second));
  run.Settings([&](CalcSettings& s) {
    s.MTJoint = true;
    s.Mmode1 = true;
    s.Emode1 = true;
    s.MTStaticShifts = shifts;
  });
  ASSERT_TRUE(calc.SetUpInversion());
  calc.IterationNumber = 1;
  ASSERT_TRUE(calc.PrepareIterationSystem());
  ASSERT_TRUE(run.messages.Messages().empty());
}

// The MT stations share the resistivity model: their block sits in the main columns, in
// the rows after the main data (from MTRowOffset), and holds the central differences of
// the stations' own forward in ln rho of one cell group.
TEST(JointBlocks, TheMTBlockHoldsTheCentralDifferencesOfItsForwardAtItsPlace) {
  InversionRun run(24);
  MTForwardInvers2d first(nullptr), second(nullptr);
  ASSERT_NO_FATAL_FAILURE(JoinMTStations(run, first, second, false));
  ResForwardInvers& calc = run.calc;
  const int nf = first.omegas.Length();
  MTTerm& term = *calc.MagnetotelluricTerm();
  ASSERT_TRUE(term.BothModes());
  const int rows = term.RowCount(), row0 = calc.MTRowOffset, G = calc.MainParameterCount;
  ASSERT_EQ(rows, 4 * nf * 4);
  ASSERT_EQ(row0, calc.receiverTotal);
  ASSERT_EQ(calc.dataRowCount, row0 + rows);
  ASSERT_EQ(term.ParameterCount(), 0);

  // The stations' calculated data with the resistivity of group k times e^delta.
  const arPoints& groups = calc.cellMap.parameterCells;
  const ararofdoubleM base = InversionRun::CopyOf(calc.model);
  auto dataWith = [&](int k, double delta) {
    return SharedModelData(calc, term, base, groups[k], delta);
  };
  const double h = 1e-3;
  double largest = 0.0;
  int nonZero = 0;
  for (int k : {0, G / 3, G / 2, 2 * G / 3, G - 1}) {
    SCOPED_TRACE("parameter " + std::to_string(k));
    const arofdoubleM up = dataWith(k, h), down = dataWith(k, -h);
    ASSERT_EQ(up.Length(), rows);
    const TSSEVector& column = *calc.JacobianColumns[k];
    ASSERT_EQ(column.Length(), calc.dataRowCount);
    ASSERT_NO_FATAL_FAILURE(
        HoldsCentralDifferences(column, row0, up, down, h, 2e-2, 1e-3, "MT", largest, nonZero));
  }
  EXPECT_GT(largest, 0.0);
  calc.model = InversionRun::CopyOf(base);
}

// With static shifts the MT term has columns of its own after every other parameter:
// per inverted mode and station one shift of the calculated ln rho_a. Each shift column
// holds the central differences of the stations' data in that shift, in every row of the
// joint system (1 in its station's apparent resistivities of its mode, 0 elsewhere).
TEST(JointBlocks, TheMTStaticShiftColumnsHoldTheCentralDifferencesOfTheStationsData) {
  InversionRun run(24);
  MTForwardInvers2d first(nullptr), second(nullptr);
  ASSERT_NO_FATAL_FAILURE(JoinMTStations(run, first, second, true));
  ResForwardInvers& calc = run.calc;
  MTTerm& term = *calc.MagnetotelluricTerm();
  const int S = first.stations.Length(), G = calc.MainParameterCount;
  ASSERT_TRUE(term.BothModes());
  ASSERT_EQ(term.ParameterCount(), 2 * S);
  ASSERT_EQ(calc.firstMTStaticShift, G);
  ASSERT_EQ(calc.parameterCount, G + 2 * S);
  ASSERT_EQ(calc.JacobianColumns.Length(), calc.parameterCount);
  const int row0 = calc.MTRowOffset, rows = term.RowCount(), N = calc.dataRowCount;
  ASSERT_EQ(N, row0 + rows);

  auto dataWith = [&](int k, double value) {
    term.SetShift(k, value);
    arofdoubleM observed, calculated;
    term.Data(observed, calculated);
    return calculated;
  };
  const double h = 1e-3;
  for (int k = 0; k < term.ParameterCount(); ++k) {
    SCOPED_TRACE("shift " + std::to_string(k));
    EXPECT_EQ(term.ShiftMode(k), k < S ? first.mode : 1 - first.mode);
    const double at = 0.1 * k;  // the differences about a shift that is not 0
    const arofdoubleM up = dataWith(k, at + h), down = dataWith(k, at - h);
    term.SetShift(k, 0.0);
    const TSSEVector& column = *calc.JacobianColumns[calc.firstMTStaticShift + k];
    ASSERT_EQ(column.Length(), N);
    for (int i = 0; i < row0; ++i) ASSERT_EQ(column.GetValue(i), 0.0f) << "main row " << i;
    int touched = 0;
    for (int i = 0; i < rows; ++i) {
      const double fd = (up[i] - down[i]) / (2 * h);
      ASSERT_NEAR(column.GetValue(row0 + i), fd, 1e-6) << "MT row " << i;
      touched += fd != 0.0;
    }
    EXPECT_EQ(touched, first.omegas.Length());
  }
}

// Two loop soundings over the line of a conductive block, joined to the resistivity
// inversion and set up for its first iteration.
struct TDEMRun {
  InversionRun run{24};
  tem::TEMData data;
  tem::TEMTables tables;
  tem::TEMModelSettings settings;
  const arofdoubleM times{1e-7, 3e-7, 1e-6, 3e-6, 1e-5};

  TDEMRun() {
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 10.0);
    run.ObserveResistivity(truth, truth);
    data.TEMProfile.ChannelList = times;
    data.TEMProfile.SecondChannelList = arofdoubleM(times.Length(), 1.0);
    for (const double x : {8.5, 14.5})
      data.TEMProfile.TEMStations.Append(tem::test_stations::LoopStation(x, times));
    ResForwardInvers& calc = run.calc;
    calc.jointTerms.Put(std::make_unique<TEMTerm>(calc.jointRows, data, tables, settings));
  }

  // The pseudo-log's linear zone a fifth of the smallest response, the system of the
  // first iteration; false when a step refused.
  bool Prepare() {
    ResForwardInvers& calc = run.calc;
    calc.SetupTDEMJoint();
    if (!calc.UpdateTEMStationModels()) return false;
    double smallest = 1e300;
    for (const tem::StationData& st : data.TEMProfile.TEMStations)
      for (const double v : st.CalculatedValues[1][0]) smallest = std::min(smallest, std::abs(v));
    settings.TEMLinearZone = smallest / 5;
    run.Settings([](CalcSettings& s) { s.InvertTDEMdata1 = true; });
    if (!calc.SetUpInversion() || !calc.tdemJoint) return false;
    calc.IterationNumber = 1;
    return calc.PrepareIterationSystem();
  }
};

// The TDEM soundings share the resistivity model too: their block sits in the main
// columns, in the rows after the main data (from TEMRowOffset), and holds the central
// differences of the stations' own responses on the inversion's scale in ln rho of one
// cell group.
TEST(JointBlocks, TheTDEMBlockHoldsTheCentralDifferencesOfItsForwardAtItsPlace) {
  TDEMRun t;
  ASSERT_TRUE(t.Prepare());
  ASSERT_TRUE(t.run.messages.Messages().empty());
  ResForwardInvers& calc = t.run.calc;
  TEMTerm& term = *calc.TDEMTerm();
  const int rows = term.RowCount(), row0 = calc.TEMRowOffset, G = calc.MainParameterCount;
  ASSERT_EQ(rows, 2 * t.times.Length());
  ASSERT_EQ(row0, calc.receiverTotal);
  ASSERT_EQ(calc.dataRowCount, row0 + rows);
  ASSERT_EQ(term.ParameterCount(), 0);
  ASSERT_EQ(calc.JacobianColumns.Length(), G);

  // The groups of the footprints' edge cells (a shift by one column moves a partial
  // cell's weight or one from outside the footprint there), and the last group, outside
  // every footprint.
  std::vector<int> groups{G - 1};
  for (const DynArray<DynArray<tem::TEMLayerCell>>& layers : term.TEMLayerCells)
    for (const int r : {0, 6}) {
      ASSERT_GT(layers[r].Length(), 1);
      for (const tem::TEMLayerCell& cell : {layers[r][0], layers[r][layers[r].High()]}) {
        const int k = calc.cellMap.cellParameter[r][cell.column];
        if (k >= 0 && std::find(groups.begin(), groups.end(), k) == groups.end())
          groups.push_back(k);
      }
    }
  ASSERT_GE(groups.size(), 7u);

  // The stations' calculated data with the resistivity of group k times e^delta.
  const arPoints& cells = calc.cellMap.parameterCells;
  const ararofdoubleM base = InversionRun::CopyOf(calc.model);
  auto dataWith = [&](int k, double delta) {
    return SharedModelData(calc, term, base, cells[k], delta);
  };
  const double h = 1e-4;
  double largest = 0.0;
  int nonZero = 0;
  for (const int k : groups) {
    SCOPED_TRACE("parameter " + std::to_string(k));
    const arofdoubleM up = dataWith(k, h), down = dataWith(k, -h);
    ASSERT_EQ(up.Length(), rows);
    const TSSEVector& column = *calc.JacobianColumns[k];
    ASSERT_EQ(column.Length(), calc.dataRowCount);
    ASSERT_NO_FATAL_FAILURE(
        HoldsCentralDifferences(column, row0, up, down, h, 2e-3, 1e-4, "TDEM", largest, nonZero));
  }
  EXPECT_GT(largest, 0.0);
  EXPECT_GT(nonZero, rows);
  calc.model = InversionRun::CopyOf(base);
  ASSERT_TRUE(calc.UpdateTEMStationModels());
}

// The TDEM block is refused too where it does not fit, and at its place it gives the
// rows the run's Jacobian holds.
TEST(JointBlocks, ATDEMBlockThatDoesNotFitIsRefusedWithAMessage) {
  TDEMRun t;
  ASSERT_TRUE(t.Prepare());
  ResForwardInvers& calc = t.run.calc;
  const TEMTerm& term = *calc.TDEMTerm();
  const int row0 = calc.TEMRowOffset;
  struct Case {
    const char* what;
    int row0, col0;
  };
  for (const Case& c : {Case{"one row down", row0 + 1, 0}, Case{"one column right", row0, 1}}) {
    SCOPED_TRACE(c.what);
    t.run.messages.Reset();
    arTSSEVector columns = CopyOfColumns(calc.JacobianColumns);
    EXPECT_FALSE(term.AddJacobianBlock(columns, c.row0, c.col0));
    ASSERT_EQ(t.run.messages.Messages().size(), 1u);
    EXPECT_NE(t.run.messages.Messages()[0].find("TDEM block"), std::string::npos)
        << t.run.messages.Messages()[0];
    EXPECT_TRUE(SameValues(columns, calc.JacobianColumns));
  }
  // The block adds to what is there: at its place in columns without it, the run's rows.
  t.run.messages.Reset();
  arTSSEVector columns = CopyOfColumns(calc.JacobianColumns);
  for (const TSSEVectorRef& column : columns)
    for (int r = row0; r < column->Length(); ++r) column->Data()[r] = 0.0f;
  EXPECT_FALSE(SameValues(columns, calc.JacobianColumns));
  EXPECT_TRUE(term.AddJacobianBlock(columns, row0, 0));
  EXPECT_TRUE(t.run.messages.Messages().empty());
  EXPECT_TRUE(SameValues(columns, calc.JacobianColumns));
}

// Every term's rows carry its method's weight at its place in the joint system: the
// partner's rows balanced against the main data by sqrt(N1 / N2), the TDEM and MT rows
// as they are.
TEST(JointBlocks, EveryTermsRowsCarryItsMethodsWeightAtItsPlace) {
  // Seismic 2, gravity 3, magnetics 4 taken at a tenth; IP 0.3 of its main datum's.
  const double partnerWeight[] = {2.0, 3.0, 0.4, 0.3};
  for (const PartnerCase& c : Partners()) {
    SCOPED_TRACE(c.name);
    InversionRun run(24, c.withIP);
    run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
    c.prepare(run);
    run.Settings([](CalcSettings& s) {
      s.SeismicDataWeight = 2.0;
      s.GravityDataWeight = 3.0;
      s.MagneticDataWeight = 4.0;
    });
    ResForwardInvers& calc = run.calc;
    ASSERT_TRUE(calc.SetUpInversion());
    calc.IterationNumber = 1;
    ASSERT_TRUE(calc.PrepareIterationSystem());
    const int N1 = calc.receiverTotal, N2 = calc.dataRowCount - N1;
    ASSERT_EQ(calc.jointTerms.Layout().size(), 1u);
    const JointPlace& place = calc.jointTerms.Layout()[0];
    ASSERT_EQ(place.term, calc.CrossGradientTerm());
    ASSERT_EQ(place.row0, N1);
    ASSERT_EQ(place.term->RowCount(), N2);
    ASSERT_GT(N2, 3);
    const double balance = std::sqrt(static_cast<double>(N1) / N2);
    for (int i = 0; i < N2; ++i) {
      double w = partnerWeight[c.partner];
      if (c.partner == 0) w *= calc.jointRows.seismicPickUsable[i] ? 1.0 : 0.0;
      if (c.partner == 3) w *= calc.baseWeights[i];
      ASSERT_DOUBLE_EQ(calc.baseWeights[N1 + i], w * balance) << "row " << i;
      ASSERT_EQ(calc.DatumKind[N1 + i], PartnerDatum) << "row " << i;
    }
  }

  {
    SCOPED_TRACE("MT");
    InversionRun run(24);
    run.Settings([](CalcSettings& s) {
      s.MTWeight = 2.0;
      s.MTResistivityWeight = 0.5;
    });
    MTForwardInvers2d first(nullptr), second(nullptr);
    ASSERT_NO_FATAL_FAILURE(JoinMTStations(run, first, second, false));
    const ResForwardInvers& calc = run.calc;
    const int row0 = calc.MTRowOffset, rows = calc.MagnetotelluricTerm()->RowCount();
    ASSERT_EQ(row0, calc.receiverTotal);
    ASSERT_EQ(calc.baseWeights.Length(), row0 + rows);
    // Both modes' apparent resistivities, then their phases.
    for (int i = 0; i < rows; ++i) {
      const bool resistivity = i < rows / 2;
      ASSERT_EQ(calc.baseWeights[row0 + i], resistivity ? 2.0 * 0.5 : 2.0) << "row " << i;
      ASSERT_EQ(calc.DatumKind[row0 + i], resistivity ? MTResistivityDatum : MTPhaseDatum);
    }
  }

  {
    SCOPED_TRACE("TDEM");
    TDEMRun t;
    t.run.Settings([](CalcSettings& s) { s.TDEMDataWeight = 5.0; });
    ASSERT_TRUE(t.Prepare());
    const ResForwardInvers& calc = t.run.calc;
    const int row0 = calc.TEMRowOffset, rows = calc.TDEMTerm()->RowCount();
    ASSERT_EQ(row0, calc.receiverTotal);
    ASSERT_EQ(calc.baseWeights.Length(), row0 + rows);
    const std::int32_t kind = t.data.TEMTimeDomain ? TEMFirstListDatum : TEMSecondListDatum;
    for (int i = 0; i < rows; ++i) {
      ASSERT_EQ(calc.baseWeights[row0 + i], 5.0) << "row " << i;
      ASSERT_EQ(calc.DatumKind[row0 + i], kind) << "row " << i;
    }
  }
}

// A term's block that does not fit where it is asked for is refused with a message, and
// nothing is written: neither clipped at the end of a column nor dropped for a missing one.
TEST(JointBlocks, ABlockThatDoesNotFitIsRefusedWithAMessage) {
  InversionRun run(24);
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  ObserveGravityMagnetics(run, 0);
  run.Settings([](CalcSettings& s) { s.Gravitydata1 = true; });
  ResForwardInvers& calc = run.calc;
  ASSERT_TRUE(calc.SetUpInversion());
  calc.IterationNumber = 1;
  ASSERT_TRUE(calc.PrepareIterationSystem());
  const GMTerm& term = *calc.GravityMagneticTerm();
  const int N1 = calc.receiverTotal, G = calc.MainParameterCount;
  ASSERT_EQ(term.RowCount(), calc.dataRowCount - N1);
  ASSERT_EQ(term.ParameterCount(), G);

  auto columnsCopy = [&] { return CopyOfColumns(calc.JacobianColumns); };
  struct Case {
    const char* what;
    int row0, col0;
  };
  for (const Case& c : {Case{"one row down", N1 + 1, G}, Case{"one column right", N1, G + 1},
                        Case{"before the first row", -1, G}}) {
    SCOPED_TRACE(c.what);
    run.messages.Reset();
    arTSSEVector columns = columnsCopy();
    // Columns beyond the system's end are missing, not silently skipped.
    EXPECT_FALSE(term.AddJacobianBlock(columns, c.row0, c.col0));
    ASSERT_EQ(run.messages.Messages().size(), 1u);
    EXPECT_NE(run.messages.Messages()[0].find("Gravity block"), std::string::npos)
        << run.messages.Messages()[0];
    EXPECT_TRUE(SameValues(columns, calc.JacobianColumns));
  }
  run.messages.Reset();
  arTSSEVector columns = columnsCopy();
  EXPECT_TRUE(term.AddJacobianBlock(columns, N1, G));
  EXPECT_TRUE(run.messages.Messages().empty());
  EXPECT_TRUE(SameValues(columns, calc.JacobianColumns));  // the same block at its place

  // A missing column inside the block is refused too.
  columns[G + 3].reset();
  EXPECT_FALSE(JointBlockFits(columns, N1, G, term.RowCount(), G, "Test"));
  EXPECT_EQ(run.messages.Messages().size(), 1u);
}

// The seismic block is refused the same way: its place moved down by one row, the block
// would not fit the system sized for its picks.
TEST(JointBlocks, ASeismicBlockThatDoesNotFitIsRefusedWithAMessage) {
  InversionRun run(24);
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  ObservePicks(run);
  run.Settings([](CalcSettings& s) { s.Seismic2 = true; });
  ResForwardInvers& calc = run.calc;
  ASSERT_TRUE(calc.SetUpInversion());
  calc.IterationNumber = 1;
  ASSERT_TRUE(calc.PrepareIterationSystem());
  ASSERT_TRUE(run.messages.Messages().empty());
  const int N1 = calc.receiverTotal;
  const float before = calc.JacobianColumns[calc.MainParameterCount]->GetValue(N1);
  const JointPlace* place = calc.jointTerms.PlaceOf<RefractionTerm>();
  ASSERT_NE(place, nullptr);
  ASSERT_EQ(place->row0, N1);
  calc.jointTerms.Join({place->term, N1 + 1, place->col0, place->modelGrid});
  EXPECT_FALSE(calc.AddJointBlocks());
  ASSERT_EQ(run.messages.Messages().size(), 1u);
  EXPECT_NE(run.messages.Messages()[0].find("Seismic block"), std::string::npos);
  EXPECT_EQ(calc.JacobianColumns[calc.MainParameterCount]->GetValue(N1), before);
}

}  // namespace
}  // namespace qv
