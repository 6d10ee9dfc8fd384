/*
 * Sets up a small survey, lets one or two MTForwardInvers2d objects fill a Jacobian, and
 * recomputes the same derivatives by scaling one parameter's resistivity up and down. JacobianOf
 * keeps the order this needs: prepare the grids, number the data, run once without sensitivities,
 * prepare the factors and columns, then run with them. Where TM and TE objects work together they
 * share one station list and one set of columns. The datum list it fills says which station,
 * period and quantity a row belongs to, so that DatumValue can be asked for the same datum after
 * each changed run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/mt_forward.h"
#include "engine/worker_pool.h"

// The MT rows of the joint Jacobian against central differences of the transformed data
// in ln rho, and the pool against the serial run.
namespace qv {
namespace {

// What one Jacobian row stands for. The kinds are 0 apparent resistivity, 1 phase, 2 and 3 the
// real and imaginary part of the tipper; -1 is a row nobody has claimed.
struct Datum {
  int kind, mode, station, f;
};

// A conductive block under a resistive cover, four parameters (one of them a top cell,
// whose resistivity also enters the TM surface terms), three stations (between nodes,
// on a node, between nodes) and two periods.
struct Survey {
  arofdoubleM x{0, 100, 200, 300, 400};
  arofdoubleM depths{0, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  ararofdoubleM rho;
  // Indexed by row, then column, the reverse of rho. -1 marks a cell that belongs to no parameter
  // and stays fixed.
  ararofintM cellParameter;
  arPoints parameterCells;
  tstations stations;
  arofdoubleM omegas{2.0 * std::numbers::pi / 0.1, 2.0 * std::numbers::pi / 2.0};

  Survey() {
    const int columns = x.Length() - 1, rows = depths.Length() - 1;
    rho = ararofdoubleM(columns);
    for (int c = 0; c < columns; ++c) {
      rho[c] = arofdoubleM(rows, 100.0);
      rho[c][0] = 60.0 + 20.0 * c;
    }
    rho[1][2] = rho[2][2] = rho[2][3] = 10.0;
    cellParameter = ararofintM(rows);
    for (arofintM& r : cellParameter) r = arofintM(columns, -1);
    const IntPoint cells[] = {{1, 2}, {2, 2}, {2, 3}, {1, 0}};  // (column, row)
    parameterCells = arPoints(4);
    for (int p = 0; p < 4; ++p) {
      cellParameter[cells[p].y][cells[p].x] = p;
      parameterCells[p] = Points{cells[p]};
    }
    stations = tstations(3);
    const double sx[] = {150.0, 200.0, 275.0};
    for (int s = 0; s < 3; ++s) {
      tstation& st = stations[s];
      st.x = sx[s];
      // A datum without an observed value gets no row, so both modes are filled whatever mode a
      // case runs.
      for (int m = 0; m < 2; ++m) {
        st.rhoObserved[m] = arofdoubleM{50.0, 40.0};
        st.phaseObserved[m] = arofdoubleM{50.0, 55.0};
        st.rhoWeights[m] = arofdoubleM{1.0, 1.0};
        st.phaseWeights[m] = arofdoubleM{1.0, 1.0};
      }
      st.tipperObserved = arofcomplexM{{0.05, 0.01}, {0.02, -0.03}};
      st.tipperWeights = arofdoubleM{1.0, 1.0};
    }
  }

  void Prepare(MTForwardInvers2d& mt, int mode, bool tipper, bool effective, bool berd) const {
    mt.modelX = x;
    mt.modelDepths = depths;
    mt.modelSurface = arofdoubleM(x.Length(), 0.0);
    mt.resistivity = rho;
    mt.cellParameter = cellParameter;
    mt.parameterCount = 4;
    mt.stations = stations;
    mt.omegas = omegas;
    mt.mode = mode;
    mt.tipperWanted = tipper;
    mt.effectiveImpedance = effective;
    mt.berdImpedance = berd;
    // A negative count is taken as it stands: 4 columns a side, 5 + 8 = 13 nodes across. Like the
    // mode, the padding has to be set before SetupStations lays out the grid.
    mt.horizontalPadding = -4;
    mt.verticalPadding = 6;
    mt.SetupStations();
    mt.BuildMesh();
    mt.jacobian.parameterCells = parameterCells;
  }
};

struct SensitivityCase {
  std::string name;
  int mode;
  bool tipper, effective, berd;
};

class MTSensitivity : public ::testing::TestWithParam<SensitivityCase> {};

// Runs the objects of a case (the TE object second) on the grid `rho`.
void Forward(std::vector<MTForwardInvers2d*>& objects, const ararofdoubleM& rho, bool sens) {
  for (MTForwardInvers2d* mt : objects) {
    // Only the resistivities are replaced; grid and mesh stay those of Prepare, so a difference
    // between two runs comes from the scaled cells alone.
    mt->resistivity = rho;
    mt->CalcForward(sens);
  }
}

ararofdoubleM Scaled(const ararofdoubleM& rho, const Points& cells, double factor) {
  ararofdoubleM copy(rho.Length());
  // The columns are cloned so that scaling leaves the survey's own grid, the base for the next
  // parameter, as it was.
  for (int c = 0; c < rho.Length(); ++c) copy[c] = rho[c].Clone();
  for (const IntPoint& cell : cells) copy[cell.x][cell.y] *= factor;
  return copy;
}

arTSSEVector Columns(int P, int N) {
  arTSSEVector columns(P);
  for (TSSEVectorRef& c : columns) {
    c = std::make_shared<TSSEVector>(N);
    // A row the run does not write then reads as 0 and fails against a nonzero difference.
    std::fill(c->Data(), c->Data() + N, 0.0f);
  }
  return columns;
}

// Builds the case, returns its Jacobian (P columns) and fills the datum list.
arTSSEVector JacobianOf(const SensitivityCase& c, const Survey& survey, std::vector<Datum>& data,
                        MTForwardInvers2d& first, MTForwardInvers2d& second,
                        std::vector<MTForwardInvers2d*>& objects) {
  // The effective impedance combines both modes, so such a case runs TM first and TE second,
  // whatever its own mode says.
  const bool both = c.effective;
  survey.Prepare(first, both ? kMTModeTM : c.mode, c.tipper, c.effective, c.berd);
  objects = {&first};
  if (both) {
    survey.Prepare(second, kMTModeTE, c.tipper, c.effective, c.berd);
    second.stations = first.stations;  // one station list for both
    objects.push_back(&second);
  }
  // Numbering comes before the columns are made, as its count is their length. For TE with tipper
  // it is 3 stations · 2 periods · 4 kinds = 24.
  const int n = first.NumberData(false);
  Forward(objects, survey.rho, false);
  arofdoubleM F(4);
  for (int p = 0; p < 4; ++p) {
    const IntPoint cell = survey.parameterCells[p][0];
    // Taking cell 0 is enough because a parameter here has a single cell. The factors are 10 for
    // the three block cells and 80 for the top cell.
    F[p] = survey.rho[cell.x][cell.y];  // d rho / d ln rho
  }
  first.PrepareJointFactors(F);
  first.jacobian.columns = Columns(4, n);
  for (MTForwardInvers2d* mt : objects) {
    // The column pointers are shared, so both objects write into the same vectors. This has to
    // follow the factors and columns set on the first object, or the second would lack them.
    mt->jacobian = first.jacobian;
    mt->PrepareSensitivities();
  }
  Forward(objects, survey.rho, true);

  // The caller asserts that no -1 is left, which proves the numbering has no gaps.
  data.assign(static_cast<std::size_t>(n), Datum{-1, 0, 0, 0});
  const int m = first.mode;
  for (int s = 0; s < first.stations.Length(); ++s) {
    const tstation& st = first.stations[s];
    for (int f = 0; f < first.omegas.Length(); ++f) {
      auto note = [&](const arofintM& index, int kind) {
        if (index[f] >= 0) data[static_cast<std::size_t>(index[f])] = Datum{kind, m, s, f};
      };
      // Effective data are numbered in the TM lists, index 0; a single mode uses its own lists.
      note(st.rhoIndex[both ? 0 : m], 0);
      note(st.phaseIndex[both ? 0 : m], 1);
      note(st.tipperRealIndex, 2);
      note(st.tipperImagIndex, 3);
    }
  }
  return first.jacobian.columns;
}

TEST_P(MTSensitivity, RowsMatchCentralDifferencesInLnRho) {
  const SensitivityCase& c = GetParam();
  Survey survey;
  MTForwardInvers2d first(nullptr), second(nullptr);
  std::vector<MTForwardInvers2d*> objects;
  std::vector<Datum> data;
  const arTSSEVector J = JacobianOf(c, survey, data, first, second, objects);
  ASSERT_FALSE(data.empty());
  for (const Datum& d : data) ASSERT_GE(d.kind, 0);

  // A step in ln rho, about 1 % of rho: a cell of 10 ohm·m goes to 10.1005 and 9.9005, which are
  // 2h apart in the logarithm.
  const double h = 0.01;
  for (int p = 0; p < 4; ++p) {
    // Run without sensitivities, because J still shares its vectors with the objects and must keep
    // the values of the unscaled model.
    Forward(objects, Scaled(survey.rho, survey.parameterCells[p], std::exp(h)), false);
    std::vector<double> plus;
    // Stored now, since the next run overwrites the stations' calculated values.
    for (const Datum& d : data)
      plus.push_back(first.DatumValue(d.kind, true, true, d.f, d.mode, d.station));
    Forward(objects, Scaled(survey.rho, survey.parameterCells[p], std::exp(-h)), false);
    double largest = 0.0;
    std::vector<double> numeric;
    for (std::size_t i = 0; i < data.size(); ++i) {
      const Datum& d = data[i];
      numeric.push_back((plus[i] - first.DatumValue(d.kind, true, true, d.f, d.mode, d.station)) /
                        (2 * h));
      largest = std::max(largest, std::fabs(numeric.back()));
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
      const double analytic = J[p]->Data()[i];
      // 2 % of the value itself, plus a floor from the parameter's largest derivative for data
      // that hardly react: with a largest of 0.5, a derivative of 0 may be off by 0.0005.
      EXPECT_NEAR(analytic, numeric[i], 0.02 * std::fabs(numeric[i]) + 1e-3 * largest)
          << c.name << " parameter " << p << " datum " << i << " kind " << data[i].kind
          << " station " << data[i].station << " f " << data[i].f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MTSensitivity,
    ::testing::Values(SensitivityCase{"TM", kMTModeTM, false, false, false},
                      SensitivityCase{"TE", kMTModeTE, false, false, false},
                      SensitivityCase{"TE tipper", kMTModeTE, true, false, false},
                      SensitivityCase{"effective", kMTModeTM, false, true, false},
                      SensitivityCase{"effective mean", kMTModeTM, false, true, true}),
    [](const ::testing::TestParamInfo<SensitivityCase>& info) {
      std::string n = info.param.name;
      // Spaces are not allowed in test names: "TE tipper" becomes "TE_tipper".
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(MTSensitivityPool, WorkersGiveTheSerialResultExactly) {
  Survey survey;
  WorkerPool pool(4);
  for (const SensitivityCase& c : {SensitivityCase{"TE tipper", kMTModeTE, true, false, false},
                                   SensitivityCase{"TM", kMTModeTM, false, false, false}}) {
    std::vector<Datum> data;
    std::vector<MTForwardInvers2d*> objects;
    MTForwardInvers2d a(nullptr), b(nullptr), c1(&pool), c2(&pool);
    // Each call makes its own columns, so two separate results are compared. They must be equal to
    // the last bit, which holds only if the sums do not depend on how the work is divided among
    // the workers.
    const arTSSEVector serial = JacobianOf(c, survey, data, a, b, objects);
    const arTSSEVector parallel = JacobianOf(c, survey, data, c1, c2, objects);
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < serial[p]->Length(); ++i)
        ASSERT_EQ(serial[p]->Data()[i], parallel[p]->Data()[i]) << c.name << " " << p << " " << i;
  }
}

}  // namespace
}  // namespace qv
