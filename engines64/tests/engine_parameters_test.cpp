#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engines64/engine_flatness.h"
#include "engines64/engine_objective.h"
#include "engines64/engine_parameters.h"
#include "engines64/single_vectors.h"

// Parameters, transforms, reference model and objective of the resistivity engine.
namespace qv::engine64 {
namespace {

ararofintM Map(const std::vector<std::vector<int>>& rows) {
  ararofintM m(static_cast<int>(rows.size()));
  for (int r = 0; r < m.Length(); ++r)
    m[r] = arofintM::FromVector(std::vector<std::int32_t>(rows[r].begin(), rows[r].end()));
  return m;
}

// A state with a columns x rows grid of `value` and the given cell-parameter map.
EngineState Grid(const std::vector<std::vector<int>>& map, double value = 100.0) {
  EngineState st;
  st.CellParam = Map(map);
  const int rows = st.CellParam.Length(), columns = st.CellParam[0].Length();
  st.ParamGrid = MakeMatrix<arofdoubleM>(columns, rows);
  for (arofdoubleM& c : st.ParamGrid) std::fill(c.begin(), c.end(), value);
  st.Preconditioned = 0;
  st.WaterLevels[0] = NoValue;
  return st;
}

std::vector<std::vector<int>> MapOf(const EngineState& st) {
  std::vector<std::vector<int>> out;
  for (const arofintM& r : st.CellParam) out.emplace_back(r.begin(), r.end());
  return out;
}

TEST(EngineParameters, NumberingByFirstAppearance) {
  const std::vector<std::vector<int>> map = {{7, 7, -1}, {5, 9, 9}, {5, 2, 9}};
  EngineState st = Grid(map);
  NumberParameters(st);
  EXPECT_EQ(MapOf(st), (std::vector<std::vector<int>>{{0, 0, -1}, {1, 2, 2}, {1, 3, 2}}));
  ASSERT_EQ(st.ParamCount, 4);
  // Cells in row-by-row order, the first one the representative.
  ASSERT_EQ(st.ParamCells[2].Length(), 3);
  EXPECT_EQ(st.ParamCells[2][0].x, 1);
  EXPECT_EQ(st.ParamCells[2][0].y, 1);
  EXPECT_EQ(st.ParamCells[2][2].x, 2);
  EXPECT_EQ(st.ParamCells[2][2].y, 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(st.FilterParam[k], k);

  // Numbered by columns, the parameters of one column get neighbouring numbers.
  const std::vector<std::vector<int>> wide = {{7, 5, -1}, {9, 9, 2}};
  EngineState rows = Grid(wide);
  NumberParameters(rows);
  EXPECT_EQ(MapOf(rows), (std::vector<std::vector<int>>{{0, 1, -1}, {2, 2, 3}}));
  EngineState pre = Grid(wide);
  pre.Preconditioned = 1;
  NumberParameters(pre);
  EXPECT_EQ(MapOf(pre), (std::vector<std::vector<int>>{{0, 2, -1}, {1, 1, 3}}));
  ASSERT_EQ(pre.ParamCount, 4);
  EXPECT_EQ(pre.ParamCells[1][0].x, 0);
  EXPECT_EQ(pre.ParamCells[1][1].x, 1);
}

TEST(EngineParameters, NumberingSizesTheMapToTheGrid) {
  EngineState st = Grid({{4, 4}});
  st.ParamGrid = MakeMatrix<arofdoubleM>(3, 2);  // 3 columns, 2 rows
  NumberParameters(st);
  EXPECT_EQ(MapOf(st), (std::vector<std::vector<int>>{{0, 0, 1}, {1, 1, 1}}));
  EXPECT_EQ(st.ParamCount, 2);
}

TEST(EngineParameters, AveragingIsGeometricForResistivityAndArithmeticForIP) {
  for (const int ip : {0, 1}) {
    EngineState st = Grid({{0, 0, 1}});
    st.IPMode = ip;
    st.IPScale = 1.0;
    st.ParamGrid[0][0] = 10.0;
    st.ParamGrid[1][0] = 1000.0;
    st.ParamGrid[2][0] = 7.0;
    NumberParameters(st);
    AverageParameterCells(st);
    const double expected = ip ? 505.0 : 100.0;
    EXPECT_NEAR(st.ParamGrid[0][0], expected, 1e-9);
    EXPECT_NEAR(st.ParamGrid[1][0], expected, 1e-9);
    EXPECT_DOUBLE_EQ(st.ParamGrid[2][0], 7.0);
  }
}

TEST(EngineParameters, StartModelReferenceAndGivenReference) {
  EngineState st = Grid({{0, 1}});
  st.ReferenceKind = 2;
  st.ParamGrid[1][0] = 20.0;
  NumberParameters(st);
  AverageParameterCells(st);
  ASSERT_EQ(st.ReferenceVector.Length(), 2);
  EXPECT_FLOAT_EQ(st.ReferenceVector[0], std::log(100.0f));
  EXPECT_FLOAT_EQ(st.ReferenceVector[1], std::log(20.0f));

  st.ReferenceVectorGiven = arofsingleM{1.5f, 2.5f};
  AverageParameterCells(st);
  EXPECT_EQ(st.ReferenceVector[1], 2.5f);
  EXPECT_FALSE(st.ReferenceVector.SharesWith(st.ReferenceVectorGiven));

  st.ReferenceVectorGiven = arofsingleM{1.5f};  // one value for two parameters
  EXPECT_THROW(AverageParameterCells(st), std::runtime_error);
}

TEST(EngineParameters, MedianOfSingles) {
  struct Case {
    std::vector<float> v;
    double median;
  };
  const std::vector<Case> cases = {
      {{}, 0.0},
      {{4, 1, 2, 9}, 4.0},         // at most four values: their mean
      {{5, 1, 4, 2, 3}, 3.0},      // the third smallest
      {{6, 1, 5, 2, 4, 3}, 3.0},   // even count: the lower middle value
      {{9, 9, 1, 1, 1, 9, 9}, 9.0},
  };
  for (const Case& c : cases) {
    const arofsingleM v = arofsingleM::FromVector(c.v);
    EXPECT_DOUBLE_EQ(MedianOfSingles(v, v.Length()), c.median) << c.v.size() << " values";
  }
  // Only the first n count, and the vector is left unsorted.
  const arofsingleM v{8, 1, 2, 3, 4, 5, 0};
  EXPECT_DOUBLE_EQ(MedianOfSingles(v, 6), 3.0);
  EXPECT_EQ(v[0], 8.0f);
  EXPECT_EQ(MeanAbsSingles(arofsingleM()), 0.0);
  EXPECT_DOUBLE_EQ(MeanAbsSingles(arofsingleM{-1.0f, 3.0f}), 2.0);
}

TEST(EngineParameters, SignedLogAndItsInverse) {
  for (const double a : {-250.0, -1.0, 0.0, 0.5, 37.0}) {
    const double y = SignedLog(a, 2.0);
    EXPECT_NEAR(y, (a < 0 ? -1 : 1) * std::log10(std::abs(a) / 2.0 + 1.0), 1e-15);
    EXPECT_NEAR(InverseSignedLog(y, 2.0), a, 1e-12 * (1 + std::abs(a)));
  }
  EXPECT_TRUE(std::isnan(SignedLog(std::nan(""), 1.0)));
}

TEST(EngineParameters, ChargeabilityScaleIsFloored) {
  EngineState st;
  st.SourceList = Asource(1);
  st.SourceList[0].ObsApparent = arofdoubleM{0.0, NoValue, 0.0};
  // No chargeability: the scale would be 0 and every signed logarithm infinite.
  EXPECT_EQ(ChargeabilityScale(st), kSmallestIPScale);
  EXPECT_TRUE(std::isfinite(SignedLog(3.0, ChargeabilityScale(st))));
  st.SourceList[0].ObsApparent = arofdoubleM{4.0, NoValue, -12.0};
  EXPECT_DOUBLE_EQ(ChargeabilityScale(st), 0.6);
}

TEST(EngineParameters, ReferenceModels) {
  EngineState st = Grid({{0, 1, 2}, {3, 4, 5}});
  const double values[3][2] = {{1, 10}, {100, 1000}, {1e4, 1e5}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) st.ParamGrid[c][r] = values[c][r];
  NumberParameters(st);
  GridToModelVector(st);
  // The median of the six model values ln 1 .. ln 1e5: the third smallest, ln 100.
  for (const float v : BuildReferenceModel(st)) EXPECT_FLOAT_EQ(v, std::log(100.0f));

  st.WindowReference = 1;
  st.WindowHalfColumns = 1;
  st.WindowHalfRows = 0;
  const arofsingleM window = BuildReferenceModel(st);
  const double ln10 = std::log(10.0);
  EXPECT_NEAR(window[0], ln10 * (0 + 2) / 2, 1e-5);      // cells (0,0), (1,0)
  EXPECT_NEAR(window[1], ln10 * (0 + 2 + 4) / 3, 1e-5);  // (0,0), (1,0), (2,0)
  EXPECT_NEAR(window[5], ln10 * (3 + 5) / 2, 1e-5);      // (1,1), (2,1)

  st.ReferenceKind = 1;
  st.IterationStartModel = arofsingleM{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(BuildReferenceModel(st)[4], 5.0f);
}

TEST(EngineParameters, PaddingAndCroppingGiveBackTheModelGrid) {
  EngineState st;
  st.ModelX = arofdoubleM{0, 1, 2, 3};
  st.ModelZ = arofdoubleM{0, 1, 2};
  st.PadX = 9;
  st.PadZ = 9;
  st.PadParameters = 1;
  st.ParamGrid = MakeMatrix<arofdoubleM>(3, 2);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) st.ParamGrid[c][r] = 10 * c + r + 1;
  st.CellBounds = MakeMatrix<arofcomplexM>(3, 2);
  st.LayerGroups = Points{{1, 0}, {2, 1}};
  PadParameterGrids(st);
  ASSERT_EQ(st.ParamGrid.Length(), 3 + 18);
  ASSERT_EQ(st.ParamGrid[0].Length(), 2 + 9);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(st.ParamGrid[c][1], 2.0);
  for (int r = 2; r < 11; ++r) EXPECT_EQ(st.ParamGrid[20][r], 22.0);
  EXPECT_EQ(st.LayerGroups.Length(), 11);
  EXPECT_EQ(st.LayerGroups[10].x, 2);
  EXPECT_EQ(st.LayerGroups[10].y, 10);
  EXPECT_EQ(st.ParamPadX, 9);
  EXPECT_EQ(st.PadX, 0);

  // With one water row: the water row goes first, then the padding.
  st.WaterLevels[0] = 0.0;
  st.WaterSublayers = 1;
  PrepareResultGrid(st);
  ASSERT_EQ(st.ResultGrid.Length(), 3);
  ASSERT_EQ(st.ResultGrid[0].Length(), 1);
  EXPECT_EQ(st.ResultGrid[2][0], 22.0);
}

// The other parameter's grid is padded with the model's wherever the engine looks it up
// by model cell; grids that already hold the window's whole-model side columns (8 a side,
// and 8 rows below) keep them, so that every model cell stays in its mesh column.
TEST(EngineParameters, EveryGridReadByCellIsPaddedOnItsOwnShape) {
  auto value = [](int c, int r) { return 10.0 * c + r + 1; };
  auto grid = [&](int side, int bottom) {
    ararofdoubleM g = MakeMatrix<arofdoubleM>(3 + 2 * side, 2 + bottom);
    for (int c = 0; c < g.Length(); ++c)
      for (int r = 0; r < g[c].Length(); ++r)
        g[c][r] = value(std::clamp(c - side, 0, 2), std::min(r, 1));
    return g;
  };
  struct Case {
    const char* name;
    int ipMode, style, fromOther;
    int side;  // extension columns the window's grids hold already
    bool otherPadded;
  };
  const Case cases[] = {
      {"IP mode", 1, 1, 0, 0, true},
      {"focused on the other parameter", 0, 4, 1, 0, true},
      {"focused on it, whole-model grids", 0, 4, 1, 8, true},
      {"focused on the own model", 0, 4, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState st;
    st.ModelX = arofdoubleM{0, 1, 2, 3};
    st.ModelZ = arofdoubleM{0, 1, 2};
    st.PadX = st.PadZ = 9;
    st.PadParameters = 1;
    st.IPMode = c.ipMode;
    st.InversionStyle = c.style;
    st.IRLSUseModel = c.fromOther;
    st.ParamGrid = grid(c.side, c.side);
    st.IPResistivity = grid(c.side, c.side);
    // The map [row][column]: a parameter per cell, the model's first cell fixed.
    st.CellParam = MakeMatrix<arofintM>(2 + c.side, 3 + 2 * c.side);
    for (int r = 0; r < st.CellParam.Length(); ++r)
      for (int col = 0; col < st.CellParam[r].Length(); ++col)
        st.CellParam[r][col] = r == 0 && col == c.side ? -1 : 100 * r + col;
    const ararofintM map = st.CellParam;
    PadParameterGrids(st);
    ASSERT_EQ(st.ParamGrid.Length(), 3 + 18);
    ASSERT_EQ(st.IPResistivity.Length(), c.otherPadded ? 3 + 18 : 3);
    for (int col = 0; col < st.ParamGrid.Length(); ++col)
      for (int r = 0; r < st.ParamGrid[col].Length(); ++r) {
        const double expected = value(std::clamp(col - 9, 0, 2), std::min(r, 1));
        ASSERT_EQ(st.ParamGrid[col][r], expected) << col << ", " << r;
        if (c.otherPadded) {
          ASSERT_EQ(st.IPResistivity[col][r], expected) << col << ", " << r;
        }
      }
    // The map goes along; cells beyond it are parameters of their own (fixed over the
    // fixed cell).
    ASSERT_EQ(st.CellParam.Length(), 2 + 9);
    std::set<std::int32_t> seen;
    for (int r = 0; r < st.CellParam.Length(); ++r)
      for (int col = 0; col < st.CellParam[r].Length(); ++col) {
        const int from = col - 9 + c.side;
        const std::int32_t p = st.CellParam[r][col];
        if (r < map.Length() && from >= 0 && from < map[r].Length()) {
          ASSERT_EQ(p, map[r][from]) << col << ", " << r;
        } else if (r == 0 && std::clamp(from, 0, map[0].High()) == c.side) {
          ASSERT_EQ(p, -1) << col << ", " << r;
        } else {
          ASSERT_LT(p, -1) << col << ", " << r;  // a number no map cell has
        }
        if (p != -1) {
          ASSERT_TRUE(seen.insert(p).second) << "parameter " << p << " twice";
        }
      }
  }
}

struct UpdateFolder {
  std::filesystem::path dir;
  UpdateFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("qv_engine_parameters_") + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~UpdateFolder() { std::filesystem::remove_all(dir); }
};

TEST(EngineParameters, ModelUpdateIsClampedToTheLimitsAndWritten) {
  UpdateFolder folder;
  EngineState st = Grid({{0, 0, 1}});
  st.EngineFolder = folder.dir.string() + "/";
  NumberParameters(st);
  st.IterationStartGrid = st.ParamGrid;
  st.ParamMin = 1.0;
  st.ParamMax = 1000.0;
  st.CellBounds = MakeMatrix<arofcomplexM>(3, 1);
  st.CellBounds[2][0] = {50.0, 150.0};  // the own limits of parameter 1
  std::ostringstream out;
  WriteModelUpdate(st, arofsingleM{10.0f, 0.5f}, out);
  EXPECT_EQ(out.str(), "[[mupdate]\r\n");
  EXPECT_EQ(st.ResultGrid[0][0], 1000.0);  // exp(ln 100 + 10) is far above the limit
  EXPECT_EQ(st.ResultGrid[1][0], 1000.0);
  EXPECT_EQ(st.ResultGrid[2][0], 150.0);   // 164.9 within the global, above its own
  EXPECT_EQ(st.IterationStartGrid[0][0], 100.0);
  EXPECT_TRUE(std::filesystem::exists(folder.dir / "resp.bin"));

  // A stop request: nothing written, nothing printed.
  std::filesystem::remove(folder.dir / "resp.bin");
  std::ofstream(folder.dir / "stop.tmp").put('x');
  std::ostringstream quiet;
  WriteModelUpdate(st, arofsingleM{0.0f, 0.0f}, quiet);
  EXPECT_TRUE(st.StopFlag);
  EXPECT_TRUE(quiet.str().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.dir / "resp.bin"));
}

// Two parameters side by side and one datum, small enough to work out by hand.
EngineState ObjectiveFixture() {
  EngineState st = Grid({{0, 1}});
  st.FlatnessRatio = 1.0;
  st.ModelZ = arofdoubleM{0, 1};
  NumberParameters(st);
  std::ostringstream out;
  BuildFlatnessFilter(st, st.ModelZ, out);
  st.ModelParamCount = st.ParamCount;
  st.ModelVector = arofsingleM{1.0f, 3.0f};
  st.ReferenceVector = arofsingleM{0.5f, 0.5f};
  st.SmoothingFactor = 0.5;
  st.SmoothnessOn = 1;
  st.SourceList = Asource(1);
  Source& s = st.SourceList[0];
  s.MElectrodes = arofintM{0, 0};
  s.ObsApparent = arofdoubleM{100.0, 50.0};
  s.CalcApparent = arofdoubleM{100.0 * std::exp(0.3), 50.0 * std::exp(-0.1)};
  st.CurrentWeights = arofdoubleM{2.0, 1.0};
  st.DataTransformKind = arofintM{0, 0};
  st.DataScale = arofdoubleM{0.0, 0.0};
  return st;
}

TEST(EngineObjective, DataAndModelTerms) {
  EngineState st = ObjectiveFixture();
  // Both parameters are corner cells of a one-row grid (border factor 16 each): the
  // coupling weight is 1 x 16.
  ASSERT_EQ(st.FlatnessFilter[0].Length(), 1);
  EXPECT_DOUBLE_EQ(st.FlatnessFilter[0][0].Weight, 16.0);
  const double data = ((0.3 * 2) * (0.3 * 2) + 0.1 * 0.1) / 2;
  EXPECT_NEAR(CalcObjective(st, false), data, 1e-12);
  // Rows: r0 = -16 (2.5) + 16 (0.5) = -32, r1 = -16 (0.5) + 16 (2.5) = 32.
  EXPECT_NEAR(CalcObjective(st, true), data + 0.5 * (32.0 * 32.0 * 2) / 2, 1e-9);

  // The gradient carries the smallness weight, the objective does not.
  ModelTermGradient(st);
  EXPECT_NEAR(st.RoughModel[0], -32.0 + 0.01 * 0.5, 1e-5);
  EXPECT_NEAR(st.RoughModel[1], 32.0 + 0.01 * 2.5, 1e-5);
  // And it is the flatness operator applied to m - m0.
  arofsingleM y;
  ApplyFlatness(st, arofsingleM{0.5f, 2.5f}, y);
  EXPECT_FLOAT_EQ(y[0], st.RoughModel[0]);
  EXPECT_FLOAT_EQ(y[1], st.RoughModel[1]);
}

TEST(EngineObjective, FocusingFactorsFollowTheTrialFlag) {
  EngineState st = ObjectiveFixture();
  st.InversionStyle = 4;
  st.IRLSEpsilon = 0.01;
  st.IterationStartModel = arofsingleM{1.0f, 1.0f};  // no jump: factor 1
  const double f = FocusingFactor(2.0, 0.01);
  const double data = CalcObjective(st, false);
  EXPECT_NEAR(CalcObjective(st, true) - data, 0.5 * 2 * std::pow(32.0 * f, 2) / 2, 1e-9);
  st.SmoothingTrial = 1;
  EXPECT_NEAR(CalcObjective(st, true) - data, 0.5 * 2 * 32.0 * 32.0 / 2, 1e-9);
}

}  // namespace
}  // namespace qv::engine64
