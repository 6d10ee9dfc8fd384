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
#include "engines64/tests/survey_fixture.h"

// The sensitivity matrix and the matrix-free products of the resistivity engine,
// checked against finite differences of the engine's own forward solution and against
// each other.
namespace qv::engine64 {
namespace {

using testing::SmallMeshSystem;
using testing::SurveyFixture;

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

// The products sum in an order of their own, not in that of the workers: one worker and
// three give the same bits, for both stored and solved source fields and for the adjoint
// of the NLPCG mode, which factorises again.
TEST(EngineProducts, OneWorkerAndThreeGiveTheSameBits) {
  struct Products {
    std::vector<double> potentials, jx, jtv;
  };
  auto run = [](int threads, int ip, int store, int mode) {
    SurveyFixture f(threads, 2, ip);
    f.st.StoreSourceFields = store;
    f.st.SolverMode = mode;
    PrepareIncompleteGN(f.st, *f.fs);
    Products out;
    for (const Source& s : f.st.SourceList)
      out.potentials.insert(out.potentials.end(), s.CalcPotential.begin(), s.CalcPotential.end());
    arofdoubleM x(f.st.ParamCount), v(f.st.DataCount), jx, jtv;
    for (int p = 0; p < x.Length(); ++p) x[p] = std::sin(0.3 + 1.7 * p);
    for (int d = 0; d < v.Length(); ++d) v[d] = std::cos(0.9 + 2.3 * d);
    JacobianProduct(f.st, *f.fs, x, jx);
    AdjointProduct(f.st, *f.fs, v, jtv);
    out.jx.assign(jx.begin(), jx.end());
    out.jtv.assign(jtv.begin(), jtv.end());
    return out;
  };
  for (const int ip : {0, 1})
    for (const int store : {0, 1})
      for (const int mode : {1, 3}) {
        SCOPED_TRACE(::testing::Message() << "IP " << ip << ", stored " << store << ", mode " << mode);
        const Products one = run(1, ip, store, mode);
        // Several runs, since the workers take the items in a different order each time.
        for (int repeat = 0; repeat < 3; ++repeat) {
          const Products three = run(3, ip, store, mode);
          EXPECT_EQ(three.potentials, one.potentials);
          EXPECT_EQ(three.jx, one.jx);
          EXPECT_EQ(three.jtv, one.jtv);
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
