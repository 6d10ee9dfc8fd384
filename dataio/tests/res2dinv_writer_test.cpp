/*
 * Checks the text that Res2dInvText builds, line by line, for plain readings, chargeability,
 * missing electrodes and topography. SetUp stores two sources with three readings in the fixture;
 * a test changes those fields first and then calls Write, which uses them as they stand at that
 * moment. Expected positions are line indexes: 5 holds the measurement type, 6 the count of
 * readings and 8 the chargeability flag. Readings start at 9, or at 12 when chargeability adds
 * three header lines.
 */
#include "dataio/res2dinv_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/tests/writer_fixture.h"

namespace qv {
namespace {

using testing::ElectrodesAt;
using testing::Lines;
using testing::Record;

// Dipole-dipole with 5 m dipoles on electrodes 0 .. 25 m: n = 1 and 2 from A = 0,
// n = 1 from A = 5.
class Res2dInvWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    electrodes_ = ElectrodesAt({0, 5, 10, 15, 20, 25});
    source first = Record(0, 1, {{2, 3}, {3, 4}});
    first.appObs = arofdoubleM{100, 123.45};
    first.appCalc = arofdoubleM{101, 120};
    source second = Record(1, 2, {{3, 4}});
    second.appObs[0] = 80;
    second.appCalc[0] = 82;
    sources_ = Asource{first, second};
  }
  std::vector<std::string> Write(bool observed) const {
    return Lines(Res2dInvText({sources_, electrodes_, topo_, hasIP_}, observed));
  }

  elecarray electrodes_;
  Asource sources_;
  arofcomplexM topo_;
  bool hasIP_ = false;
};

TEST_F(Res2dInvWriterTest, DipoleDipoleWritesSpacingSubTypeReadingsAndTheEnd) {
  const std::vector<std::string> expected{
      "Imported from Quarvelin",
      "5",
      "11",
      "15",
      "Type of measurement (0=app. resistivity,1=resistance)",
      "0",
      "3",
      "1",
      "0",
      "4 0 0.0  5 0.0  10 0.0  15 0.0  100",
      "4 0 0.0  5 0.0  15 0.0  20 0.0  123.450",
      "4 5 0.0  10 0.0  15 0.0  20 0.0  80",
      "0",
      "0",
      "0",
      "0",
      "0",
  };
  EXPECT_EQ(Write(true), expected);
  // Calculated data: the calculated values of every reading.
  EXPECT_EQ(Write(false)[10], "4 0 0.0  5 0.0  15 0.0  20 0.0  120");
}

TEST_F(Res2dInvWriterTest, ObservedDataSkipMissingValuesAndWriteMissingChargeabilityAsZero) {
  hasIP_ = true;
  // The value 7.5 comes out as 75, ten times as large. The second reading has no chargeability but
  // is still written, with 0 in that place, because its resistivity is present.
  sources_[0].appObsAlt = arofdoubleM{7.5, NoValue};
  sources_[1].appObs[0] = NoValue;
  const auto lines = Write(true);
  // Eight lines up to index 7, four for chargeability, two readings and five closing zeros make
  // 19. The assert also keeps the indexing below inside the vector.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[6], "2");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 12),
            (std::vector<std::string>{"1", "Chargeability", "mV/V", "0.0,1.0"}));
  EXPECT_EQ(lines[12], "4 0 0.0  5 0.0  10 0.0  15 0.0  100 75");
  EXPECT_EQ(lines[13], "4 0 0.0  5 0.0  15 0.0  20 0.0  123.450 0 ");
}

TEST_F(Res2dInvWriterTest, SubTypeFollowsTheElectrodeCount) {
  struct Case {
    std::int32_t b, n;
    const char* subType;
  };
  // The code follows how many of the four electrodes are real: four give 15, three give 6, two
  // give 2.
  const Case cases[] = {{1, 3, "15"}, {NoElectrode, 3, "6"}, {NoElectrode, NoElectrode, "2"}};
  for (const Case& c : cases) {
    sources_ = Asource{Record(0, c.b, {{2, c.n}})};
    sources_[0].appObs[0] = 10;
    const auto lines = Write(true);
    EXPECT_EQ(lines[3], c.subType);
    EXPECT_EQ(lines[4], "Type of measurement (0=app. resistivity,1=resistance)");
  }
}

// Over topography the readings are written as resistances (measurement type 1, six
// significant digits): an apparent resistivity would be read back as one of flat ground.
TEST_F(Res2dInvWriterTest, TopographyListsEachElectrodePositionOnce) {
  topo_ = arofcomplexM{{0, 12.5}, {10, 12}, {25, 11}};
  electrodes_ = ElectrodesAt({0, 5, 5, 10, 15, 20, 25});
  // Heights fall by 1/16 per electrode, which four decimals show exactly. Electrodes 1 and 2 share
  // x = 5 with 12.4375 and 12.3750, and the list keeps the first. At x = 10 it shows 12.3125 from
  // surfaceZ, not the 12 held in topo_.
  for (int i = 0; i < electrodes_.Length(); ++i) electrodes_[i].surfaceZ = 12.5 - 0.0625 * i;
  sources_ = Asource{Record(0, 1, {{3, 4}})};
  sources_[0].appObs[0] = 10;
  sources_[0].resObs = arofdoubleM{0.00123456789};
  const auto lines = Write(true);
  EXPECT_EQ(lines[5], "1");
  EXPECT_EQ(lines[9], "4 0 0.0  5 0.0  10 0.0  15 0.0  0.00123457");
  const std::vector<std::string> tail(lines.begin() + 10, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Topography in separate list", "1", "6", "0 12.5000",
                                            "5 12.4375", "10 12.3125", "15 12.2500", "20 12.1875",
                                            "25 12.1250", "0", "0", "0", "0", "0"}));
}

}  // namespace
}  // namespace qv
