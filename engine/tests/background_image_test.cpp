#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/background_image.h"
#include "engine/tests/regularisation_test_support.h"

// The background picture's edges and grey levels per parameter, and the flatness filter
// they guide.
namespace qv {
namespace {

using inversion_testing::InversionCalc;
using regularisation_testing::Links;
using regularisation_testing::LoadCells;
using regularisation_testing::SingleCells;

// A section of unit cells: node (c, r) lies at depth r.
class SectionHost : public inversion_testing::InversionHost {
 public:
  int columns = 4, rows = 4;
  double NodeZ(int, int row) override { return row; }
  bool SectionLastNodes(int& xNode, int& zNode) override {
    xNode = columns;
    zNode = rows;
    return true;
  }
};

// A white picture of 30 x 40 pixels (10 per unit over x 0 .. 3, z 0 .. 4), with a black
// row of pixels at `darkRow` (none for -1).
std::shared_ptr<RgbPicture> Picture(int darkRow, std::uint8_t white = 255) {
  auto p = std::make_shared<RgbPicture>();
  p->width = 30;
  p->height = 40;
  p->rgb.assign(30 * 40 * 3, white);
  if (darkRow >= 0)
    std::fill(p->rgb.begin() + 3 * 30 * darkRow, p->rgb.begin() + 3 * 30 * (darkRow + 1), 0);
  return p;
}

// Four columns of unit cells, four rows; the picture covers the first three columns.
struct ImageCalc {
  InversionCalc f;
  SectionHost host;
  explicit ImageCalc(std::shared_ptr<RgbPicture> picture) {
    CalcSettings s;
    s.SectionXNodes = arofdoubleM{0, 1, 2, 3, 4};
    s.ModelSectionVisible = true;
    s.BackgroundImage.picture = picture;
    s.BackgroundImage.minCorner = {0.0, 0.0};
    s.BackgroundImage.maxCorner = {3.0, 4.0};
    LoadCells(f, SingleCells(4, 4), s);
    f.calc.SetHost(&host);
    f.calc.BorderCells = arofboolM(16, false);
    f.calc.ImageGuidedJoint = true;
  }
  ResForwardInvers& calc() { return f.calc; }
  double W(int column, int row, int slot) {
    return calc().ImageWeights[5 * (4 * row + column) + slot];
  }
};

constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kGrey = 4;

TEST(BackgroundImage, GreyLevelRoundsHalvesToEven) {
  EXPECT_EQ(GreyLevel(255, 0, 0), 76);  // 76.5
  EXPECT_EQ(GreyLevel(0, 0, 255), 26);  // 25.5
  EXPECT_EQ(GreyLevel(0, 255, 0), 153);
  EXPECT_EQ(GreyLevel(255, 255, 255), 255);
}

TEST(BackgroundImage, DarkLineMakesTheLinksAcrossItWeak) {
  // The line at pixel row 18 (z = 1.85) lies in the bottom third of the second row.
  ImageCalc c(Picture(18));
  const RgbPicture& picture = *c.calc().Settings().BackgroundImage.picture;
  c.calc().AnalyseBackgroundImage(picture, {0.0, 0.0}, {3.0, 4.0});
  ASSERT_TRUE(c.calc().ImageGuidedJoint);

  double smallest = 1e30;
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(testing::Message() << "cell " << col << ", " << row);
      for (int slot : {kTop, kBottom}) smallest = std::min(smallest, c.W(col, row, slot));
      // No vertical edge anywhere: raw 0 becomes the strongest link.
      EXPECT_NEAR(c.W(col, row, kLeft), 10.0, 1e-9);
      EXPECT_NEAR(c.W(col, row, kRight), 10.0, 1e-9);
      EXPECT_GE(c.W(col, row, kGrey), -1.0);
      EXPECT_LE(c.W(col, row, kGrey), 1.0);
    }
  // The largest raw value, at the bottom of the crossed row, maps to 0.001.
  EXPECT_DOUBLE_EQ(smallest, 0.001);
  EXPECT_DOUBLE_EQ(c.W(1, 1, kBottom), 0.001);
  // The row below sees the edge's tail in its top third: weak, but not the weakest.
  EXPECT_GT(c.W(1, 2, kTop), 0.001);
  EXPECT_LT(c.W(1, 2, kTop), 10.0);
  EXPECT_NEAR(c.W(1, 0, kTop), 10.0, 1e-9);
  EXPECT_NEAR(c.W(1, 3, kBottom), 10.0, 1e-9);
  // The darkest parameters have grey -1, the white ones +1.
  EXPECT_DOUBLE_EQ(c.W(0, 1, kGrey), -1.0);
  EXPECT_DOUBLE_EQ(c.W(0, 3, kGrey), 1.0);
  // The fourth column lies outside the picture: all five values missing.
  for (int row = 0; row < 4; ++row)
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(c.W(3, row, slot), NoValue);
}

TEST(BackgroundImage, FlatnessFilterTakesTheImageWeights) {
  ImageCalc c(Picture(18));
  c.calc().BuildFlatnessFilter(false);
  ASSERT_TRUE(c.calc().ImageGuidedJoint);
  // The upper link of cell (1, 2) crosses the line; that of (1, 1) does not.
  const double across = Links(c.calc(), 4 * 2 + 1, 4 * 1 + 1).at(0).Weight;
  const double above = Links(c.calc(), 4 * 1 + 1, 1).at(0).Weight;
  // The mean of the two cells' sides: 0.001 below the line, about 2.3 above it.
  EXPECT_LT(across, 0.2 * above);
}

TEST(BackgroundImage, PicturesThatCannotGuideSwitchTheModeOff) {
  struct Case {
    const char* name;
    std::shared_ptr<RgbPicture> picture;
    complex maxCorner;
  };
  auto oversized = Picture(18);
  oversized->width = 40000;  // no picture has such a side: nothing is allocated for it
  const std::vector<Case> cases = {
      {"uniform grey", Picture(-1, 128), {3.0, 4.0}},
      {"no width on the section", Picture(18), {0.0, 4.0}},
      {"no height on the section", Picture(18), {3.0, 0.0}},
      {"oversized", oversized, {3.0, 4.0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ImageCalc c(k.picture);
    c.calc().AnalyseBackgroundImage(*k.picture, {0.0, 0.0}, k.maxCorner);
    EXPECT_FALSE(c.calc().ImageGuidedJoint);
  }
  // Without a picture the filter is the ordinary one.
  ImageCalc none(nullptr);
  none.calc().BuildFlatnessFilter(false);
  EXPECT_FALSE(none.calc().ImageGuidedJoint);
}

}  // namespace
}  // namespace qv
