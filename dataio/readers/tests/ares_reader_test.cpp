#include "dataio/readers/ares_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class AresReaderTest : public testing::ReaderTest {
 protected:
  AresConversion Convert(const std::string& name, const std::string& text) {
    ReaderLog log(PathOf(name));
    AresConversion c = ConvertAresFile(Write(name, text), log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    Select({path}, 4);
    return ReadAresFile(session_, path);
  }
  std::string log_;
};

const char* const kHeader =
    "ARES data file\nElectrode distance: 5 m\nPulse length [ms]: 500\n"
    "IP windows [ms]: 20 40 80\n"
    "C1  C2  P1  P2  I [mA]  V [mV]  EP[mV]  St-dev [%]  IP1 [%]  IP2 [%]  IP3 [%]  AppRes\n";

// Electrode numbers times the electrode distance; "inf" marks a remote electrode; a
// reading with no voltage is left out.
TEST_F(AresReaderTest, ColumnsByTheirNames) {
  const std::string text = std::string(kHeader) +
                           "1  4  2  3  100  50  1.2  0.5  10  5  2  120\n"
                           "1  inf  2  3  100  25  1.1  0.5  8  4  1  130\n"
                           "2  5  3  4  100  0  1.0  0.5  8  4  1  140\n";
  const AresConversion c = Convert("a.dat", text);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_time");
  ExpectNumbers(c.text, 0, {0.01, 0.04, 0.1});
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"c1", "c2", "p1", "p2", "current", "selfp", "res",
                                              "ro_a", "weight", "ipi1", "ipi2", "ipi3"}));
  const double w = ErrorWeight(false, 0.5, 50);
  ExpectNumbers(c.text, 2, {5, 20, 10, 15, 100, 1.2, 0.5, 120, w, 10, 5, 2});
  EXPECT_EQ(TokensOfLine(c.text, 3).at(1), "*");
  EXPECT_EQ(SplitTextLines(c.text).size(), 4u);
  EXPECT_NE(log_.find("line 8: the voltage or apparent resistivity is 0"), std::string::npos)
      << log_;
  EXPECT_DOUBLE_EQ(c.pulseTime, 0.5);

  ASSERT_EQ(Read("a.dat", text), readresult::Data);
  EXPECT_EQ(host_.instrument, "ARES");
  EXPECT_DOUBLE_EQ(host_.pulseTime, 0.5);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::C2], NoValue);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::Resistance], 0.25);
  ASSERT_EQ(raw_.ChannelList.Length(), 4);  // the integral chargeability and 3 windows
  EXPECT_DOUBLE_EQ(raw_.ChannelList[3].Time, 0.1);
  EXPECT_EQ(raw_.DataFileName, PathOf("a.dat"));
}

// An "L" column gives each line its own distance; a "WB" line that lacks its C2 field
// gets one; without any distance every position is 0, which the user is told.
TEST_F(AresReaderTest, DistancesAndShortWennerBetaLines) {
  const AresConversion l =
      Convert("l.dat",
              "Typ  C1  C2  P1  P2  L  V [mV]  AppRes\nwb  1  2  3  2  10  60\n"
              "dd  1  2  3  4  2  10  70\n");
  ASSERT_TRUE(l.converted) << log_;
  EXPECT_EQ(TokensOfLine(l.text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a"}));
  EXPECT_EQ(TokensOfLine(l.text, 1), (Strings{"2", "*", "4", "6", "60"}));
  EXPECT_EQ(TokensOfLine(l.text, 2), (Strings{"2", "4", "6", "8", "70"}));

  const AresConversion none = Convert("n.dat", "C1 C2 P1 P2 V [mV] AppRes\n1 2 3 4 5 60\n");
  ExpectNumbers(none.text, 1, {0, 0, 0, 0, 60});
  EXPECT_NE(log_.find("every position is 0"), std::string::npos) << log_;
}

// A negative resistance stays negative where the electrodes' factor is negative (C1 C2
// P1 P2 of a dipole-dipole) and is left out and counted where it is positive (a
// Wenner); nothing turns positive on the way.
TEST_F(AresReaderTest, NegativeReadingsKeepTheirSignOrAreLeftOut) {
  const std::string text =
      "ARES data file\nElectrode distance: 1 m\nC1 C2 P1 P2 I [mA] Result\n"
      "1 4 2 3 100 -50\n"  // Wenner: K = 2 pi
      "1 2 3 4 100 -50\n"  // dipole-dipole: K = -6 pi
      "2 5 3 4 100 50\n";
  ASSERT_EQ(Read("n.dat", text), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[0][rawcol::Resistance], -0.5);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::Resistance], 0.5);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
}

// Files that are no ARES export pass without a word to the Res2dInv readers; a damaged
// ARES export is explained.
TEST_F(AresReaderTest, OtherFilesAndDamagedExports) {
  const std::string good = std::string(kHeader) + "1  4  2  3  100  50  1.2  0.5  10  5  2  120\n";
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    const char* message;  // empty: nothing shown
  };
  const Case cases[] = {
      {"a Res2dInv file", "w\n1\n1\n2\n0\n0\n0 1 100\n1 1 110\n", -1, ""},
      {"no voltage column", "C1 C2 P1 P2 AppRes\n1 2 3 4 60\n", -1, ""},
      {"header only", kHeader, -1, "no line below the header holds a usable reading"},
      {"text in a position", std::string(kHeader) + "1  x4  2  3  100  50  1  1  1  1  1  1\n", -1,
       "line 6: the position of C2 (\"x4\") is not a number"},
      {"remote on both sides", std::string(kHeader) + "inf inf 2 3 100 50 1 1 1 1 1 1\n", -1,
       "no converted line holds a usable reading"},
      {"truncated line", good + "1  4  2  3  100\n", 0, "line 7: 5 fields, the header has 12"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    dialog_ = OpenFileList();
    host_.pulseTime = NoValue;
    EXPECT_EQ(Read("case.dat", c.bytes), c.result);
    if (c.result == -1) {
      EXPECT_EQ(dialog_.files, Strings{PathOf("case.dat")});
      EXPECT_EQ(host_.pulseTime, NoValue);
    }
    if (*c.message) {
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

}  // namespace
}  // namespace qv
