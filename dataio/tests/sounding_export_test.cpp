#include "dataio/sounding_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataio/tests/writer_fixture.h"

namespace qv {
namespace {

using testing::ElectrodesAt;
using testing::Lines;

SoundingRow Row(int a, int b, int m, int n, double rho, double eta = NoValue,
                double resistance = NoValue) {
  return {0.0, double(a), double(b), double(m), double(n), rho, eta, resistance};
}

SoundingOptions Page(SoundingPage page) {
  SoundingOptions o;
  o.Page = page;
  o.MinimumPoints = 1;
  return o;
}

// The grid value of the only geometry of the sounding nearest x.
double OnlyValue(const SoundingSet& set, int sounding) {
  return set.Soundings.at(static_cast<std::size_t>(sounding)).GridValues[0];
}

TEST(SoundingConversion, DipoleDipoleRowsOfOneGeometryMergeInLogarithmsAndSkipMissingValues) {
  const elecarray el = ElectrodesAt({0, 1, 2, 3, 4, 5});
  // 10 and 1000 give their geometric mean; a missing and a zero reading of the same
  // geometry take part in nothing, so there is no NaN anywhere.
  const SoundingRows rows = {Row(0, 1, 2, 3, 10), Row(0, 1, 2, 3, NoValue), Row(0, 1, 2, 3, 0.0),
                             Row(0, 1, 2, 3, 1000), Row(1, 2, 4, 5, 0.0)};
  const SoundingSet set = ConvertToSoundings(rows, el, {}, Page(SoundingPage::DipoleDipole));
  ASSERT_EQ(set.Soundings.size(), 2u);
  EXPECT_NEAR(OnlyValue(set, 0), 100.0, 1e-9);
  ASSERT_EQ(set.Geometries.size(), 2u);
  // The sounding at 3 m has only a zero: no value in any slot.
  for (const double v : set.Soundings[1].GridValues) EXPECT_EQ(v, NoValue);
  SoundingFileContext context;
  context.Options = Page(SoundingPage::DipoleDipole);
  const std::string text = QxmText(set, context, nullptr);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("NaN"), std::string::npos);
}

TEST(SoundingConversion, PoleDipolePointsMeasuredOneWayVanishWhenBothWaysAreMerged) {
  // A pole at 0 m (forward) and at 5 m (reverse) around the dipole 2-3 m; a second
  // dipole 3-4 m is measured forward only.
  const elecarray el = ElectrodesAt({0, 2, 3, 4, 5});
  const SoundingRows rows = {Row(0, -1, 1, 2, 100, 4), Row(4, -1, 1, 2, 200, 6),
                             Row(0, -1, 2, 3, 50, 3)};
  SoundingOptions o = Page(SoundingPage::PoleDipole);
  const SoundingSet merged = ConvertToSoundings(rows, el, {}, o);
  ASSERT_EQ(merged.Soundings.size(), 2u);
  EXPECT_DOUBLE_EQ(merged.Soundings[0].Values[0], 150.0);
  EXPECT_DOUBLE_EQ(merged.Soundings[0].Chargeabilities[0], 5.0);
  EXPECT_EQ(merged.Soundings[1].Values[0], NoValue);

  o.PoleDipoleMerge = false;
  const SoundingSet logMean = ConvertToSoundings(rows, el, {}, o);
  EXPECT_NEAR(logMean.Soundings[0].Values[0], std::sqrt(100.0 * 200.0), 1e-9);
  EXPECT_EQ(logMean.Soundings[1].Values[0], 50.0);

  // "AMN&&MNB": the reverse pole makes a sounding of its own 0.1 m to the left.
  o.PoleDipoleBothSides = true;
  const SoundingSet apart = ConvertToSoundings(rows, el, {}, o);
  ASSERT_EQ(apart.Soundings.size(), 3u);
  EXPECT_DOUBLE_EQ(apart.Soundings[0].Position, 2.4);
}

// Symmetric soundings at 0 and 10 m with one geometry each, of 10 and 1000 ohm m, and
// one between them at 5 m whose reading is missing.
SoundingRows ThreeSoundings() {
  return {Row(0, 5, 1, 3, 10), Row(5, 10, 7, 9, 1000), Row(2, 8, 4, 6, NoValue)};
}

TEST(SoundingConversion, LateralWindowWeighsNeighboursByInverseDistance) {
  const elecarray el = ElectrodesAt({-5, -1, 0, 1, 4, 5, 6, 9, 10, 11, 15});
  SoundingOptions o = Page(SoundingPage::SchlumbergerWenner);
  const SoundingSet plain = ConvertToSoundings(ThreeSoundings(), el, {}, o);
  ASSERT_EQ(plain.Soundings.size(), 3u);
  ASSERT_EQ(plain.Geometries.size(), 1u);
  EXPECT_EQ(OnlyValue(plain, 0), 10.0);  // window 0: as measured
  EXPECT_EQ(OnlyValue(plain, 1), NoValue);
  EXPECT_EQ(OnlyValue(plain, 2), 1000.0);

  // The missing reading between them takes no part.
  o.Window = 20.0;
  const SoundingSet smooth = ConvertToSoundings(ThreeSoundings(), el, {}, o);
  // exp((10 ln 10 + ln 1000 / 10.1) / (10 + 1 / 10.1)) and the mirror.
  const double w = 1.0 / 10.1;
  EXPECT_NEAR(OnlyValue(smooth, 0),
              std::exp((10 * std::log(10.0) + w * std::log(1000.0)) / (10 + w)), 1e-9);
  EXPECT_NEAR(OnlyValue(smooth, 0), 10.46, 0.005);
  EXPECT_NEAR(OnlyValue(smooth, 2), 955.9, 0.05);
  EXPECT_NEAR(OnlyValue(smooth, 1), 100.0, 1e-9);  // equal weights of both sides

  // A window narrower than the gap changes nothing.
  o.Window = 19.0;
  EXPECT_DOUBLE_EQ(OnlyValue(ConvertToSoundings(ThreeSoundings(), el, {}, o), 0), 10.0);
}

TEST(SoundingConversion, PointMergedIntoANeighboursGeometryKeepsItsValueInThatSlot) {
  // Spacings 5 and 5.004 m: one geometry of the common list (within 0.01), which the
  // second sounding's point must still fill.
  const elecarray el = ElectrodesAt({-5, -1, 1, 5, 14.996, 19, 21, 25.004});
  const SoundingRows rows = {Row(0, 3, 1, 2, 10), Row(4, 7, 5, 6, 30)};
  const SoundingSet set = ConvertToSoundings(rows, el, {}, Page(SoundingPage::SchlumbergerWenner));
  ASSERT_EQ(set.Geometries.size(), 1u);
  ASSERT_EQ(set.Soundings.size(), 2u);
  EXPECT_EQ(OnlyValue(set, 0), 10.0);
  EXPECT_EQ(OnlyValue(set, 1), 30.0);
}

TEST(SoundingConversion, SoundingsWithTooFewPointsAreInNeitherFile) {
  // Pole-pole soundings: at 2.5 m three spacings, at 10.5 m two of them.
  const elecarray el = ElectrodesAt({0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13});
  SoundingRows rows;
  // Poles around 2.5 m: (2, 3) (1, 4) (0, 5) m; around 10.5 m: (10, 11) (9, 12) m.
  for (const auto& [s, r] : std::vector<std::pair<int, int>>{{2, 3}, {1, 4}, {0, 5}})
    rows.push_back(Row(s, -1, r, -1, 50));
  for (const auto& [s, r] : std::vector<std::pair<int, int>>{{8, 9}, {7, 10}})
    rows.push_back(Row(s, -1, r, -1, 70));
  SoundingOptions o = Page(SoundingPage::PolePole);
  o.MinimumPoints = 3;
  const SoundingSet set = ConvertToSoundings(rows, el, {{0, 100}, {13, 113}}, o);
  ASSERT_EQ(set.Soundings.size(), 2u);
  EXPECT_NEAR(set.Soundings[0].Elevation, 102.5, 1e-12);

  SoundingFileContext c;
  c.Options = o;
  c.Model.XNodes = {0, 6, 13};
  c.Model.ZNodes = {0, 1, 3};
  c.Model.Rho = {{10, 20}, {30, 40}};
  int written = -1;
  const std::vector<std::string> qxm = Lines(QxmText(set, c, &written));
  EXPECT_EQ(written, 1);
  ASSERT_GE(qxm.size(), 6u);
  EXPECT_EQ(qxm[0], "0 2 \r");
  EXPECT_EQ(qxm[2], "{\r");
  EXPECT_EQ(qxm[3], "1\r");
  EXPECT_EQ(qxm[5], "ro_a 50 50 50 \r");
  EXPECT_EQ(qxm.back(), "}\r");

  const std::vector<std::string> qxp = Lines(QxpText(set, c, "/data/line.qxm"));
  ASSERT_EQ(qxp.size(), 22u);  // name, count, "{", k, 17 lines, "}"
  EXPECT_EQ(qxp[0], "/data/line.qxm\r");
  EXPECT_EQ(qxp[1], "1\r");
  EXPECT_EQ(qxp[3], "1\r");
  EXPECT_EQ(qxp[4], "10 20\r");
  EXPECT_EQ(qxp[5], "0 0 0 0\r");
  EXPECT_EQ(qxp[8], "\r");    // no IP: empty chargeability lines
  EXPECT_EQ(qxp[12], "1\r");  // the one thickness
  EXPECT_EQ(qxp[16], "0 1\r");
  EXPECT_EQ(qxp[17], "0 1\r");
}

TEST(SoundingConversion, ModelColumnIsTheLastColumnHoldingTheSpotOrTheNearestEdge) {
  SoundingModel m;
  m.XNodes = {0, 10, 20};
  m.ZNodes = {0, 2, 5};
  m.Rho = {{1, 2}, {3, 4}};
  m.Eta = {{5, 6}, {7, 8}};
  struct Case {
    double x;
    double top;
  } cases[] = {{5, 1}, {10, 3}, {20, 3}, {-3, 1}, {25, 3}};
  for (const Case& c : cases) {
    const ModelColumn column = ModelColumnAt(m, c.x);
    ASSERT_EQ(column.Rho.Length(), 2) << c.x;
    EXPECT_EQ(column.Rho[0], c.top) << c.x;
    EXPECT_EQ(column.Eta[0], c.top + 4) << c.x;
    EXPECT_EQ(column.Thickness.Length(), 1);
    EXPECT_EQ(column.Thickness[0], 2.0);
    EXPECT_EQ(column.Depth[1], 2.0);
  }
  EXPECT_EQ(ModelColumnAt(SoundingModel{}, 1).Rho.Length(), 0);
}

TEST(SoundingConversion, HeadersFollowTheArrayKind) {
  const elecarray el = ElectrodesAt({0, 2, 4, 6, 8});
  // Dipole-dipole: spacing 2, AB 2, MN 2.
  SoundingOptions o = Page(SoundingPage::DipoleDipole);
  SoundingFileContext c;
  c.Options = o;
  c.HasIP = true;
  const SoundingSet dd = ConvertToSoundings({Row(0, 1, 2, 3, 100, 3)}, el, {}, o);
  const std::vector<std::string> lines = Lines(QxmText(dd, c, nullptr));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "0 5 \r");
  EXPECT_EQ(lines[1], " 2.00000000000000E+0000 \r");
  EXPECT_EQ(lines[2], "ax -3.00000000000000E+0000 \r");
  EXPECT_EQ(lines[5], "nx  3.00000000000000E+0000 \r");
  EXPECT_EQ(lines[10], "eta_a 3 \r");

  // Streamer under water: the resistance column and the water line.
  o.Page = SoundingPage::Streamer;
  c.Options = o;
  c.WaterValue = 12.5;
  const SoundingSet st = ConvertToSoundings({Row(0, 1, 2, 4, 100, NoValue, 0.5)}, el, {}, o);
  ASSERT_EQ(st.Soundings.size(), 1u);
  EXPECT_EQ(st.Soundings[0].Values[0], 0.5);
  const std::vector<std::string> s = Lines(QxmText(st, c, nullptr));
  EXPECT_EQ(s[0], "8 5 \r");
  EXPECT_EQ(s[1], "water  1.25000000000000E+0001 \r");
  EXPECT_EQ(s[4], "bx  4.00000000000000E+0000 \r");  // the longer dipole
  EXPECT_EQ(s[5], "mx  4.00000000000000E+0000 \r");  // A to M
}

}  // namespace
}  // namespace qv
