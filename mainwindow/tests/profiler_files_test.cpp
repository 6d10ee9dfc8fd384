#include "mainwindow/profiler_files.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

namespace qv {
namespace {

elecarray ElectrodesAt(std::initializer_list<double> xs) {
  elecarray electrodes;
  for (const double x : xs) {
    elecrec e;
    e.x = x;
    electrodes.Append(e);
  }
  return electrodes;
}

TEST(ProfilerFiles, TenElectrodesGive19XNodesAnd17DepthNodes) {
  // Out of order, with a missing position and a near-duplicate.
  const ProfilerMesh mesh = BuildProfilerMesh(
      ElectrodesAt({45, 0, 5, 10, 15, 20, 25, 30, 35, 40, NoValue, 40.000005}), 30.0);
  ASSERT_EQ(mesh.XNodes.Length(), 19);
  for (int i = 0; i < 19; ++i) EXPECT_DOUBLE_EQ(mesh.XNodes[i], 2.5 * i);
  ASSERT_EQ(mesh.DepthNodes.Length(), 17);
  EXPECT_EQ(mesh.DepthNodes[0], 0.0);
  EXPECT_DOUBLE_EQ(mesh.DepthNodes[16], 30.0);
  // Each layer 1.1 times as thick as the one above.
  for (int k = 1; k < 16; ++k)
    EXPECT_NEAR((mesh.DepthNodes[k + 1] - mesh.DepthNodes[k]) /
                    (mesh.DepthNodes[k] - mesh.DepthNodes[k - 1]),
                1.1, 1e-12);
}

TEST(ProfilerFiles, ResultCellsFillColumnBy16Layers) {
  ararofdoubleM grid = MakeMatrix<arofdoubleM>(3, 16);
  std::stringstream file;
  file << "1 2 3 header line that is skipped\n";
  file << "0 0\n";  // two numbers: no cell
  for (int k = 0; k < 40; ++k)
    file << "x " << k << "\t" << k << " " << 100 + k << (k == 5 ? ",5" : "") << "\n";
  EXPECT_EQ(ReadProfilerResult(file, grid), 40);
  EXPECT_EQ(grid[0][0], 100.0);
  EXPECT_EQ(grid[0][5], 105.5);  // a comma is the decimal point
  EXPECT_EQ(grid[0][15], 115.0);
  EXPECT_EQ(grid[1][0], 116.0);
  EXPECT_EQ(grid[2][7], 139.0);
  EXPECT_EQ(grid[2][8], 0.0);  // not in the file: kept

  // A longer file stops at the first cell outside the grid.
  ararofdoubleM small = MakeMatrix<arofdoubleM>(1, 16);
  std::stringstream longer;
  longer << "header\n";
  for (int k = 0; k < 100; ++k) longer << "0 0 " << k << "\n";
  EXPECT_EQ(ReadProfilerResult(longer, small), 16);
  EXPECT_EQ(small[0][15], 15.0);
}

TEST(ProfilerFiles, IterationLinesAreShown) {
  EXPECT_TRUE(ProfilerLineShown("Iteration 3 of 10"));
  EXPECT_TRUE(ProfilerLineShown("  iteration 3"));
  EXPECT_FALSE(ProfilerLineShown("misfit 1.0"));
}

}  // namespace
}  // namespace qv
