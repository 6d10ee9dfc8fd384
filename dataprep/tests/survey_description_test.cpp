#include "dataprep/survey_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

class SurveyDescriptionTest : public PrepTest {
 protected:
  // 48 electrodes 1 m apart: every dipole-dipole record with n = 1 .. 6 (255), then
  // pole-dipole records up to 512 in all; the first two pole-dipole rows weigh 0.
  void BuildLine() {
    int rows = 0;
    for (int n = 1; n <= 6; ++n)
      for (int i = 0; i + 2 + n <= 47; ++i, ++rows) Add(i, i + 1, i + 1 + n, i + 2 + n, 100);
    for (int n = 1; n <= 6 && rows < 512; ++n)
      for (int i = 0; i + n + 1 <= 47 && rows < 512; ++i, ++rows) {
        arofdoubleM& row = Add(i, NoValue, i + n, i + n + 1, 100);
        if (n == 1 && i < 2) row[rawcol::Weight] = 0;
      }
    Prepare();
  }
};

TEST_F(SurveyDescriptionTest, NamesKindSizesAndArrays) {
  BuildLine();
  ASSERT_EQ(st.data.Electrodes.Length(), 48);
  ASSERT_EQ(DatumCount(st.data.Sources), 512);
  EXPECT_EQ(DescribeSurvey(st),
            "Land survey, 48 electrodes, 510/512 records, arrays:dipole-dipole,pole-dipole");

  st.raw.WaterLevel = 5;
  EXPECT_EQ(DescribeSurvey(st).substr(0, 14), "Water survey, ");
  st.flags.BoreholeSurvey = true;  // borehole wins over water
  EXPECT_EQ(DescribeSurvey(st).substr(0, 23), "Cross-borehole survey, ");
}

TEST_F(SurveyDescriptionTest, OnlyCountedRecordsNameTheirArrays) {
  BuildLine();
  // Take every pole-dipole record out of the count in three different ways.
  int way = 0;
  for (source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      if (std::abs(s.receivers[r].arrayKind) > 2) continue;
      switch (way++ % 3) {
        case 0:
          s.resObs[r] = NoValue;
          break;
        case 1:
          s.weight[r] = 0;
          break;
        default:
          s.receivers[r].activeRes = false;
      }
    }
  EXPECT_EQ(DescribeSurvey(st),
            "Land survey, 48 electrodes, 255/512 records, arrays:dipole-dipole");
  EXPECT_EQ(DescribeSurvey(MainState{}), "");
}

TEST(CompassBearing, ClockwiseFromNorthWithTheNearestDirection) {
  struct Case {
    double north, east;
    double bearing;
    const char* name;
  };
  const double kSteepWest = 270 + std::atan(100.0) * 180 / std::numbers::pi;
  const Case cases[] = {
      {100, 100, 45, "NE"},
      {1, 0, 0, "N"},
      {-1, 0, 180, "S"},
      {0, 1, 90, "E"},
      {0, -1, 270, "W"},
      {-5, -5, 225, "SW"},
      {-3, 3, 135, "SE"},
      {2, -2, 315, "NW"},
      {100, -1, kSteepWest, "N"},  // 359.4 is nearer to 360 than to 315
      {0, 0, 0, "N"},              // first and last point coincide
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_NEAR(CompassBearing(c.north, c.east, name), c.bearing, 1e-12)
        << c.north << " " << c.east;
    EXPECT_EQ(name, c.name) << c.north << " " << c.east;
  }
}

class FakeLocation : public SurveyLocationHost {
 public:
  std::string LocationText(int zone, double easting, double northing) override {
    asked = std::to_string(zone) + " " + std::to_string(easting) + " " + std::to_string(northing);
    return "Somewhere";
  }
  std::string asked;
};

TEST(DescribeLineGeometry, LocationOfTheCentreLengthAndAzimuth) {
  FakeLocation host;
  EXPECT_EQ(DescribeLineGeometry({{0, 0}, {100, 100}}, 33, host),
            "Somewhere length: 141.4 m azimuth: 45NE deg");
  EXPECT_EQ(host.asked, "33 50.000000 50.000000");

  // Length along the polyline, bearing from first to last point, centre as the mean.
  EXPECT_EQ(DescribeLineGeometry({{0, 0}, {0, 30}, {40, 30}, {0, 60}}, -12, host),
            "Somewhere length: 120 m azimuth: 0N deg");
  EXPECT_EQ(host.asked, "-12 10.000000 30.000000");

  host.asked.clear();
  EXPECT_EQ(DescribeLineGeometry({{5, 5}}, 33, host), "");
  EXPECT_EQ(host.asked, "");
  // Without a map service the text starts with the length.
  OfflineLocationHost offline;
  EXPECT_EQ(DescribeLineGeometry({{0, 0}, {0, -20}}, 33, offline),
            " length: 20 m azimuth: 180S deg");
}

}  // namespace
}  // namespace qv
