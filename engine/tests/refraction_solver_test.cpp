/*
 * Checks a solver that traces first-arrival times through a grid of cells with nodes along their
 * edges. Prepare fills the solver's inputs, Forward(true) builds the grid and traces, and
 * Forward(false) traces again after a change of slowness. CalcSensitivities follows a Forward run
 * and writes into JacobianColumns, which the tests allocate beforehand. Times are compared with
 * closed formulas, with reversed or separate runs and between worker counts; sensitivities are
 * compared with finite differences. Tests with buried electrodes overwrite the electrode records
 * after Prepare and before the grid is built.
 */
#include "engine/refraction_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace qv::refr {
namespace {

arofdoubleM Steps(double first, double step, int count) {
  arofdoubleM a(count);
  // Multiplying instead of adding up keeps rounding from accumulating; Steps(0, 5, 21) ends at
  // exactly 100.
  for (int i = 0; i < count; ++i) a[i] = first + i * step;
  return a;
}

struct Shot {
  double x = 0.0;
  std::vector<double> receivers;
};

// A flat grid (lines every dx from 0, levels every dz from 0), every cell its own
// parameter, slowness from `slowness(column, row)`, surface shots and receivers.
void Prepare(refrcl& solver, int lines, double dx, int levels, double dz,
             const std::function<double(int, int)>& slowness, const std::vector<Shot>& shots) {
  solver.GridX = Steps(0, dx, lines);
  solver.DepthLevels = Steps(0, dz, levels);
  solver.SurfaceZ = arofdoubleM(lines, 0.0);
  const int cols = lines - 1, rows = levels - 1;
  // The index orders differ: SlownessGrid is [column][row], ParamMap is [row][column], and the
  // cell points hold column first.
  solver.SlownessGrid = ararofdoubleM(cols);
  solver.ParamMap = MakeMatrix<arofintM>(rows, cols);
  solver.ParamCells = arPoints(cols * rows);
  solver.ParamGroup = arofintM(cols * rows);
  int p = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c, ++p) {
      // Parameters are numbered along the rows, p = r * cols + c. With 20 columns, cell (column 6,
      // row 5) is parameter 106.
      solver.ParamMap[r][c] = p;
      solver.ParamCells[p] = Points{IntPoint{c, r}};
      solver.ParamGroup[p] = p;
    }
  for (int c = 0; c < cols; ++c) {
    solver.SlownessGrid[c] = arofdoubleM(rows);
    for (int r = 0; r < rows; ++r) solver.SlownessGrid[c][r] = slowness(c, r);
  }
  solver.ParamCount = cols * rows;
  std::vector<double> positions;
  // Equal positions share one electrode, and new ones are numbered as they are met, a shot before
  // its receivers. The first shot is therefore electrode 0 and its first receiver electrode 1,
  // which the buried-electrode tests rely on. The exact comparison works because equal positions
  // are passed as equal numbers.
  auto electrodeAt = [&](double x) {
    for (std::size_t i = 0; i < positions.size(); ++i)
      if (positions[i] == x) return static_cast<int>(i);
    positions.push_back(x);
    return static_cast<int>(positions.size()) - 1;
  };
  solver.RefrSources = Asource(static_cast<int>(shots.size()));
  for (std::size_t k = 0; k < shots.size(); ++k) {
    source& s = solver.RefrSources[static_cast<int>(k)];
    s.shot = electrodeAt(shots[k].x);
    s.receivers = DynArray<receiver>(static_cast<int>(shots[k].receivers.size()));
    for (int j = 0; j < s.receivers.Length(); ++j) {
      s.receivers[j].electrode = electrodeAt(shots[k].receivers[j]);
      s.receivers[j].distance = std::abs(shots[k].receivers[j] - shots[k].x);
    }
  }
  // Sized only now, when all shots and receivers have been seen. Just x is filled in; the other
  // members keep their defaults.
  solver.RefrElectrodes = aelectr(static_cast<int>(positions.size()));
  for (std::size_t i = 0; i < positions.size(); ++i)
    solver.RefrElectrodes[static_cast<int>(i)].x = positions[i];
}

// Jacobian columns of zeros for `parameters` columns and `rows` rows.
arTSSEVector ZeroColumns(int parameters, int rows) {
  arTSSEVector columns(parameters);
  for (TSSEVectorRef& c : columns) {
    // Each column needs a vector of its own, because copies of one pointer would make all columns
    // write to the same storage.
    c = std::make_shared<TSSEVector>(rows);
    c->Clear();
  }
  return columns;
}

double Time(const refrcl& solver, int k, int j) {
  return solver.RefrSources[k].receivers[j].time;
}

TEST(RefractionGrid, NodesAndCellListsOfASmallGrid) {
  refrcl solver(1);
  Prepare(solver, 3, 9.0, 3, 9.0, [](int, int) { return 1.0; }, {});
  solver.BuildGrid();
  ASSERT_EQ(solver.Cells().size(), 4u);
  // Two by two cells have 9 corners and 12 edges. With 8 inner nodes on each edge that makes 9 +
  // 12 * 8 = 105 nodes, and a cell's perimeter has 4 + 4 * 8 = 36.
  ASSERT_EQ(solver.Nodes().size(), 105u);
  // The inverse of the perimeter lists: for each node, the cells that hold it and its position in
  // each. It must match the list the node itself carries.
  std::vector<std::set<std::pair<int, int>>> holders(105);
  for (std::size_t c = 0; c < solver.Cells().size(); ++c) {
    const std::vector<std::int32_t>& perimeter = solver.Cells()[c].perimeter;
    ASSERT_EQ(perimeter.size(), 36u);
    EXPECT_EQ(std::set<int>(perimeter.begin(), perimeter.end()).size(), 36u) << "cell " << c;
    for (int p = 0; p < 36; ++p) holders[perimeter[p]].insert({static_cast<int>(c), p});
  }
  for (int n = 0; n < 105; ++n) {
    std::set<std::pair<int, int>> listed;
    for (const IntPoint& e : solver.Nodes()[n].cells) listed.insert({e.x, e.y});
    EXPECT_EQ(listed, holders[n]) << "node " << n;
    // A set hides repeated entries, so the sizes are compared as well.
    EXPECT_EQ(listed.size(), solver.Nodes()[n].cells.size()) << "node " << n << " listed twice";
    // Every perimeter position of a node lies where its coordinates say.
    for (const IntPoint& e : solver.Nodes()[n].cells) {
      // Cells are numbered down the columns, here with two rows each: cell 1 is column 0, row 1,
      // with z from 9 to 18.
      const int c = e.x / 2, r = e.x % 2;
      const double x = solver.Nodes()[n].x, z = solver.Nodes()[n].z;
      EXPECT_TRUE(x >= 9 * c - 1e-12 && x <= 9 * (c + 1) + 1e-12 && z >= 9 * r - 1e-12 &&
                  z <= 9 * (r + 1) + 1e-12)
          << "node " << n << " outside cell " << e.x;
    }
  }
}

TEST(RefractionGrid, ElectrodesAttachToNodesOrCells) {
  refrcl solver(1);
  Prepare(solver, 3, 9.0, 3, 9.0, [](int, int) { return 1.0; }, {});
  solver.RefrElectrodes = aelectr(3);
  // Halfway between the corner node (0, 0) and the first top-edge node (1, 0).
  solver.RefrElectrodes[0] = electrode{0.5, 0, 0.0, 0.0, -1};
  // Buried, far from nodes, its nearest node (13, 0) off every grid line: inside cell
  // (column 1, row 0).
  solver.RefrElectrodes[1] = electrode{13.3, 0, 1.0, 1.0, -1};
  // Buried, near a node of the line x = 9.
  solver.RefrElectrodes[2] = electrode{9.05, 0, 4.0, 4.0, -1};
  solver.BuildGrid();
  // The nodes on the vertical lines come first, 2 * 9 + 1 = 19 per line, so the three lines take
  // 0..56. Node 57 is the first inner node of the top edge, at (1, 0).
  const int H = 3 * (2 * 9 + 1);
  EXPECT_EQ(solver.RefrElectrodes[0].node, H);  // the later of the two
  // The chosen node is moved to the electrode's position, while the equally near corner node stays
  // where it was.
  EXPECT_EQ(solver.Nodes()[H].x, 0.5);
  EXPECT_EQ(solver.Nodes()[H].z, 0.0);
  EXPECT_EQ(solver.Nodes()[0].x, 0.0);
  // An electrode inside a cell stores -3 minus the cell number, counted down the columns. Column
  // 1, row 0 is cell 2, which gives -5.
  EXPECT_EQ(solver.RefrElectrodes[1].node, -3 - (1 * 2 + 0));
  EXPECT_EQ(solver.RefrElectrodes[2].node, 19 + 4);  // line 1, level 0, 4th edge node
  EXPECT_EQ(solver.Nodes()[19 + 4].x, 9.05);
}

// Lines every 5 m to 100 m, levels every 2 m to 30 m.
constexpr int kLines = 21, kLevels = 16;

// The shot's own position is left out. A shot on a grid line therefore gets 20 receivers, a count
// the worker test uses for its number of rows.
std::vector<double> SurfaceReceivers(double shot) {
  std::vector<double> r;
  for (int i = 0; i < kLines; ++i)
    if (5.0 * i != shot) r.push_back(5.0 * i);
  return r;
}

TEST(RefractionTimes, UniformGroundGivesTheStraightDistance) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, [](int, int) { return 1.0; },
          {{0.0, SurfaceReceivers(0)}, {50.0, SurfaceReceivers(50)}});
  solver.Forward(true);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < solver.RefrSources[k].receivers.Length(); ++j) {
      const double straight = solver.RefrSources[k].receivers[j].distance;
      // With slowness 1 the time equals the path length. A path bound to the nodes can't beat the
      // straight line, so the lower bound allows just for rounding, while the upper one leaves 1 %
      // for the detour.
      EXPECT_GE(Time(solver, k, j), straight * (1 - 1e-12)) << k << " " << j;
      EXPECT_LE(Time(solver, k, j), straight * 1.01) << k << " " << j;
    }
}

double TwoLayer(int, int row) {
  return row < 5 ? 1.0 : 0.5;
}  // 1 above 10 m, 0.5 below

TEST(RefractionTimes, TwoLayersGiveTheHeadWave) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, TwoLayer, {{0.0, {60.0, 80.0}}});
  solver.Forward(true);
  // The critical angle has sine 0.5 / 1, so the intercept is 2 * 10 * cos 30° = 17.32. At 60 m the
  // head wave takes 30 + 17.32 = 47.32, against 60 for the direct wave. The two arrivals cross
  // near 34.6 m, so both receivers lie where the head wave comes first.
  const double intercept = 2 * 10 * std::cos(std::asin(0.5));  // 17.32
  for (int j = 0; j < 2; ++j) {
    const double x = solver.RefrSources[0].receivers[j].distance;
    const double head = x / 2 + intercept;
    EXPECT_GE(Time(solver, 0, j), head * (1 - 1e-9)) << x;
    EXPECT_LE(Time(solver, 0, j), head * 1.02) << x;
  }
}

TEST(RefractionTimes, ShotAndReceiverExchangedGiveTheSameTime) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, TwoLayer,
          {{0.0, {60.0, 85.0}}, {60.0, {0.0}}, {85.0, {0.0}}});
  solver.Forward(true);
  // The reversed ray crosses the same cells, but its legs are added in another order, hence the
  // small tolerance.
  EXPECT_NEAR(Time(solver, 1, 0), Time(solver, 0, 0), 1e-9 * Time(solver, 0, 0));
  EXPECT_NEAR(Time(solver, 2, 0), Time(solver, 0, 1), 1e-9 * Time(solver, 0, 1));
}

TEST(RefractionSensitivities, RowsSumToOneAndMatchFiniteDifferences) {
  const std::vector<Shot> shots = {{0.0, {20.0, 60.0, 80.0}}, {100.0, {70.0, 30.0}}};
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, TwoLayer, shots);
  // N1 and G stand for data rows and parameter columns that come before the seismic block in a
  // joint matrix. The five picks go to rows 3..7 and the slowness parameters to columns from 7 on;
  // the entries checked outside that block must stay 0.
  const int P = solver.ParamCount, N1 = 3, N = N1 + 5, G = 7;
  solver.Forward(true);
  solver.JacobianColumns = ZeroColumns(G + P, N);
  solver.CalcSensitivities(G, N1);
  for (int d = 0; d < 5; ++d) {
    double sum = 0.0;
    for (int p = 0; p < P; ++p) sum += solver.JacobianColumns[G + p]->GetValue(N1 + d);
    // The entries are d ln t / d ln s. Scaling every slowness by one factor scales the time by the
    // same factor, so each row must add up to 1.
    EXPECT_NEAR(sum, 1.0, 1e-4) << "datum " << d;
    for (int row = 0; row < N1; ++row)
      EXPECT_EQ(solver.JacobianColumns[G + 30]->GetValue(row), 0.0f);
  }
  for (int p = 0; p < G; ++p)
    for (int row = 0; row < N; ++row) ASSERT_EQ(solver.JacobianColumns[p]->GetValue(row), 0.0f);

  // The refractor cell under x = 30..35 on the 60 m ray: d ln t / d ln s by central
  // differences of the slowness.
  const int column = 6, row = 5, p = row * (kLines - 1) + column;
  EXPECT_TRUE(solver.ParamTouched[p]);
  // Parameter 14 * 20 = 280 is column 0 of the bottom row, which no ray reaches.
  EXPECT_FALSE(solver.ParamTouched[(kLevels - 2) * (kLines - 1)]);  // deepest corner cell
  // Row N1 + 1 is the second pick of the first shot, the 60 m receiver. Its ray spends about 5 *
  // 0.5 = 2.5 of 47.3 in this cell, so a value near 0.05 is expected.
  const double analytic = solver.JacobianColumns[G + p]->GetValue(N1 + 1);
  ASSERT_GT(analytic, 0.01);
  const double h = 0.01, s = solver.SlownessGrid[column][row];
  double lnT[2];
  for (int i = 0; i < 2; ++i) {
    // Both slownesses are taken from the saved s, so the second run doesn't build on the first.
    // The cell is left at the lowered value when the loop ends.
    solver.SlownessGrid[column][row] = s * (i == 0 ? 1 + h : 1 - h);
    solver.Forward(false);
    lnT[i] = std::log(Time(solver, 0, 1));
  }
  const double numeric = (lnT[0] - lnT[1]) / (std::log(1 + h) - std::log(1 - h));
  EXPECT_NEAR(analytic, numeric, 0.02 * numeric);
}

TEST(RefractionSensitivities, BuriedReceiverGivesItsCellTheLastLeg) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, [](int, int) { return 1.0; }, {{0.0, {40.0}}});
  // The receiver 3 m under x = 42.5, inside cell (column 8, row 1).
  solver.RefrElectrodes[1] = electrode{42.5, 0, 3.0, 3.0, -1};
  solver.Forward(true);
  // The cell number runs down the columns, 8 * 15 + 1 = 121, giving -124. The same cell's
  // parameter number runs along the rows, 1 * 20 + 8 = 28, which is the column read below.
  ASSERT_EQ(solver.RefrElectrodes[1].node, -3 - (8 * (kLevels - 1) + 1));
  const double straight = std::hypot(42.5, 3.0);
  EXPECT_GE(Time(solver, 0, 0), straight * (1 - 1e-12));
  EXPECT_LE(Time(solver, 0, 0), straight * 1.02);
  solver.JacobianColumns = ZeroColumns(solver.ParamCount, 1);
  solver.CalcSensitivities(0, 0);
  EXPECT_GT(solver.JacobianColumns[1 * (kLines - 1) + 8]->GetValue(0), 0.0f);
  double sum = 0.0;
  for (int p = 0; p < solver.ParamCount; ++p) sum += solver.JacobianColumns[p]->GetValue(0);
  EXPECT_NEAR(sum, 1.0, 1e-4);
}

TEST(RefractionSensitivities, BuriedShotStartsFromItsCellsPerimeter) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, [](int, int) { return 1.0; }, {{42.5, {0.0, 90.0}}});
  solver.RefrElectrodes[0] = electrode{42.5, 0, 3.0, 3.0, -1};  // inside (column 8, row 1)
  solver.Forward(true);
  ASSERT_EQ(solver.RefrElectrodes[0].node, -3 - (8 * (kLevels - 1) + 1));
  solver.JacobianColumns = ZeroColumns(solver.ParamCount, 2);
  solver.CalcSensitivities(0, 0);
  for (int j = 0; j < 2; ++j) {
    // The receivers are electrodes 1 and 2, after the shot at 0. Their straight paths are
    // hypot(42.5, 3) and hypot(47.5, 3).
    const double straight = std::hypot(solver.RefrElectrodes[j + 1].x - 42.5, 3.0);
    EXPECT_GE(Time(solver, 0, j), straight * (1 - 1e-12)) << j;
    EXPECT_LE(Time(solver, 0, j), straight * 1.02) << j;
    double sum = 0.0;
    for (int p = 0; p < solver.ParamCount; ++p) sum += solver.JacobianColumns[p]->GetValue(j);
    EXPECT_NEAR(sum, 1.0, 1e-4) << j;  // the leg into the shot's cell included
  }
}

TEST(RefractionWorkers, FourWorkersMatchOneExactly) {
  // Eight sources divide evenly among four workers; nine leave one over.
  for (int sources : {8, 9}) {
    std::vector<Shot> shots;
    for (int k = 0; k < sources; ++k) shots.push_back({10.0 * k, SurfaceReceivers(10.0 * k)});
    refrcl one(1), four(4);
    Prepare(one, kLines, 5, kLevels, 2, TwoLayer, shots);
    Prepare(four, kLines, 5, kLevels, 2, TwoLayer, shots);
    ASSERT_EQ(four.WorkerCount(), 4);
    // The shots stand at 0, 10, 20 and so on, all on grid lines, so each has 20 receivers and the
    // matrix 20 rows per source.
    const int P = one.ParamCount, N = 20 * sources;
    for (refrcl* s : {&one, &four}) {
      s->Forward(true);
      s->JacobianColumns = ZeroColumns(P, N);
      s->CalcSensitivities(0, 0);
    }
    for (int k = 0; k < sources; ++k)
      for (int j = 0; j < one.RefrSources[k].receivers.Length(); ++j) {
        // Two untraced receivers would also compare equal, so the time must first be shown to be a
        // real one.
        ASSERT_LT(Time(one, k, j), 1e6) << "source " << k << " not traced";
        // Compared without tolerance: how the sources are divided among the workers must not
        // change a single bit.
        ASSERT_EQ(Time(one, k, j), Time(four, k, j)) << k << " " << j;
      }
    for (int p = 0; p < P; ++p) {
      ASSERT_EQ(one.ParamTouched[p], four.ParamTouched[p]) << p;
      for (int d = 0; d < N; ++d)
        ASSERT_EQ(one.JacobianColumns[p]->GetValue(d), four.JacobianColumns[p]->GetValue(d));
    }
    EXPECT_EQ(one.RayCuttingPolygon.ToVector().size(), four.RayCuttingPolygon.ToVector().size());
  }
}

TEST(RefractionSources, SourcesAtOneShotAreEachTracedAndEmptyOnesSkipped) {
  refrcl solver(1);
  // Two sources at x = 0 with different receivers, one without receivers, one more.
  const std::vector<Shot> shots = {{0.0, {30.0}}, {0.0, {70.0}}, {50.0, {}}, {100.0, {60.0}}};
  Prepare(solver, kLines, 5, kLevels, 2, TwoLayer, shots);
  solver.Forward(true);
  for (int k : {0, 1, 3}) {
    refrcl apart(1);
    Prepare(apart, kLines, 5, kLevels, 2, TwoLayer, {shots[k]});
    apart.Forward(true);
    EXPECT_EQ(Time(solver, k, 0), Time(apart, 0, 0)) << "source " << k;
  }
  // The source without receivers adds no datum. Sources 0 and 1 own data 0 and 1, so source 3
  // starts at 2.
  EXPECT_EQ(solver.DataCount(), 3);
  EXPECT_EQ(solver.RefrSources[3].firstDatum, 2);
}

TEST(RefractionRayLine, FollowsTheDeepestRaysAndOutlivesPlainRuns) {
  refrcl solver(1);
  Prepare(solver, kLines, 5, kLevels, 2, TwoLayer,
          {{0.0, SurfaceReceivers(0)}, {100.0, SurfaceReceivers(100)}});
  solver.Forward(true);
  EXPECT_TRUE(solver.RayCuttingPolygon.IsEmpty());  // receivers on nodes, no rays walked
  solver.JacobianColumns = ZeroColumns(solver.ParamCount, solver.DataCount());
  solver.CalcSensitivities(0, 0);

  // The deepest crossed row of each column, from the crossed cells.
  const int cols = kLines - 1;
  // Parameters run along the rows, so p % cols is the column and p / cols the row. A column that
  // no ray crosses keeps 0, the same as one crossed in its top row alone.
  std::vector<int> g(cols, 0);
  for (int p = 0; p < solver.ParamCount; ++p)
    if (solver.ParamTouched[p]) g[p % cols] = std::max(g[p % cols], p / cols);
  ASSERT_GT(*std::max_element(g.begin(), g.end()), 0);
  // The line runs from the column just before the first one deeper than row 0 to the column just
  // after the last. For g = 0, 0, 3, ... the start is column 1. The assertion above matters
  // because the scans would run off an array of zeros.
  int f = 0, l = cols - 1;
  while (g[f + 1] == 0) ++f;
  while (g[l - 1] == 0) --l;
  auto depth = [](int row) { return 2.0 * row; };
  std::vector<double> x, z;
  // Each column gives two points: at its left edge the top of its deepest crossed cell, at its
  // middle the mean of the cell bottoms of this column and the next. With rows 5 and 6 the depths
  // are 10 and (12 + 14) / 2 = 13.
  for (int i = f; i <= l; ++i) {
    x.push_back(5.0 * i);
    z.push_back(depth(g[i]));
    x.push_back(5.0 * i + 2.5);
    z.push_back((depth(g[i] + 1) + depth(g[std::min(i + 1, cols - 1)] + 1)) / 2);
  }
  // One last point closes the line at the right edge of column l, so a line over n columns has 2n
  // + 1 points.
  x.push_back(5.0 * (l + 1));
  z.push_back(depth(g[std::min(l + 1, cols - 1)]));
  for (int pass = 0; pass < 4; ++pass) {
    // Each pass reads z and writes s, so no point sees a neighbour already smoothed in the same
    // pass. The end points weigh themselves twice: 10 beside 13 becomes (20 + 13) / 3 = 11.
    std::vector<double> s = z;
    for (std::size_t i = 0; i < z.size(); ++i)
      s[i] = i == 0              ? (2 * z[0] + z[1]) / 3
             : i + 1 == z.size() ? (z[i - 1] + 2 * z[i]) / 3
                                 : (z[i - 1] + z[i] + z[i + 1]) / 3;
    z = s;
  }
  ASSERT_EQ(solver.RayCuttingPolygon.Length(), static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_DOUBLE_EQ(solver.RayCuttingPolygon[static_cast<int>(i)].re, x[i]);
    EXPECT_NEAR(solver.RayCuttingPolygon[static_cast<int>(i)].im, z[i], 1e-9);
  }
  const std::vector<complex> before = solver.RayCuttingPolygon.ToVector();
  // Doubles the slowness of one cell in the upper layer. A run without ray walking must still keep
  // the line of the last sensitivity run.
  solver.SlownessGrid[3][3] = 2.0;
  solver.Forward(false);
  ASSERT_EQ(solver.RayCuttingPolygon.Length(), static_cast<int>(before.size()));
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(solver.RayCuttingPolygon[static_cast<int>(i)].im, before[i].im);
}

}  // namespace
}  // namespace qv::refr
