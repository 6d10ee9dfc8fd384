/*
 * Feeds damaged, odd and oversized input to ParseDataTable and pins down what comes back. The
 * table-driven test seeds a RawImport with old data, parses one case into it, and then checks
 * either that the old data survived or that the new rows have the plain width and finite values.
 * The other tests cover paths that cannot be read and damaged water lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataio/data_table_reader.h"
#include "dataio/tests/test_support.h"

namespace qv {
namespace {

class BadInputTest : public testing::DataFileTest {};

// Every malformed file gives its defined result, and a failure leaves the hand-off as
// it was before the read.
TEST_F(BadInputTest, EveryFileGivesItsDefinedResult) {
  // The formula gives the same garbage on each run. Because 7919 is odd, every 256 bytes in a row
  // hold each byte value once, line ends and NUL included: i = 0 gives 13, a CR, and i = 1 gives
  // 252.
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
  const std::string header = "c1 c2 p1 p2 ro_a\n";
  std::string longLine(1000000, 'x');
  std::string longNumbers;
  while (longNumbers.size() < 1000000) longNumbers += "1 ";

  struct Case {
    const char* name;
    std::string bytes;
    int result;
    // Compared only when result is 0; after a failure the one seeded row must still be there.
    int rows;
  };
  // Lines below "topo" are no readings, so the CR LF case has one row, not two. The long data line
  // counts as a reading of ones, and its 500000 fields must not widen the row.
  const Case cases[] = {
      {"empty", "", -1, 0},
      {"header only", header, -1, 0},
      {"binary garbage", garbage, -1, 0},
      {"too few fields", header + "0 1 2 3\n", -1, 0},
      // Values that spell no finite number leave their reading out, as a position that
      // is no number does; a value of text is a missing value (the row stays).
      {"NaN and inf", header + "0 1 2 3 NaN\n0 1 2 3 inf\n0 1 2 3 1e999\nnan 1 2 3 5\n0 1 2 3 x\n",
       0, 1},
      {"only damaged positions", header + "x 1 2 3 5\n0 1e999 2 3 5\n", -1, 0},
      {"long preamble line", longLine + "\n" + header + "0 1 2 3 10\n", 0, 1},
      {"long data line", header + longNumbers + "\n0 1 2 3 10\n", 0, 2},
      {"long header line", longNumbers + "\n0 1 2 3 10\n", -1, 0},
      {"CR LF", "Title\r\nc1 c2 p1 p2 ro_a res\r\n0 1 2 3 10 0.5\r\ntopo\r\n0 1\r\n", 0, 1},
      {"CR only", "Title\rc1 c2 p1 p2 ro_a res\r0 1 2 3 10 0.5\r1 2 3 4 9 0.4\rtopo\r0 1\r", 0, 2},
      {"mixed line ends", "c1 c2 p1 p2 ro_a\r0 1 2 3 10\r\n1 2 3 4 9\n2 3 4 5 8", 0, 3},
      {"CRs only", std::string(5000, '\r'), -1, 0},
      {"Latin-1",
       "Profil_\xe9t\xe9 n\xb0"
       "3\nc1 c2 p1 p2 ro_a \xb5V\n0 1 2 3 10,5\n",
       0, 1},
      {"NUL bytes", std::string("c1 c2 p1 p2 ro_a\n0 1 2 3 10\n\0\0\0\n", 31), 0, 1},
      {"no line end at the end", header + "0 1 2 3 10", 0, 1},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawImport raw;
    // Old contents that a failed read must leave alone, checked by length and value below.
    raw.RawDataTable = ararofdoubleM{arofdoubleM{1, 2, 3}};
    raw.ChannelList = arofchannelM(2);
    raw.TopoPoints = arofcomplexM{complex{7, 8}};
    raw.DataFileName = "previous.qvd";
    OpenFileList dialog;
    testing::RecordingHost host;
    ImportSession session{raw, dialog, host};
    dialog.files = {Write("case.qvd", c.bytes)};

    EXPECT_EQ(ParseDataTable(session, dialog.files.front()), c.result);
    if (c.result == -1) {
      ASSERT_EQ(raw.RawDataTable.Length(), 1);
      EXPECT_EQ(raw.RawDataTable[0][2], 3);
      EXPECT_EQ(raw.ChannelList.Length(), 2);
      EXPECT_EQ(raw.TopoPoints.Length(), 1);
      EXPECT_EQ(raw.DataFileName, "previous.qvd");
    } else {
      ASSERT_EQ(raw.RawDataTable.Length(), c.rows);
      for (const arofdoubleM& row : raw.RawDataTable) {
        EXPECT_EQ(row.Length(), RawRowBaseWidth);
        // NoValue passes as an ordinary number, so missing entries are fine here.
        for (double v : row) EXPECT_FALSE(std::isnan(v) || std::isinf(v));
      }
    }
  }
}

TEST_F(BadInputTest, MissingFileAndFolderFail) {
  RawImport raw;
  OpenFileList dialog;
  testing::RecordingHost host;
  ImportSession session{raw, dialog, host};
  dialog.files = {PathOf("no such file.qvd")};
  EXPECT_EQ(ParseDataTable(session, dialog.files.front()), -1);
  dialog.files = {dir_.string()};
  EXPECT_EQ(ParseDataTable(session, dialog.files.front()), -1);
  // With nothing selected, a name passed on its own must still fail.
  dialog.files = {};
  EXPECT_EQ(ParseDataTable(session, "nothing.qvd"), -1);
}

TEST_F(BadInputTest, ShortWaterLineAndHugeSublayerCountStayBounded) {
  RawImport raw;
  OpenFileList dialog;
  testing::RecordingHost host;
  ImportSession session{raw, dialog, host};
  // The "*" in place of the level means no water, so the height 5 at x = 0 must not turn into an
  // electrode depth.
  dialog.files = {Write("w.qvd", "c1 c2 p1 p2 ro_a\n0 1 2 3 10\ntopow *\n0 5\n")};
  ASSERT_EQ(ParseDataTable(session, dialog.files.front()), 0);
  EXPECT_EQ(raw.WaterLevel, NoValue);
  EXPECT_EQ(raw.WaterSublayers, 0);
  // Without a water level nobody is under water.
  EXPECT_EQ(raw.RawDataTable[0][rawcol::FirstZ], 0.0);

  // 1e300 does not fit an int, and converting such a double is undefined in C++, so the count has
  // to come out as 0.
  dialog.files = {Write("w2.qvd", "c1 c2 p1 p2 ro_a\n0 1 2 3 10\ntopow 1 2 1e300\n0 5\n")};
  ASSERT_EQ(ParseDataTable(session, dialog.files.front()), 0);
  EXPECT_EQ(raw.WaterSublayers, 0);
}

}  // namespace
}  // namespace qv
