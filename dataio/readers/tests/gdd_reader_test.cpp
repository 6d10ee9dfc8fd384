#include "dataio/readers/gdd_reader.h"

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

class GddReaderTest : public testing::ReaderTest {
 protected:
  GddConversion Convert(const std::string& path) {
    ReaderLog log(path);
    GddConversion c = ConvertGddFile(host_, path, log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& path) {
    Select({path}, openfilter::Gdd);
    return OpenGDDFile(session_, path);
  }
  std::string log_;
};

// The weight of a value v with an absolute error e, as the instruments' error columns
// give it: 1 - |e| / |v| for errors up to half the value.
double AbsoluteErrorWeight(double e, double v) {
  return (1.0 - 2.0 * e / v) / 2.0 + 0.5;
}

std::string Tabbed(const Strings& fields) {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
  return line + "\n";
}

const std::string kPreamble = "GDD Rx export\nIP timing (ms): delay 40 20 20 40\n";
const std::string kHeader = Tabbed({"Array", "LineTx", "LineRx", "Tx1", "Tx2", "Rx1", "Rx2", "In",
                                    "Vp", "ErrVp", "M", "ErrM", "Ip1", "Ip2", "Ip3"});

std::string Reading(const std::string& array, const std::string& line, const std::string& tx1,
                    const std::string& tx2, const std::string& vp, const std::string& ip3 = "30") {
  return Tabbed(
      {array, line, line, tx1, tx2, "20", "30", "100", vp, "0.5", "12", "0.2", "10", "20", ip3});
}

TEST_F(GddReaderTest, TimingColumnsWeightsAndWindows) {
  const std::string path =
      Write("a.gdd", kPreamble + kHeader + Reading("dp-dp", "100", "0", "10", "50", "-999.99"));
  const GddConversion c = Convert(path);
  ASSERT_TRUE(c.converted) << log_;
  // Delay 40 ms, widths 20, 20, 40: centres 50, 70 and 100 ms.
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_time");
  ExpectNumbers(c.text, 0, {0.05, 0.07, 0.10}, 1e-15);
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "c2", "p1", "p2", "c1y", "c2y", "p1y", "p2y", "res", "current", "eta_a",
                     "weight", "weightIP", "ipi1", "ipi2", "ipi3"}));
  // A line column of C2 (LineTx serves C2): the current is in the unit of the voltage's
  // ratio as it stands. -999.99 is a window without a value.
  EXPECT_EQ(TokensOfLine(c.text, 2).back(), "*");
  ExpectNumbers(c.text, 2,
                {0, 10, 20, 30, 100, 100, 100, 100, 50.0 / 100.0, 100, 1.2,
                 AbsoluteErrorWeight(0.5, 50), AbsoluteErrorWeight(0.2, 12), 1, 2},
                1e-12);
  EXPECT_TRUE(log_.empty()) << log_;

  ASSERT_EQ(Read(path), readresult::Data);
  EXPECT_EQ(host_.instrument, "GDD");
  EXPECT_EQ(raw_.DataFileName, path);
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::Resistance], 0.5);
  EXPECT_TRUE(host_.lineLists.empty());
}

TEST_F(GddReaderTest, OneLineOfSeveralIsChosen) {
  std::string file = kPreamble + kHeader;
  for (const char* line : {"100", "200"})
    for (const char* tx2 : {"10", "15"}) file += Reading("dp-dp", line, "0", tx2, "50");
  const std::string path = Write("lines.gdd", file);
  host_.lineChoice = 2;
  const GddConversion c = Convert(path);
  ASSERT_EQ(host_.lineLists.size(), 1u);
  EXPECT_EQ(host_.lineLists[0], (Strings{"all data", "100", "200"}));
  ASSERT_EQ(SplitTextLines(c.text).size(), 4u);  // times, header and the two rows of line 200
  EXPECT_EQ(TokensOfLine(c.text, 2).at(4), "200");
  EXPECT_EQ(TokensOfLine(c.text, 3).at(1), "15");

  // "all data" reads every row.
  host_.lineChoice = 0;
  EXPECT_EQ(SplitTextLines(Convert(path).text).size(), 6u);

  // Twelve lines are no choice: no window, every row.
  std::string many = kPreamble + kHeader;
  for (int k = 1; k <= 12; ++k)
    many += Reading("dp-dp", std::to_string(k * 100), "0", std::to_string(k), "50");
  host_.lineLists.clear();
  EXPECT_EQ(SplitTextLines(Convert(Write("many.gdd", many)).text).size(), 14u);
  EXPECT_TRUE(host_.lineLists.empty());

  // A batch run reads all data without the window.
  host_.scriptRunMode = 2;
  host_.lineChoice = 2;
  EXPECT_EQ(SplitTextLines(Convert(path).text).size(), 6u);
  EXPECT_TRUE(host_.lineLists.empty());
}

TEST_F(GddReaderTest, PoleDipoleRemoteAndCurrentUnit) {
  std::string file = kPreamble + kHeader + Reading("p-dp", "100", "0", "10", "50") +
                     Reading("p-dp", "100", "5", "10", "50") +
                     Reading("dp-dp", "100", "5", "15", "50");
  const std::string path = Write("pdp.gdd", file);
  // Kept where it is: the remote current electrode is marked.
  messages_.AnswerNext(platform::Answer::No);
  const GddConversion kept = Convert(path);
  EXPECT_EQ(messages_.Count("Remote to infinite?"), 1);
  EXPECT_EQ(TokensOfLine(kept.text, 1).at(0), "c1*");
  EXPECT_EQ(TokensOfLine(kept.text, 2).at(0), "0");
  // Sent to infinity: C1 and its y are "*" in the pole-dipole rows.
  messages_.AnswerNext(platform::Answer::Yes);
  const GddConversion far = Convert(path);
  EXPECT_EQ(TokensOfLine(far.text, 1).at(0), "c1");
  EXPECT_EQ(TokensOfLine(far.text, 3).at(0), "*");
  EXPECT_EQ(TokensOfLine(far.text, 3).at(4), "*");
  EXPECT_EQ(TokensOfLine(far.text, 4).at(0), "5");

  // No line column: no line scan and no question; a first current of 30 (not above)
  // is in milliamperes: Vp / 30 / 1000. A position 409999.5 is one; 9999 is none.
  const std::string plain = Write(
      "plain.gdd",
      kPreamble +
          Tabbed({"Array", "C1", "C2", "P1", "P2", "I", "Vp", "M", "x", "Ip1", "Ip2", "Ip3"}) +
          Tabbed({"p-dp", "409999.5", "9999", "20", "30", "30", "60", "12", "0", "1", "2", "3"}) +
          Tabbed({"dp-dp", "0", "10", "20", "30", "100", "50", "12", "0", "1", "2", "3"}));
  messages_.Reset();
  const GddConversion noLines = Convert(plain);
  EXPECT_EQ(messages_.Count("Remote to infinite?"), 0);
  EXPECT_EQ(TokensOfLine(noLines.text, 1).at(0), "c1");
  EXPECT_EQ(TokensOfLine(noLines.text, 2).at(0), "409999.5");
  EXPECT_EQ(TokensOfLine(noLines.text, 2).at(1), "*");
  ExpectNumbers(noLines.text, 2, {409999.5, 20, 30, 60.0 / 30.0 / 1000.0, 30, 1.2, 0.1, 0.2, 0.3});
  ExpectNumbers(noLines.text, 3, {0, 10, 20, 30, 50.0 / 100.0 / 1000.0, 100, 1.2, 0.1, 0.2, 0.3});
}

TEST_F(GddReaderTest, WindowTimesOfTimingLines) {
  std::vector<double> t;
  EXPECT_TRUE(GddWindowTimes("ip timing (ms): delay 40 20 20 40", t));
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(t[2], 0.10, 1e-15);
  // Without the unit: milliseconds all the same.
  EXPECT_FALSE(GddWindowTimes("timing: 20 20 40", t));
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(t[0], 0.01, 1e-15);
  EXPECT_NEAR(t[2], 0.06, 1e-15);
}

TEST_F(GddReaderTest, DamagedFiles) {
  const std::string good = kPreamble + kHeader + Reading("dp-dp", "100", "0", "10", "50") +
                           Reading("dp-dp", "100", "1", "11", "50") +
                           Reading("dp-dp", "100", "2", "12", "50");
  std::string word = good;
  word.replace(word.find("\t1\t11\t"), 6, "\tl\t11\t");
  std::string vp = good;
  vp.replace(vp.find("\t12\t20\t30\t100\t50"), 16, "\t12\t20\t30\t100\tfive");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 30), 0, 2, "line 6: 6 fields"},
      {"word in a position", word, 0, 2, "line 5: the position or line of C1 is not a number"},
      {"word in the voltage", vp, 0, 2, "line 6: the voltage \"five\" is not a number; left out"},
      {"short row", good + "1\t2\t3\n", 0, 3, "line 7: 3 fields"},
      {"window 31",
       kPreamble + Tabbed({"C1", "C2", "P1", "P2", "In", "Vp", "M", "x", "Ip31"}) +
           Tabbed({"0", "10", "20", "30", "100", "50", "12", "0", "4"}),
       0, 1, "line 3: the IP column \"ip31\""},
      {"timing without unit",
       "timing: 20 20\n" + kHeader.substr(0) + Reading("dp-dp", "100", "0", "10", "50"), 0, 1,
       "line 1: the timing line gives no unit"},
      {"zero current",
       good + Tabbed({"dp-dp", "1", "1", "0", "10", "20", "30", "0", "50", "1", "1", "1", "1", "1",
                      "1"}),
       0, 3, "line 7: the current is 0"},
      {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      // A separator at the start or the end of every line, and a line of tabs.
      {"every line led by a tab", testing::WithEveryLine(good, "\t", ""), 0, 3, ""},
      {"every line ending in a tab", testing::WithEveryLine(good, "", "\t"), 0, 3, ""},
      {"a line of tabs", good + "\t\t\t\t\n", 0, 3, ""},
      {"Latin-1", "Op\xE9rateur: Andr\xE9\n" + good, 0, 3, ""},
      {"no header", "GDD\n1\t2\n", -1, 0, "no header line"},
      {"header last", kPreamble + kHeader, -1, 0, "no reading below the header line"},
      {"no voltage",
       kPreamble + Tabbed({"C1", "C2", "P1", "P2", "In", "M", "a", "b", "c"}) +
           Tabbed({"0", "10", "20", "30", "100", "12", "0", "0", "0"}),
       -1, 0, "line 3: the header has no column vp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read(Write("case.gdd", c.bytes)), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message) {
      EXPECT_NE(Shown().find("case.gdd: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

// A receiver at x = 1e308 would give a pseudo-depth of 1e13 m: the reading is left out.
TEST_F(GddReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  const std::string head = kPreamble + kHeader + Reading("dp-dp", "100", "0", "10", "50");
  ExpectImpossiblePositionLeftOut("far.gdd", openfilter::Gdd,
                                  head + Reading("dp-dp", "100", "10", "20", "40"),
                                  head + Reading("dp-dp", "100", "1e308", "20", "40"));
}

}  // namespace
}  // namespace qv
