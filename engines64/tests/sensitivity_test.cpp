#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engines64/datum_derivatives.h"
#include "engines64/engine_parameters.h"
#include "engines64/jacobian_products.h"
#include "engines64/sensitivity64.h"
#include "engines64/tests/small_mesh_system.h"

// The sensitivity matrix and the matrix-free products of the resistivity engine,
// checked against finite differences of the engine's own forward solution and against
// each other.
namespace qv::engine64 {
namespace {

using testing::SmallMeshSystem;

struct Quad {
  int a, b, m, n;
};

// A 4 x 3 model of one parameter per cell under six electrodes: five on the node columns
// x = 0 .. 4 and one between two of them at x = 2.5. Wenner, dipole-dipole, pole-dipole
// and pole-pole records, with wavenumbers and weights of a coarse transform.
struct SurveyFixture {
  EngineState st;
  std::unique_ptr<SmallMeshSystem> fs;

  explicit SurveyFixture(int threads = 1, int weightRows = 1, int ipMode = 0) {
    st.ThreadCount = threads;
    st.ModelX = arofdoubleM{0, 1, 2, 3, 4};
    st.ModelZ = arofdoubleM{0, 0.5, 1.2, 2.2};
    st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
    st.IPResistivity = MakeMatrix<arofdoubleM>(4, 3);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) {
        st.ParamGrid[c][r] = 50.0 * (1 + c) + 30.0 * r * r;
        st.IPResistivity[c][r] = 100.0 + 40.0 * ((c + r) % 3);
        if (ipMode) st.ParamGrid[c][r] = 2.0 + 3.0 * ((c * 2 + r) % 4);
      }
    st.IPMode = ipMode;
    st.CellParam = MakeMatrix<arofintM>(3, 4);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) st.CellParam[r][c] = 4 * r + c;
    st.Preconditioned = 0;
    NumberParameters(st);
    st.WaterLevels[0] = NoValue;
    st.BFactor = 1;
    st.Wavenumbers = arofdoubleM{0.02, 0.15, 0.6, 2.0};
    st.WavenumberCount = 4;
    st.WavenumberWeights = ararofdoubleM(weightRows);
    for (arofdoubleM& row : st.WavenumberWeights) row = arofdoubleM{0.12, 0.35, 0.9, 1.4};
    st.WeightsByDistance = weightRows > 1;
    fs = std::make_unique<SmallMeshSystem>(st, 4);

    st.ElectrodeList = elecarray(6);
    for (int e = 0; e < 5; ++e) st.ElectrodeList[e].NodeWeights = arofcomplexM{{double(fs->SurfaceNode(e)), 1.0}};
    st.ElectrodeList[5].NodeWeights =
        arofcomplexM{{double(fs->SurfaceNode(2)), 0.5}, {double(fs->SurfaceNode(3)), 0.5}};
    st.CurrentElectrodes = arofintM{0, 1, 2, 3, 4};
    AddSource(0, 3, {{1, 2}, {5, -1}});     // Wenner; a pole receiver between nodes
    AddSource(0, 1, {{2, 3}, {3, 4}});      // dipole-dipole
    AddSource(4, -1, {{3, 2}, {5, 1}});     // pole-dipole
    AddSource(1, 2, {{5, 4}});
    AddSource(2, -1, {{0, -1}});            // pole-pole
    const int data = DatumOffsets(st).back();
    st.DataCount = data;
    st.DataTransformKind = arofintM(data);
    st.DataScale = arofdoubleM(data, 1e-3);
    st.DataWeights = arofdoubleM(data, 1.0);
    st.FlatnessFilter = arfilt();
    st.IterationNumber = 1;
    BuildParamElements(st, *fs);
    if (ipMode) {
      // The resistance without chargeability effect, the base of the apparent value.
      const ararofdoubleM m = st.ParamGrid;
      st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
      PrepareIncompleteGN(st, *fs);
      for (Source& s : st.SourceList) s.CalcPotentialDC = s.CalcPotential.Clone();
      st.ParamGrid = m;
      st.IPScale = ChargeabilityScaleOfModel();
    }
    PrepareIncompleteGN(st, *fs);
  }

  double ChargeabilityScaleOfModel() const { return 0.3; }

  void AddSource(int a, int b, std::vector<std::pair<int, int>> receivers) {
    Source s;
    s.AElectrode = a;
    s.BElectrode = b;
    const int n = static_cast<int>(receivers.size());
    s.MElectrodes = arofintM(n);
    s.NElectrodes = arofintM(n);
    for (int j = 0; j < n; ++j) {
      s.MElectrodes[j] = receivers[j].first;
      s.NElectrodes[j] = receivers[j].second;
    }
    s.Receivers = DynArray<grpar>(n);
    for (grpar& g : s.Receivers) {
      g.GeomFactor = 6.0;
      g.RowBM = 1 % st.WavenumberWeights.Length();
    }
    for (arofdoubleM* a : {&s.CalcPotential, &s.CalcApparent, &s.CalcPotentialDC, &s.ObsApparent,
                           &s.CalcApparentDC})
      *a = arofdoubleM(n);
    st.SourceList.Append(s);
  }

  // The transformed data of the current model from the engine's forward solution.
  std::vector<double> Data() {
    PrepareIncompleteGN(st, *fs);
    std::vector<double> out;
    int d = 0;
    for (const Source& s : st.SourceList)
      for (int j = 0; j < ReceiverCount(s); ++j, ++d)
        out.push_back(DataTransform(st, d, s.CalcApparent[j], s.CalcApparent[j]));
    return out;
  }

  // Central differences of the data for one parameter, step h in its transformed value.
  std::vector<double> FiniteDifferences(int p, double h) {
    const ararofdoubleM saved = st.ParamGrid;
    auto set = [&](double dm) {
      st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) st.ParamGrid[c][r] = saved[c][r];
      for (const IntPoint& c : st.ParamCells[p]) {
        const double v = saved[c.x][c.y];
        st.ParamGrid[c.x][c.y] = st.IPMode ? InverseSignedLog(SignedLog(v, st.IPScale) + dm, st.IPScale)
                                           : std::exp(std::log(v) + dm);
      }
    };
    set(h);
    const std::vector<double> plus = Data();
    set(-h);
    const std::vector<double> minus = Data();
    st.ParamGrid = saved;
    PrepareIncompleteGN(st, *fs);
    std::vector<double> out(plus.size());
    for (std::size_t d = 0; d < plus.size(); ++d) out[d] = (plus[d] - minus[d]) / (2 * h);
    return out;
  }

  std::vector<std::vector<float>> Matrix() const {
    std::vector<std::vector<float>> m;
    for (const arofsingleM& row : st.SensitivityMatrix) m.emplace_back(row.begin(), row.end());
    return m;
  }
};

std::vector<std::vector<float>> Sensitivities(SurveyFixture& f) {
  std::ostringstream out;
  CalcSensitivities(f.st, *f.fs, out);
  std::string steps;
  for (int k = 0; k < f.st.WavenumberCount; ++k) steps += "[[step]\r\n";
  EXPECT_EQ(out.str(), steps);
  return f.Matrix();
}

double LargestEntry(const std::vector<std::vector<float>>& m) {
  double big = 0.0;
  for (const auto& row : m)
    for (const float v : row) big = std::max(big, double(std::abs(v)));
  return big;
}

TEST(EngineSensitivities, MatchCentralDifferencesOfTheForward) {
  for (const int ip : {0, 1}) {
    SurveyFixture f(1, 1, ip);
    const auto J = Sensitivities(f);
    const double big = LargestEntry(J);
    ASSERT_GT(big, 0.0);
    double worst = 0.0;
    for (int p = 0; p < f.st.ParamCount; ++p) {
      const std::vector<double> fd = f.FiniteDifferences(p, 1e-3);
      for (int d = 0; d < f.st.DataCount; ++d) {
        const double err = std::abs(J[p][d] - fd[d]) / (std::abs(fd[d]) + 1e-3 * big);
        worst = std::max(worst, err);
        EXPECT_LT(err, 0.02) << (ip ? "IP" : "resistivity") << " parameter " << p << ", datum " << d
                             << ": " << J[p][d] << " against " << fd[d];
      }
    }
    EXPECT_LT(worst, 0.02);
  }
}

TEST(EngineSensitivities, FastAndGeneralFormsAgree) {
  SurveyFixture sequential(1);  // general form, cell by cell
  const auto general = Sensitivities(sequential);
  SurveyFixture fast(3);  // one weight row: the fast form on the pool
  const auto fastForm = Sensitivities(fast);
  SurveyFixture rows(3, 2);  // two identical weight rows: the general form on the pool
  const auto generalPool = Sensitivities(rows);
  const double big = LargestEntry(general);
  for (std::size_t p = 0; p < general.size(); ++p)
    for (std::size_t d = 0; d < general[p].size(); ++d) {
      EXPECT_NEAR(fastForm[p][d], general[p][d], 1e-5 * big) << p << ", " << d;
      EXPECT_NEAR(generalPool[p][d], general[p][d], 1e-5 * big) << p << ", " << d;
    }
}

TEST(EngineSensitivities, FixedCellsContributeNothing) {
  SurveyFixture f;
  // Parameter 5 loses its cell; the renumbered parameters keep theirs.
  f.st.CellParam[1][1] = -1;
  NumberParameters(f.st);
  BuildParamElements(f.st, *f.fs);
  const auto J = Sensitivities(f);
  ASSERT_EQ(J.size(), 11u);
  SurveyFixture all;
  const auto full = Sensitivities(all);
  // Parameter 6 (cell (2, 1)) is parameter 5 now, with the same row.
  for (std::size_t d = 0; d < J[5].size(); ++d) EXPECT_FLOAT_EQ(J[5][d], full[6][d]);
}

TEST(EngineSensitivities, StopBeforeTheFirstWavenumber) {
  SurveyFixture f;
  const auto dir = std::filesystem::temp_directory_path() / "qv_engine_sensitivity_stop";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "stop.tmp").put('x');
  f.st.EngineFolder = dir.string() + "/";
  std::ostringstream out;
  CalcSensitivities(f.st, *f.fs, out);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(out.str(), "[[step]\r\n");
  EXPECT_TRUE(f.st.StopFlag);
  for (const arofsingleM& row : f.st.SensitivityMatrix)
    for (const float v : row) EXPECT_EQ(v, 0.0f);
}

TEST(EngineSensitivities, QuasiNewtonUpdateOnEvenIterations) {
  SurveyFixture f;
  f.st.QuasiNewton = 1;
  const auto J1 = Sensitivities(f);
  const int P = f.st.ParamCount, N = f.st.DataCount;
  f.st.ModelStep = arofsingleM(P);
  for (int p = 0; p < P; ++p) f.st.ModelStep[p] = 0.01f * (p % 3 - 1);
  f.st.PrevResponse = arofdoubleM(N);
  f.st.Response = arofdoubleM(N);
  for (int d = 0; d < N; ++d) f.st.Response[d] = 0.002 * d;

  f.st.IterationNumber = 2;
  std::ostringstream out;
  CalcSensitivities(f.st, *f.fs, out);
  EXPECT_TRUE(out.str().empty()) << "no forward solution, no step line";
  EXPECT_TRUE(f.st.JacobianUpdated);
  // The secant condition: the updated matrix maps the step onto the change of response.
  for (int d = 0; d < N; ++d) {
    double predicted = 0.0;
    for (int p = 0; p < P; ++p) predicted += f.st.SensitivityMatrix[p][d] * f.st.ModelStep[p];
    EXPECT_NEAR(predicted, f.st.Response[d], 1e-5) << d;
  }

  f.st.IterationNumber = 3;
  const auto J3 = Sensitivities(f);
  EXPECT_FALSE(f.st.JacobianUpdated);
  EXPECT_EQ(J3, J1);
}

TEST(EngineSensitivities, ZeroPotentialsAndModelValuesStayFinite) {
  SurveyFixture f;
  Sensitivities(f);
  // Unnormalised entries again, a zero potential and a zero model value.
  for (arofsingleM& row : f.st.SensitivityMatrix) std::fill(row.begin(), row.end(), 1.0f);
  f.st.SourceList[0].CalcPotential[0] = 0.0;
  f.st.ParamGrid[0][0] = 0.0;
  for (const int kind : {0, 1}) {
    for (int& k : f.st.DataTransformKind) k = kind;
    NormaliseSensitivities(f.st);
    for (const arofsingleM& row : f.st.SensitivityMatrix)
      for (const float v : row) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(f.st.SensitivityMatrix[0][1], 0.0f) << "model value 0";
  }
}

// <J x, v> against <x, J^T v>, and J x against the stored matrix.
TEST(EngineProducts, AreAdjointAndMatchTheStoredMatrix) {
  for (const int ip : {0, 1})
    for (const int threads : {1, 4})
      for (const int store : {1, 0}) {
        SurveyFixture f(threads, 1, ip);
        f.st.StoreSourceFields = store;
        f.st.SolverMode = 1;
        PrepareIncompleteGN(f.st, *f.fs);
        const int P = f.st.ParamCount, N = f.st.DataCount;
        arofdoubleM x(P), v(N);
        for (int p = 0; p < P; ++p) x[p] = std::sin(1.0 + 3.0 * p);
        for (int d = 0; d < N; ++d) v[d] = std::cos(0.5 + 2.0 * d);
        arofdoubleM xs = x.Clone(), vs = v.Clone(), Jx, JTv;
        JacobianProduct(f.st, *f.fs, xs, Jx);
        AdjointProduct(f.st, *f.fs, vs, JTv);
        double left = 0.0, right = 0.0, scale = 0.0;
        for (int d = 0; d < N; ++d) left += Jx[d] * v[d];
        for (int p = 0; p < P; ++p) right += x[p] * JTv[p];
        for (int d = 0; d < N; ++d) scale += std::abs(Jx[d] * v[d]);
        EXPECT_NEAR(left, right, 1e-5 * scale) << "IP " << ip << ", threads " << threads;

        const auto J = Sensitivities(f);
        for (int d = 0; d < N; ++d) {
          double stored = 0.0, size = 0.0;
          for (int p = 0; p < P; ++p) {
            stored += J[p][d] * x[p];
            size += std::abs(J[p][d] * x[p]);
          }
          EXPECT_NEAR(Jx[d], stored, 1e-5 * size + 1e-9) << "datum " << d;
        }
      }
}

TEST(EngineProducts, NLPCGModeFactorisesAgainAndMatches) {
  SurveyFixture kept;
  kept.st.SolverMode = 1;
  PrepareIncompleteGN(kept.st, *kept.fs);
  SurveyFixture fresh;
  fresh.st.SolverMode = 3;
  PrepareIncompleteGN(fresh.st, *fresh.fs);
  fresh.st.WavenumberFactors = arararofdoubleM();  // mode 3 must not read them
  arofdoubleM v(kept.st.DataCount, 1.0), w = v.Clone(), a, b;
  AdjointProduct(kept.st, *kept.fs, v, a);
  AdjointProduct(fresh.st, *fresh.fs, w, b);
  for (int p = 0; p < a.Length(); ++p) EXPECT_NEAR(b[p], a[p], 1e-9 * std::abs(a[p]) + 1e-15);
}

TEST(EngineProducts, ForwardGivesTheApparentValues) {
  SurveyFixture f;
  const Source& s = f.st.SourceList[0];
  // |K U| with U from the weighted sums and 2/pi.
  EXPECT_DOUBLE_EQ(s.CalcApparent[0], std::abs(6.0 * s.CalcPotential[0]));
  EXPECT_GT(s.CalcPotential[0], 0.0);
  // With one worker or four the potentials agree.
  SurveyFixture four(4);
  for (int i = 0; i < f.st.SourceList.Length(); ++i)
    for (int j = 0; j < ReceiverCount(f.st.SourceList[i]); ++j)
      EXPECT_NEAR(four.st.SourceList[i].CalcPotential[j], f.st.SourceList[i].CalcPotential[j],
                  1e-12 * std::abs(f.st.SourceList[i].CalcPotential[j]));
}

}  // namespace
}  // namespace qv::engine64
