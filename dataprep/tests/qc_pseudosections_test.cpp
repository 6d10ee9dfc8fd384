/*
 * Checks how quality-control rows become pseudosections and how their points are picked and drawn.
 * FillPseudosections returns image values and overlay markers separately, so a hidden reading can
 * leave the first and stay in the second.
 */
#include <gtest/gtest.h>

#include "dataprep/qc/qc_pseudosections.h"

namespace qv {
namespace {

QcRow Reading(int kind, double x, double spacing, double rho) {
  QcRow row{};
  row[qccol::Kind] = kind;
  row[qccol::X] = x;
  row[qccol::Spacing] = spacing;
  row[qccol::Rho] = rho;
  row[qccol::Resistance] = rho;
  row[qccol::K] = 1;
  row[qccol::AbsRecordFactor] = 1;
  return row;
}

std::array<bool, QcKindSlots> AllKinds() {
  std::array<bool, QcKindSlots> a;
  a.fill(true);
  return a;
}

TEST(QcPseudosections, StackedReadingsAverageAndKindsChooseTheSection) {
  QcState qc;
  qc.DataKind = qcdata::Rho;
  qc.PointTable = {Reading(3, 10, 5, 10), Reading(3, 10.05, 5.05, 20), Reading(8, 0, 5, 7),
                   Reading(2, 20, 5, 9)};
  QcPseudoContent c = FillPseudosections(qc, AllKinds(), true);
  ASSERT_EQ(c.values[1].size(), 1u);
  EXPECT_DOUBLE_EQ(c.values[1][0].value, 15.0);
  EXPECT_EQ(c.overlay[1].size(), 2u);
  EXPECT_EQ(c.overlay[0].size(), 2u);  // codes 8 and 2: "Forward array"
  EXPECT_EQ(c.title, "Apparent resistivity data");

  qc.PointTable.push_back(Reading(3, 9.95, 5, 30));
  c = FillPseudosections(qc, AllKinds(), true);
  // The average is taken step by step: 10 and 20 give 15, then 15 and 30 give 22.5, not the plain
  // mean of 20.
  EXPECT_DOUBLE_EQ(c.values[1][0].value, 22.5);

  // Hidden marked points leave the image but keep their overlay marker.
  qc.PointTable[1][qccol::ResMark] = 1.0;
  c = FillPseudosections(qc, AllKinds(), false);
  // Without the marked 20, the readings 10 and 30 remain.
  EXPECT_DOUBLE_EQ(c.values[1][0].value, 20.0);
  EXPECT_EQ(c.overlay[1][1].hidden, 1.0);
}

TEST(QcPseudosections, ClicksCycleThroughStackedPoints) {
  const std::vector<QcOverlayPoint> pts = {{5, 5, 0}, {1, 1, 1}, {5, 5, 2}, {5, 5, 3}};
  int last = -1;
  std::vector<int> visited;
  // The first click takes the point hit, index 2. Later clicks walk through the points at the same
  // place, 3 and then round to 0, passing over index 1.
  for (int click = 0; click < 4; ++click) visited.push_back(last = NextPick(pts, last, 2));
  EXPECT_EQ(visited, (std::vector<int>{2, 3, 0, 2}));
  EXPECT_EQ(NextPick(pts, 1, 1), 1);  // no twin: stays
}

TEST(QcPseudosections, MarkerSizeGrowsWithTheDipole) {
  EXPECT_EQ(SectionMarkerSize(1, 1), 2);
  EXPECT_EQ(SectionMarkerSize(4, 1), 3);
  EXPECT_EQ(SectionMarkerSize(1000, 1), 10);
}

}  // namespace
}  // namespace qv
