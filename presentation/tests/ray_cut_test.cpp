#include "platform/tests/test_paths.h"
#include "presentation/ray_cut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "presentation/tests/cut_test_support.h"
#include "sections/palette_files.h"

namespace qv {
namespace {

using testing::InsideEvenOdd;

std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Nodes 0, 1.25, .., 5 on flat ground over a bottom at z = 2.
SectionOutline SmallOutline() {
  SectionOutline o;
  o.X = {0, 1.25, 2.5, 3.75, 5};
  o.T = arofdoubleM(5, 0.0);
  o.B = arofcomplexM(5);
  for (int i = 0; i < 5; ++i) o.B[i] = complex{o.X[i], 2};
  o.zTopMin = 0;
  o.zBottomMax = 2;
  return o;
}

class RayCutBlnTest : public ::testing::Test {
 protected:
  // One file per test: CTest runs the tests side by side.
  std::string file = (std::filesystem::path(QV_BINARY_DIR) /
                      (std::string("ray_cut_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bln"))
                         .string();
  void SetUp() override { std::filesystem::remove(file); }
};

TEST_F(RayCutBlnTest, CutOffAreaFromLastPointToFirst) {
  const SectionOutline o = SmallOutline();
  // The ray line starts at the first surface node: its first point repeats the path's.
  const arofcomplexM ray{{0, 0}, {2.5, 1.5}, {5, 0}};
  ASSERT_TRUE(SaveRayCuttingBln(file, ray, o, 0));
  // Path: surface up to the ray (1), the ray (3), surface from its end (1), bottom
  // right to left (5), two box corners, the surface right to left (5).
  std::vector<complex> path{{0, 0}, {0, 0}, {2.5, 1.5}, {5, 0}, {5, 0}};
  for (int i = 4; i >= 0; --i) path.push_back(o.B[i]);
  path.push_back({-1e-7, -1e-7});
  path.push_back({5 + 1e-7, -1e-7});
  for (int i = 4; i >= 0; --i) path.push_back({o.X[i], 0});
  for (complex& p : path) p.im = -p.im;
  path[1].im -= 1e-7;  // the inner repeat of the first point

  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), path.size() + 1);
  EXPECT_EQ(lines[0], std::to_string(path.size()) + ",1");
  for (size_t k = 1; k < lines.size(); ++k) {
    const complex& p = path[path.size() - k];
    EXPECT_EQ(lines[k], DefaultRealText(p.re) + " " + DefaultRealText(p.im)) << k;
  }
  // The fixed-width notation, as the second-to-last surface node is written.
  EXPECT_EQ(lines[2], " 1.25000000000000E+0000  0.00000000000000E+0000");
  EXPECT_EQ(lines[lines.size() - 2], " 0.00000000000000E+0000 -1.00000000000000E-0007");
}

TEST_F(RayCutBlnTest, ElevationsWithAbsoluteCoordinatesAndNothingWithoutARay) {
  const SectionOutline o = SmallOutline();
  ASSERT_TRUE(SaveRayCuttingBln(file, {{1, 0.5}, {4, 0.5}}, o, 250));
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_GT(lines.size(), 3u);
  // The bottom at depth 2 becomes elevation 248 (the eighth point of the path).
  EXPECT_EQ(lines[lines.size() - 8], DefaultRealText(1.25) + " " + DefaultRealText(248));

  std::filesystem::remove(file);
  EXPECT_FALSE(SaveRayCuttingBln(file, arofcomplexM(), o, 0));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(SaveRayCuttingBln(
      (std::filesystem::path(QV_BINARY_DIR) / "no such folder" / "x.bln").string(),
      {{1, 0.5}, {4, 0.5}}, o, 0));
}

TEST(RayCutAreas, KeptAndCutOffAreasComplementEachOther) {
  const SectionOutline o = testing::FlatOutline();
  const arofcomplexM ray{{15, 0}, {35, 12}, {65, 14}, {88, 0}};
  const arofcomplexM kept = RayCutKeptArea(ray, o), cut = RayCutOffArea(ray, o);
  ASSERT_EQ(kept.Length(), ray.Length() + 7 + 1);  // surface nodes 20 .. 80 between the ends
  for (double x = 0.41; x < 100; x += 1.7)
    for (double z = 0.29; z < 30; z += 0.61)
      EXPECT_NE(InsideEvenOdd(kept, x, z), InsideEvenOdd(cut, x, z)) << x << " " << z;
  EXPECT_TRUE(InsideEvenOdd(kept, 50, 5));
  EXPECT_TRUE(RayCutKeptArea(arofcomplexM(), o).IsEmpty());
  EXPECT_TRUE(RayCutOffArea(arofcomplexM(), o).IsEmpty());
}

}  // namespace
}  // namespace qv
