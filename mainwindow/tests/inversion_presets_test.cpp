/*
 * Checks the inversion presets, the smoothing pass and the choice of block size without a window
 * or a real inversion. A test builds a MainState and a grid, gives both to a FakeCommands and runs
 * a preset on the three. The preset drives the fake through the PresetHost calls: the fake notes
 * the settings an inversion finds, doubles its cells and answers a forward with fixed values. The
 * test then compares those notes, the state left behind and the grid with what is expected.
 */
#include "mainwindow/inversion_presets.h"

#include <cmath>
#include <vector>

#include "mainwindow/layer_groups.h"
#include "state/testing/state_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::RecordWithReceivers;

// Indexed as grid[column][row]. Each column comes from its own constructor call, so a change in
// one column does not show in another.
ararofdoubleM Grid(int columns, int rows, double value) {
  ararofdoubleM grid(columns);
  for (arofdoubleM& column : grid) column = arofdoubleM(rows, value);
  return grid;
}

// A test double of the window's commands: records what each press found in the state
// and changes the model as an inversion would.
class FakeCommands : public PresetHost {
 public:
  explicit FakeCommands(MainState& st, ararofdoubleM grid) : st_(st), grid_(grid) {}

  // The settings are noted before the cells change, as they stand at the moment of the press. A
  // run told to fail doubles the cells all the same.
  bool PressInversion() override {
    groupsSeen.push_back(CopyGroups());
    stylesSeen.push_back(st_.inversion.InversionStyle);
    naturalSeen.push_back(st_.inversion.NaturalSmoothness);
    surfaceSeen.push_back(surfaceLayers);
    for (arofdoubleM& column : grid_)
      for (double& v : column) v *= 2.0;  // the run changes the model
    return !failInversion;
  }
  // Zero means never stop. With 1 the answer is false before the first inversion and true after
  // it.
  bool StopRequested() override { return stopAfter > 0 && int(groupsSeen.size()) >= stopAfter; }
  // A failing call is counted too, but it returns before any calculated value is written. The
  // values 50 and 5 differ from the observed ones of StateWithData, so a test can see where the
  // response was taken over.
  bool PressForward() override {
    ++forwards;
    if (failForward) return false;
    for (source& s : st_.data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) {
        s.appCalc[j] = 50.0;
        s.dvCalc[j] = 5.0;
      }
    return true;
  }
  void SetSurfaceLayers(int count) override { surfaceLayers = count; }
  void RedrawObserved() override {}
  void RefreshModel() override {}
  ararofboolM BuriedElectrodeCells() override { return {}; }
  bool CoupledWithIP() override { return false; }

  std::vector<std::vector<int>> groupsSeen;
  std::vector<int> stylesSeen;
  std::vector<bool> naturalSeen;
  std::vector<int> surfaceSeen;
  int forwards = 0;
  int surfaceLayers = 0;
  int stopAfter = 0;
  bool failInversion = false;
  bool failForward = false;

 private:
  // Plain numbers are kept because the preset changes LayerGroups between runs. The layer indexes
  // in y are not recorded.
  std::vector<int> CopyGroups() const {
    std::vector<int> widths;
    for (const IntPoint& p : st_.inversion.LayerGroups) widths.push_back(p.x);
    return widths;
  }
  MainState& st_;
  ararofdoubleM grid_;
};

TEST(StableGroupSize, FirstOfEightFourTwoWithMoreThanThreeBlocksAcross) {
  // The smaller side decides. For 40 x 20, 20 / 8 = 2.5 is too few and 20 / 4 = 5 is enough. 30 /
  // 8 = 3.75 counts as more than three, so the quotient is not cut to a whole number. For 12 x 6,
  // 6 / 2 = 3 is not more than three, which leaves 1.
  const std::tuple<int, int, int> cases[] = {{40, 20, 4}, {100, 30, 8}, {12, 6, 1}, {9, 9, 2}};
  for (auto [nx, nz, a] : cases) EXPECT_EQ(StableGroupSize(nx, nz), a) << nx << "x" << nz;
}

TEST(StablePreset, RunsOnceForEveryGroupSizeDownToSingleCells) {
  struct Case {
    int columns, rows;
    std::vector<int> widths;  // the block width of every run
  };
  // A starting size of 1, as for 12 x 6, means no run at all, not a single run with ungrouped
  // cells.
  const Case cases[] = {{40, 20, {4, 2, 1}}, {100, 30, {8, 4, 2, 1}}, {12, 6, {}}};
  for (const Case& c : cases) {
    MainState st;
    const ararofdoubleM grid = Grid(c.columns, c.rows, 10.0);
    FakeCommands commands(st, grid);
    RunStableSteps(st, PresetGrids{grid, {}}, commands);
    ASSERT_EQ(commands.groupsSeen.size(), c.widths.size()) << c.columns;
    for (std::size_t k = 0; k < c.widths.size(); ++k) {
      EXPECT_EQ(commands.groupsSeen[k], std::vector<int>(c.rows, c.widths[k]));
    }
    if (c.widths.empty()) {
      EXPECT_FALSE(st.inversion.GroupCells);  // too small: nothing at all
      continue;
    }
    // Grouping stays on with every layer its own group.
    EXPECT_TRUE(st.inversion.GroupCells);
    ASSERT_EQ(st.inversion.LayerGroups.Length(), c.rows);
    EXPECT_EQ(st.inversion.LayerGroups[c.rows - 1].x, 1);
  }
}

TEST(StablePreset, AStopRequestEndsAfterTheCurrentRun) {
  MainState st;
  const ararofdoubleM grid = Grid(40, 20, 10.0);
  FakeCommands commands(st, grid);
  // Without the stop this grid would run with widths 4, 2 and 1.
  commands.stopAfter = 1;
  RunStableSteps(st, PresetGrids{grid, {}}, commands);
  EXPECT_EQ(commands.groupsSeen.size(), 1u);
}

TEST(SmoothCellsOnce, FivePointMeansReadFromTheGridBeforeThePass) {
  ararofdoubleM grid = Grid(3, 3, 1.0);
  grid[1][1] = 100.0;
  ararofdoubleM geometric = Grid(3, 3, 1.0);
  geometric[1][1] = 100.0;
  // True asks for the geometric mean, here the fifth root of 100 x 1 x 1 x 1 x 1. If the pass read
  // cells it had already written, the centre would meet 2.512 where it should meet 1.
  SmoothCellsOnce(geometric, true);
  EXPECT_NEAR(geometric[1][1], std::pow(100.0, 0.2), 1e-12);  // 2.512
  // A side neighbour of the peak: itself, the peak and three ones.
  EXPECT_NEAR(geometric[0][1], std::pow(100.0, 0.2), 1e-12);
  EXPECT_NEAR(geometric[0][0], 1.0, 1e-12);  // the corner does not see the peak
  SmoothCellsOnce(grid, false);
  EXPECT_NEAR(grid[1][1], 104.0 / 5.0, 1e-12);
  // A corner counts its missing neighbours as itself.
  ararofdoubleM corner = Grid(2, 2, 0.0);
  corner[0][0] = 10.0;
  SmoothCellsOnce(corner, false);
  // Itself and two missing neighbours give three tens, the two real neighbours are zero: 30 / 5 =
  // 6.
  EXPECT_NEAR(corner[0][0], 30.0 / 5.0, 1e-12);
  // Masked: only the flagged cells are written.
  ararofdoubleM masked = Grid(3, 3, 1.0);
  masked[1][1] = 100.0;
  ararofboolM mask(3);
  for (arofboolM& column : mask) column = arofboolM(3, false);
  // The flagged cell lies on the edge: its own 1, another 1 for the missing side, the peak and two
  // ones make 104 / 5 = 20.8.
  mask[0][1] = true;
  SmoothCellsOnce(masked, false, mask);
  EXPECT_EQ(masked[1][1], 100.0);
  EXPECT_NEAR(masked[0][1], 104.0 / 5.0, 1e-12);
}

MainState StateWithData() {
  MainState st;
  source s = RecordWithReceivers(3, 1.0);
  // The gaps of the two arrays lie at different receivers, so a preset that used one array's gaps
  // for the other would be caught.
  s.appObs = arofdoubleM{100.0, NoValue, 120.0};
  s.resObs = arofdoubleM{10.0, 11.0, NoValue};
  s.appObsAlt = arofdoubleM{4.0, 4.0, 4.0};  // chargeabilities
  st.data.Sources = Asource{s};
  return st;
}

TEST(PCSuppressPreset, InvertsSmoothnessConstrainedAndRestoresEverySetting) {
  MainState st = StateWithData();
  st.inversion.InversionStyle = 4;
  st.inversion.NaturalSmoothness = true;
  st.inversion.GroupCells = true;
  st.inversionMenus.ResolutionLevel = 3;
  const ararofdoubleM grid = Grid(6, 4, 10.0);
  FakeCommands commands(st, grid);
  RunPCSuppress(st, PresetGrids{grid, {}}, commands);

  EXPECT_EQ(commands.stylesSeen, std::vector<int>{0});
  EXPECT_EQ(commands.naturalSeen, std::vector<bool>{false});
  EXPECT_EQ(commands.surfaceSeen, std::vector<int>{2});
  // One run that found no layer groups: the outer list has a single, empty entry.
  EXPECT_EQ(commands.groupsSeen, std::vector<std::vector<int>>{{}});
  // The fake answers both forwards alike, so the data checked below do not tell which of them
  // supplied the response.
  EXPECT_EQ(commands.forwards, 2);
  EXPECT_EQ(st.inversion.InversionStyle, 4);
  EXPECT_TRUE(st.inversion.NaturalSmoothness);
  EXPECT_EQ(st.inversionMenus.ResolutionLevel, 3);
  EXPECT_EQ(commands.surfaceLayers, 0);
  // The observed data are the smoothed model's response; missing values stay missing,
  // chargeabilities untouched; the model is the one it started from.
  const source& s = st.data.Sources[0];
  EXPECT_EQ(std::vector<double>(s.appObs.begin(), s.appObs.end()),
            (std::vector<double>{50.0, NoValue, 50.0}));
  EXPECT_EQ(std::vector<double>(s.resObs.begin(), s.resObs.end()),
            (std::vector<double>{5.0, 5.0, NoValue}));
  EXPECT_EQ(s.appObsAlt[0], 4.0);
  EXPECT_EQ(grid[3][2], 10.0);
}

TEST(PCSuppressPreset, AFailedRunLeavesTheDataAndTheModelAsTheyWere) {
  // Exactly one command fails in each pass: first the inversion, then the forward after an
  // inversion that succeeded.
  for (const bool failInversion : {true, false}) {
    MainState st = StateWithData();
    st.inversion.InversionStyle = 2;
    st.inversionMenus.ResolutionLevel = 4;
    const ararofdoubleM grid = Grid(6, 4, 10.0);
    FakeCommands commands(st, grid);
    commands.failInversion = failInversion;
    commands.failForward = !failInversion;
    RunPCSuppress(st, PresetGrids{grid, {}}, commands);
    const source& s = st.data.Sources[0];
    EXPECT_EQ(s.appObs[0], 100.0) << failInversion;
    EXPECT_EQ(s.resObs[1], 11.0) << failInversion;
    EXPECT_EQ(grid[0][0], 10.0) << failInversion;
    EXPECT_EQ(st.inversion.InversionStyle, 2) << failInversion;
    EXPECT_EQ(st.inversionMenus.ResolutionLevel, 4) << failInversion;
    EXPECT_EQ(commands.surfaceLayers, 0) << failInversion;
  }
}

}  // namespace
}  // namespace qv
