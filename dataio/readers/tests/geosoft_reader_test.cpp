#include "dataio/readers/geosoft_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class GeosoftReaderTest : public testing::ReaderTest {
 protected:
  GeosoftConversion Convert(const std::string& path) {
    ReaderLog log(path);
    GeosoftConversion c = ConvertGeosoftFile(host_, path, log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& path) {
    Select({path}, openfilter::Geosoft);
    return OpenGeosoftFile(session_, path);
  }
  std::string log_;
};

// The weight of a value v with an error e in percent of it, and with an absolute one:
// 1 - |e| / |v| for errors up to half the value.
double PercentErrorWeight(double e, double v) {
  return (1.0 - 2.0 * v * e / 100.0 / v) / 2.0 + 0.5;
}
double AbsoluteErrorWeight(double e, double v) {
  return (1.0 - 2.0 * e / v) / 2.0 + 0.5;
}

std::string Line(const Strings& fields, const char* separator = "\t") {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : separator) + f;
  return line + "\n";
}

Strings WindowNames() {
  Strings names;
  for (int k = 0; k < 10; ++k) names.push_back("IP[" + std::to_string(k) + "]");
  return names;
}

std::string Reading(const std::string& east, const std::string& vp, const std::string& z) {
  Strings f{"999", east, "30", "10", "20", z, "101", "102", "100", vp, "31.4", "2", "12", "0.5"};
  for (int k = 0; k < 10; ++k) f.push_back(FormatValue(0.015 + 0.001 * k, 3, false));
  return Line(f);
}

std::string MainFile() {
  Strings header{"C1X",     "TXEAST1", "C2X", "P1X",  "P2X",   "TXELEV1", "RXELEV1",
                 "RXELEV2", "I",       "VP",  "ARES", "ARERR", "M",       "IPERR"};
  for (const std::string& w : WindowNames()) header.push_back(w);
  return "/ Geosoft IP export\n/ IP timing t= 40,20,20,40\n" + Line(header) +
         Reading("0", "50", "100") + Reading("1", "0", "100") + Reading("2", "25", "9999");
}

TEST_F(GeosoftReaderTest, ColumnsWindowsElevationsAndTopography) {
  const std::string path = Write("m.dat", MainFile());
  messages_.AnswerNext(platform::Answer::No);  // the window values are V(IP)/V(P)
  const GeosoftConversion c = Convert(path);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(messages_.Count("Is IP in chargeability units, else V(IP)/V(P)?"), 1);
  // Delay 40 ms, widths 20, 20, 40: centres 50, 70 and 100 ms.
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_time");
  ExpectNumbers(c.text, 0, {0.05, 0.07, 0.10}, 1e-15);
  Strings header{"c1",  "c2",  "p1",     "p2",       "c1z",     "p1z",
                 "p2z", "res", "weight", "weightIP", "current", "eta_a"};
  for (int k = 1; k <= 10; ++k) header.push_back("ipi" + std::to_string(k));
  EXPECT_EQ(TokensOfLine(c.text, 1), header);
  // "txeast1" is C1's position wherever "c1x" stands; the electrodes lie on the
  // topography (z 0); a current above 30 is in the unit of the voltage; 0.015 as a
  // ratio is 1.5 %.
  std::vector<double> first{
      0,   30, 10, 20, 0, 0, 0, 0.5, PercentErrorWeight(2, 31.4), AbsoluteErrorWeight(0.5, 12),
      100, 1.2};
  for (int k = 0; k < 10; ++k) first.push_back((0.015 + 0.001 * k) * 100);
  ExpectNumbers(c.text, 2, first, 1e-12);
  // The reading with Vp 0 is none; a dummy elevation leaves that electrode off the
  // topography.
  EXPECT_EQ(TokensOfLine(c.text, 3).at(0), "2");
  EXPECT_EQ(TokensOfLine(c.text, 3).at(4), "*");
  const std::vector<std::string> lines = SplitTextLines(c.text);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "topo");
  ExpectNumbers(c.text, 5, {0, 100});
  ExpectNumbers(c.text, 6, {10, 101});
  ExpectNumbers(c.text, 7, {20, 102});
  EXPECT_TRUE(log_.empty()) << log_;

  messages_.AnswerNext(platform::Answer::Yes);  // chargeabilities: in tenths
  ASSERT_EQ(Read(path), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_NEAR(raw_.RawDataTable[0][rawcol::FirstChannel + 1], 0.0015, 1e-15);
  EXPECT_EQ(raw_.TopoPoints.Length(), 3);
  EXPECT_EQ(raw_.DataFileName, path);
  EXPECT_TRUE(host_.instrument.empty());
}

TEST_F(GeosoftReaderTest, NorthOnlyPoleDipoleAndOneElevation) {
  // Positions only as north coordinates, blank-separated; "pldp": C2 is the remote,
  // missing where it stands on C1; one elevation gives no topography.
  const std::string text =
      "array pldp\n" +
      Line({"t1y", "t2y", "r1y", "r2y", "rxelev1", "txamp", "vp", "sp", "x"}, "  ") +
      Line({"5", "5", "10", "15", "240", "2", "10", "-3", "0"}, " ") +
      Line({"5", "-200", "15", "20", "-99999", "2", "8", "-3", "0"}, " ");
  const GeosoftConversion c = Convert(Write("n.txt", text));
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(messages_.Count("Is IP in chargeability units, else V(IP)/V(P)?"), 0);
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1", "*c2", "p1", "p2", "p1z", "res", "current", "selfp"}));
  // A current of 2 (not above 30) is in milliamperes: Vp / I / 1000.
  EXPECT_EQ(TokensOfLine(c.text, 1).at(1), "*");
  ExpectNumbers(c.text, 1, {5, 10, 15, 0, 10.0 / 2 / 1000, 2, -3});
  ExpectNumbers(c.text, 2, {5, -200, 15, 20, 8.0 / 2 / 1000, 2, -3});
  EXPECT_EQ(TokensOfLine(c.text, 2).at(4), "*");
  EXPECT_EQ(SplitTextLines(c.text).size(), 3u);  // no "topo" block
}

// The windows follow their numbers, from the smallest (0 here), whatever the order of
// their columns.
TEST_F(GeosoftReaderTest, WindowsFollowTheirNumbers) {
  const std::string text =
      Line({"c1x", "c2x", "p1x", "p2x", "i", "vp", "ip[2]", "ip[1]", "ip[0]"}) +
      Line({"0", "30", "10", "20", "100", "50", "3", "2", "1"});
  messages_.AnswerNext(platform::Answer::Yes);
  const GeosoftConversion c = Convert(Write("w.dat", text));
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "res", "current", "ipi1", "ipi2", "ipi3"}));
  ExpectNumbers(c.text, 1, {0, 30, 10, 20, 0.5, 100, 0.1, 0.2, 0.3});
}

TEST_F(GeosoftReaderTest, DamagedFiles) {
  const std::string good = MainFile() + Reading("3", "20", "103") + Reading("4", "10", "104");
  std::string word = good;
  word.replace(word.find("999\t3\t"), 6, "999\tC\t");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 60), 0, 3,
       "line 8: 14 fields, the columns read need 24"},
      {"word in a position", word, 0, 3, "line 7: a coordinate of C1 is not a number"},
      {"short row", good + "1 2 3\n", 0, 4, "line 9: 3 fields"},
      {"zero current", good + Line({"5", "5", "30", "10", "20", "1", "1", "1", "0", "7", "1", "1",
                                    "1", "1", "1",  "1",  "1",  "1", "1", "1", "1", "1", "1", "1"}),
       0, 4, "line 9: the current is 0"},
      {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 4, ""},
      // A separator at the start or the end of every line, and a line of tabs.
      {"every line led by a tab", testing::WithEveryLine(good, "\t", ""), 0, 4, ""},
      {"every line ending in a tab", testing::WithEveryLine(good, "", "\t"), 0, 4, ""},
      {"a line of tabs", good + "\t\t\t\t\n", 0, 4, ""},
      {"Latin-1", "/ Op\xE9rateur\n" + good, 0, 4, ""},
      {"no header", "/ nothing\n1 2 3\n", -1, 0, "no header line"},
      {"voltage alone",
       Line({"c1x", "c2x", "p1x", "p2x", "vp", "m", "a", "b", "c"}) +
           Line({"0", "30", "10", "20", "50", "1", "1", "1", "1"}),
       -1, 0, "line 1: the column vp (the voltage) needs a column i or txamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read(Write("case.dat", c.bytes)), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message) {
      EXPECT_NE(Shown().find("case.dat: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

TEST_F(GeosoftReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  std::string far = Reading("3", "20", "103");
  far.replace(far.find("\t30\t") + 1, 2, "1e308");  // C2X
  ExpectImpossiblePositionLeftOut("far.dat", openfilter::Geosoft,
                                  MainFile() + Reading("3", "20", "103"), MainFile() + far);
}

}  // namespace
}  // namespace qv
