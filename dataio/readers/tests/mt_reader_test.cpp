#include "dataio/readers/mt_reader.h"
#include "dataio/headless_import_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataio/readers/tests/reader_test_support.h"
#include "engine/testing/mt_joint_setup.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Answers the projection with fixed positions and the review with the given counts and
// unticked stations.
class MTHost : public HeadlessImportContext {
 public:
  std::vector<std::array<double, 2>> projected;
  std::optional<std::vector<double>> projection;
  int removeFirst = 0, removeLast = 0;
  std::vector<int> untick;
  std::vector<std::string> reviewedNames;

  std::optional<std::vector<double>> ProjectStationsOnProfile(
      const std::vector<std::array<double, 2>>& points) override {
    projected = points;
    return projection;
  }
  StationReview ReviewStations(const std::vector<std::string>& names,
                               const std::vector<double>& positions) override {
    reviewedNames = names;
    StationReview r{positions, removeFirst, removeLast};
    for (int k : untick) r.positions[static_cast<std::size_t>(k)] = 1e19;
    return r;
  }
};

const std::string kPeriods = "MT profile\nperiods\n0.01 0.1 1 10 100\n";

std::string Block(const std::string& position, const std::string& body,
                  const std::string& name = "") {
  return "{\n" + (name.empty() ? "" : name + "\n") + position + "\n" + body + "}\n";
}

class MTReaderTest : public testing::DataFileTest {
 protected:
  MTHost host_;
  std::optional<MTFileImport> Read(const std::string& name, const std::string& text,
                                   double first = 0, double last = 10000) {
    return ReadMTFile(Write(name, text), host_, first, last);
  }
  std::string Shown() const {
    std::string all;
    for (const std::string& m : messages_.Messages()) all += m + "\n";
    return all;
  }
};

TEST_F(MTReaderTest, ReadsPositionsWeightsAndOneCurveForBothModes) {
  const std::string body =
      "ro_a 10 20 30 40 50\n"
      "phi 41 42 43 44 45\n"
      "ro_a_w 3 -1 0.5 1 1\n"
      "tip_re 0.1 0.2 0.3 0.4 0.5\n"
      "tip_im 0.0 0.1 x 0.1 0.1\n";
  const auto r = Read("line.m2d", kPeriods + Block("1.5 0 400.2 6000.7", body, "S1") +
                                      Block("2,5 0", "ro_a 1 2 3 4 5\n"));
  ASSERT_TRUE(r) << Shown();
  ASSERT_EQ(r->stations.Length(), 2);
  const tstation& s = r->stations[0];
  EXPECT_EQ(s.name, "S1");
  EXPECT_DOUBLE_EQ(s.x, 1500.0);
  EXPECT_DOUBLE_EQ(r->stations[1].x, 2500.0);  // a comma as the decimal point
  // One station without map coordinates: no projection is offered.
  ASSERT_EQ(host_.projected.size(), 0u);
  EXPECT_EQ(s.rhoWeights[0][0], 1.0);
  EXPECT_EQ(s.rhoWeights[0][1], 0.0);
  EXPECT_EQ(s.rhoWeights[0][2], 0.5);
  EXPECT_EQ(s.rhoObserved[1].ToVector(), s.rhoObserved[0].ToVector());
  EXPECT_EQ(s.phaseObserved[1].ToVector(), s.phaseObserved[0].ToVector());
  EXPECT_EQ(s.tipperObserved[2].im, NoValue);
  EXPECT_DOUBLE_EQ(s.tipperObserved[2].re, 0.3);
  EXPECT_EQ(s.rhoCalculated[0][0], NoValue);
  EXPECT_EQ(r->polarisation, 0);
  EXPECT_FALSE(r->modesNamed);
  EXPECT_TRUE(r->effEnabled);
  EXPECT_TRUE(r->effTicked);
  ASSERT_EQ(r->omegas.Length(), 5);
  EXPECT_DOUBLE_EQ(r->omegas[2], 2 * kPi);
  EXPECT_DOUBLE_EQ(r->omegas[4], 2 * kPi / 100);
}

TEST_F(MTReaderTest, ProjectsShiftsReviewsAndDropsPeriods) {
  host_.projection = std::vector<double>{700.0, 900.0};
  host_.removeFirst = 2;
  host_.untick = {};
  messages_.InputNext("25");
  const std::string body = "ro_a_te 10 20 30 40 50\nro_a_tm 1 2 3 4 5\ntip_re 1 1 1 1 1\n";
  const auto r = Read("survey.mdf",
                      kPeriods + Block("1.5 0 400.2 6000.7", body, "North") +
                          Block("3 0 401 6001", body, "South") + Block("9 0 402 6002", body, "Far"),
                      0, 1000);
  ASSERT_TRUE(r) << Shown();
  ASSERT_EQ(host_.projected.size(), 3u);
  EXPECT_DOUBLE_EQ(host_.projected[0][0], 400200.0);
  EXPECT_DOUBLE_EQ(host_.projected[0][1], 6000700.0);
  EXPECT_EQ(host_.reviewedNames, (std::vector<std::string>{"North", "South", "Far"}));
  // The projection gave two positions for three points: the positions read stay, so the
  // shifted 1525 and 3025 and 9025 lie beyond the mesh end at 1000: all gone.
  EXPECT_EQ(r->stations.Length(), 0);

  host_.projection = std::vector<double>{700.0, 900.0, 5000.0};
  messages_.InputNext("25");
  const auto r2 =
      Read("survey2.mdf",
           kPeriods + Block("1.5 0 400.2 6000.7", body, "North") +
               Block("3 0 401 6001", body, "South") + Block("9 0 402 6002", body, "Far"),
           0, 1000);
  ASSERT_TRUE(r2);
  ASSERT_EQ(r2->stations.Length(), 2);  // the station beyond the mesh is removed
  EXPECT_DOUBLE_EQ(r2->stations[0].x, 725.0);
  EXPECT_DOUBLE_EQ(r2->stations[1].x, 925.0);
  EXPECT_TRUE(r2->modesNamed);
  EXPECT_TRUE(r2->effEnabled);
  EXPECT_FALSE(r2->effTicked);
  const tstation& s = r2->stations[0];
  for (int j = 0; j < 5; ++j) {
    const bool dropped = j < 2;
    EXPECT_EQ(s.rhoObserved[1][j] == NoValue, dropped) << j;
    EXPECT_EQ(s.rhoObserved[0][j] == NoValue, dropped) << j;
    EXPECT_EQ(s.tipperObserved[j].re == NoValue, dropped) << j;
  }
  EXPECT_DOUBLE_EQ(s.rhoObserved[1][2], 30.0);
  EXPECT_DOUBLE_EQ(s.rhoObserved[0][2], 3.0);
}

// Stations off the model mesh (here a file whose positions were written in metres,
// read as kilometres) are left out with a message counting and naming them; unticked
// ones go without a word.
TEST_F(MTReaderTest, StationsOffTheMeshAreNamed) {
  host_.untick = {3};
  const std::string body = "ro_a 1 2 3 4 5\n";
  const auto r = Read("metres.mdf",
                      kPeriods + Block("10 0", body, "MT1") + Block("0.02 0", body, "MT2") +
                          Block("30 0", body, "MT3") + Block("0.04 0", body, "MT4"),
                      0, 48);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->stations.Length(), 1);
  EXPECT_EQ(r->stations[0].name, "MT2");
  EXPECT_DOUBLE_EQ(r->stations[0].x, 20.0);
  ASSERT_EQ(messages_.Messages().size(), 1u) << Shown();
  EXPECT_EQ(messages_.Messages()[0],
            "MT data file " + PathOf("metres.mdf") +
                ": 2 stations lie outside the model mesh (x from 0 to 48 m) and were left out: "
                "\"MT1\" at 10000 m, \"MT3\" at 30000 m. Station positions are read in "
                "kilometres.");
}

TEST_F(MTReaderTest, UntickedStationsGoAndPeriodCountsAreClamped) {
  host_.untick = {0};
  host_.removeFirst = 3;
  host_.removeLast = 99;
  // No mesh to compare with: the unticked station goes all the same.
  const auto r =
      Read("a.m2d",
           kPeriods + Block("0.1 0", "ro_a_te 1 2 3 4 5\n") + Block("0.2 0", "ro_a_te 1 2 3 4 5\n"),
           0, 0);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->stations.Length(), 1);
  EXPECT_DOUBLE_EQ(r->stations[0].x, 200.0);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(r->stations[0].rhoObserved[1][j], NoValue);
  EXPECT_EQ(r->polarisation, 1);
  EXPECT_FALSE(r->effEnabled);  // TE alone
}

// A station's own weights in an ".mdf" weigh its rows of the joint inversion: through
// the MT joint set-up (both modes and the tipper, MT weight 2, apparent resistivities 0.5
// on top) each row takes the file's weight of its mode and period, and a weight of 0
// leaves the reading out.
TEST_F(MTReaderTest, AStationsOwnWeightsWeighItsJointRows) {
  const std::string body =
      "ro_a_tm 80 80 80 80\nphi_tm 45 45 45 45\nro_a_te 90 90 90 90\nphi_te 40 40 40 40\n"
      "tip_re 0.1 0.1 0.1 0.1\ntip_im 0 0 0 0\n"
      "ro_a_tm_w 0.5 1 0 0.25\nro_a_te_w 1 0.75 0.5 0.25\n"
      "phi_tm_w 0.2 0.4 0.6 0.8\nphi_te_w 0.1 0.3 0.5 0.7\ntip_w 0.5 1 2 4\n";
  const auto r =
      Read("weights.mdf", "periods\n0.01 0.03 0.1 0.3\n" + Block("0.075 0", body, "W1"), 0, 150);
  ASSERT_TRUE(r) << Shown();
  fixtures::MTJointSetup joint;
  joint.first.stations = r->stations;
  joint.first.omegas = r->omegas;
  CalcSettings s;
  s.Mmode1 = s.Emode1 = s.ipper1 = true;
  s.MTWeight = 2.0;
  s.MTResistivityWeight = 0.5;
  joint.Setup(s);
  std::vector<JointRow> rows;
  ASSERT_TRUE(joint.Rows(rows));
  const std::vector<double> expected{
      0.5, 1.0,  0.25,        // TM apparent resistivities (x 2 x 0.5), none at weight 0
      1.0, 0.75, 0.5,  0.25,  // TE apparent resistivities
      0.4, 0.8,  1.2,  1.6,   // TM phases (x 2)
      0.2, 0.6,  1.0,  1.4,   // TE phases
      1.0, 2.0,  4.0,  8.0,   // tipper real parts (x 2)
      1.0, 2.0,  4.0,  8.0};  // tipper imaginary parts
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t k = 0; k < rows.size(); ++k)
    EXPECT_DOUBLE_EQ(rows[k].weight, expected[k]) << "row " << k;
}

TEST_F(MTReaderTest, HostileFilesAreRefusedNamingFileAndLine) {
  std::string wide = "ro_a";
  for (int k = 0; k < 100000; ++k) wide += " 1";
  std::string manyPeriods;
  for (int k = 0; k < 100000; ++k) manyPeriods += " 1";
  const std::string good = Block("1 0", "ro_a 1 2 3 4 5\n");
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"noperiods.m2d", "header\n1 2 3\n{\n1 0\n}\n", "line 5: no line of periods"},
      {"zero.m2d", "p\n0.1 0 1 10\n" + good, "line 2: a period of 0"},
      {"negative.m2d", "p\n0.1 -1 1 10\n" + good, "line 2: a period of 0"},
      {"abc.m2d", "p\n0.1 1 abc 10 100\n" + good, "line 2: a period that is not a number"},
      {"open.m2d", kPeriods + "{\n1 0\nro_a 1 2 3 4 5\n", "line 4: the station block"},
      {"noposition.m2d", kPeriods + "{\nname\n}\n", "line 4: the station block"},
      {"empty.m2d", kPeriods, "no station block"},
      {"manyperiods.m2d", "p\n" + manyPeriods + "\n" + good, "line 2: more than"},
      {"binary.m2d", kPeriods + std::string("{\n1 0\n\x01\x00\xff\xfe", 10) + "\n}\n",
       "line 6: binary data"},
  };
  for (const Case& c : cases) {
    messages_.Reset();
    EXPECT_FALSE(Read(c.name, c.text)) << c.name;
    const std::string shown = Shown();
    EXPECT_NE(shown.find(c.name), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
  }
  // A data line far longer than the period list takes only its first values.
  messages_.Reset();
  const auto r = Read("wide.m2d", kPeriods + Block("1 0", wide + "\n"));
  ASSERT_TRUE(r) << Shown();
  EXPECT_EQ(r->stations[0].rhoObserved[0].Length(), 5);
}

}  // namespace
}  // namespace qv
