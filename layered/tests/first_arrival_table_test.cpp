/*
 * Checks how a text table of first-arrival picks becomes the seismic survey of a RefractionStore,
 * and that a refused table leaves the earlier survey standing. The fixture seeds the store with a
 * marker shot at X -1. Read writes the text to a temporary file and hands it to
 * ReadFirstArrivalTable with the x range, the depth limit 30 and a scripted Placement. The tests
 * then look at the store, at what Placement was asked, or at the marker.
 */
#include "layered/first_arrival_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Answers the shift box with a fixed text and records the projection asked for.
struct Placement : FirstArrivalPlacement {
  std::optional<std::string> shift = "0";
  // Left empty, the projection counts as not confirmed, which sends the reader on to AskShift.
  std::optional<std::vector<double>> along;
  std::vector<PlanPoint> asked;
  int shiftsAsked = 0;
  std::optional<std::vector<double>> ProjectOnProfile(
      const std::vector<PlanPoint>& points) override {
    asked = points;
    return along;
  }
  std::optional<std::string> AskShift() override {
    ++shiftsAsked;
    return shift;
  }
};

class FirstArrivalTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests of this fixture running side by side do not overwrite
    // each other's picks.txt.
    dir = fs::temp_directory_path() /
          ("qv_first_arrivals_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    // A survey read before, which a failed read must leave alone.
    aasource old;
    old.X = -1;
    store.SeismicSurvey = adatasurv{old};
    store.SeismicDataCount = 1;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& text) {
    const fs::path p = dir / "picks.txt";
    // Binary mode keeps zero bytes and line ends as given; the temporary stream closes with the
    // statement, so the text is on disk before the reader opens it.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  bool Read(const std::string& text, double from = 0, double to = 100) {
    return ReadFirstArrivalTable(Write(text), from, to, 30.0, store, placement);
  }
  void ExpectUnchanged() {
    // Leaves the helper before it would index an empty survey; the calling test itself runs on.
    ASSERT_EQ(store.SeismicSurvey.Length(), 1);
    EXPECT_EQ(store.SeismicSurvey[0].X, -1);
    EXPECT_EQ(store.SeismicDataCount, 1);
  }

  fs::path dir;
  RefractionStore store;
  Placement placement;
};

TEST_F(FirstArrivalTable, GroupsShotsByPositionAndDepthAndSortsReceivers) {
  ASSERT_TRUE(
      Read("Line 7 picks\n"
           "SX SZ RX RZ FT\n"
           "10 2 30 0 12.5\n"
           "10 0 40 1 15\n"
           "10 0 20,5 3 8\n"
           "10 0 20,5 1 7.5\n"
           "0 0 50 0 20\n"));
  const adatasurv& s = store.SeismicSurvey;
  ASSERT_EQ(s.Length(), 3);
  EXPECT_EQ(store.SeismicDataCount, 5);
  EXPECT_EQ(s[0].X, 0);
  EXPECT_EQ(s[1].X, 10);
  EXPECT_EQ(s[1].Depth, 0);
  EXPECT_EQ(s[2].Depth, 2);
  // The decimal comma of 20,5 is accepted. Receivers at equal x are ordered by depth, so the pick
  // 7.5 at depth 1 comes before 8 at depth 3 although its row is later.
  EXPECT_EQ(s[1].RecX.ToVector(), (std::vector<double>{20.5, 20.5, 40}));
  EXPECT_EQ(s[1].RecDepth.ToVector(), (std::vector<double>{1, 3, 1}));
  EXPECT_EQ(s[1].Observed.ToVector(), (std::vector<double>{7.5, 8, 15}));
  EXPECT_EQ(s[1].Calculated[0], NoValue);
  // Data are numbered along the sorted shots, not by file row: shot 0 has index 0, shot 1 has 1 to
  // 3, so the file's first row gets 4.
  EXPECT_EQ(s[2].DataIndex[0], 4);
}

TEST_F(FirstArrivalTable, ColumnKeysAndWhatIsDropped) {
  // No depth columns: depths 0; "obs_time" is the time; of "sx_id" and "sx" the last.
  ASSERT_TRUE(
      Read("sx_id sx rx obs_time\n"
           "1 5 10 3\n"
           "1 5 20 5\n"
           "1 5 5 4\n"      // shot = receiver
           "1 5 30 0\n"     // no time
           "1 5 40 -2\n"    // negative
           "1 5 50 *\n"     // not a number
           "1 5 60 9\n"));  // kept
  ASSERT_EQ(store.SeismicSurvey.Length(), 1);
  EXPECT_EQ(store.SeismicSurvey[0].X, 5);
  EXPECT_EQ(store.SeismicSurvey[0].RecX.ToVector(), (std::vector<double>{10, 20, 60}));
  EXPECT_EQ(store.SeismicSurvey[0].RecDepth.ToVector(), (std::vector<double>{0, 0, 0}));

  // Below the model and, after a shift of 5, outside [0, 100]: dropped.
  placement.shift = "5";
  ASSERT_TRUE(Read("sx sz rx fb\n0 0 10 1\n0 0 20 2\n0 0 30 3\n0 40 40 4\n0 0 96 5\n"));
  EXPECT_EQ(store.SeismicSurvey[0].X, 5);
  // The shot depth 40 exceeds the limit 30, and 96 + 5 = 101 lies past the range end 100.
  EXPECT_EQ(store.SeismicSurvey[0].RecX.ToVector(), (std::vector<double>{15, 25, 35}));
}

TEST_F(FirstArrivalTable, TwoDataAreNotEnough) {
  EXPECT_FALSE(Read("sx rx fb\n0 10 1\n0 20 2\n"));
  ExpectUnchanged();
}

TEST_F(FirstArrivalTable, SpreadLineProjectsOrFallsBackToTheShift) {
  const std::string table = "sx rx t0\ngcoord 1000 2000 1100 2000\n0 10 1\n0 30 2\n0 40 3\n";
  // Positions 0, 10, 30, 40 spread along the 100 m segment in proportion.
  placement.along = std::vector<double>{3, 13, 33, 43};
  ASSERT_TRUE(Read(table));
  ASSERT_EQ(placement.asked.size(), 4u);
  // The positions span 40 and the segment 100 m, so position 10 lies at 1000 + 10 / 40 * 100 =
  // 1025.
  EXPECT_DOUBLE_EQ(placement.asked[1].x, 1025.0);
  EXPECT_DOUBLE_EQ(placement.asked[3].x, 1100.0);
  EXPECT_EQ(placement.shiftsAsked, 0);
  EXPECT_EQ(store.SeismicSurvey[0].X, 3);
  EXPECT_EQ(store.SeismicSurvey[0].RecX.ToVector(), (std::vector<double>{13, 33, 43}));
  // Not confirmed: the shift box.
  placement.along.reset();
  placement.shift = std::nullopt;  // cancelled: no shift
  ASSERT_TRUE(Read(table));
  EXPECT_EQ(placement.shiftsAsked, 1);
  EXPECT_EQ(store.SeismicSurvey[0].X, 0);
}

TEST_F(FirstArrivalTable, HostileFilesLeaveTheSurveyAlone) {
  const std::string longLine = "sx rx fb\n" + std::string(2000000, '1').replace(1, 1, " ") + "\n";
  std::string fields = "sx rx fb\n";
  for (int i = 0; i < 1000000; ++i) fields += "7 ";
  fields += "\n";
  const char binaryBytes[] = "sx rx fb\n\x00\xff\x01 \x80\x90 \xfe\n0 10\n";
  // The explicit length carries the text past its embedded zero byte; the 1 taken off is the
  // literal's terminator.
  const std::string binary(binaryBytes, sizeof binaryBytes - 1);
  for (const std::string& text :
       {std::string(), std::string("0 10 1\n0 20 2\n0 30 3\n"),
        std::string("sx rx depth\n0 10 1\n0 20 2\n0 30 3\n"), binary, longLine, fields}) {
    EXPECT_FALSE(Read(text));
    ExpectUnchanged();
  }
  platform::ScriptedMessages messages;
  platform::MessageHandler* previous = platform::InstallMessageHandler(&messages);
  const std::string missing = (dir / "none.txt").string();
  EXPECT_FALSE(ReadFirstArrivalTable(missing, 0, 100, 30, store, placement));
  // Put back before the checks below, because an ASSERT leaves the test at once and would leave a
  // pointer to the local handler installed.
  platform::InstallMessageHandler(previous);
  ExpectUnchanged();
  ASSERT_EQ(messages.Log().size(), 1u);
  EXPECT_NE(messages.Log()[0].text.find(missing), std::string::npos);
}

}  // namespace
}  // namespace qv
