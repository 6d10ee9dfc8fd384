#include "dataio/readers/terrameter_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/tests/reader_test_support.h"
#include "numeric/utm.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::NumbersOfLine;
using testing::TokensOfLine;

class TerrameterReaderTest : public testing::ReaderTest {
 protected:
  TerrameterConversion Convert(const std::string& name, const std::string& text) {
    ReaderLog log(PathOf(name));
    TerrameterConversion c = ConvertTerrameterExport(Write(name, text), log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    Select({path});
    return ReadTerrameterText(session_, path);
  }
  std::string log_;
};

// An export with IP windows 2 and 4 only, GPS fixes and a comment column. The window
// list: delay 10 ms, windows of 100, 200, 400 and 800 ms.
const char* const kHeader =
    "Project\tLine 1\n"
    "IP_WindowSecList\t0.01\t0.1\t0.2\t0.4\t0.8\n"
    "Time\tMeasID\tDPID\tA(x)\tB(x)\tM(x)\tN(x)\tApp.R(Ohmm)\tR(Ohm)\tVar(%)\tI(mA)\tSP(mV)"
    "\tIP#2(mV/V)\tIP#4(mV/V)\tLatitude\tLongitude\tComment\tChannel\n";

// Wenner alpha a = 1 at electrode a: R 2.5 ohm, 0.5 %, 100 mA.
std::string Row(int a, const std::string& sp, const std::string& lat, const std::string& comment) {
  return "10:00\t" + std::to_string(a) + "\t1\t" + std::to_string(a) + "\t" +
         std::to_string(a + 3) + "\t" + std::to_string(a + 1) + "\t" + std::to_string(a + 2) +
         "\t15.7\t2.5\t0.5\t100\t" + sp + "\t30\t20\t" + lat + "\t18.06\t" + comment + "\t1\n";
}

TEST_F(TerrameterReaderTest, ExportBecomesTheOwnFormat) {
  const std::string sixteen =
      "10:00\t9\t1\t0\t3\t1\t2\t15.7\t2.5\t0.5\t100\t12\t30\t20\t59.3\t18.0\n";
  const std::string file = std::string(kHeader) + Row(0, "12", "59.33", "ok") +
                           Row(1, "", "0", "") +  // empty SP and comment, no GPS fix
                           sixteen + Row(2, "13", "59.35", "ok");
  const TerrameterConversion c = Convert("t.txt", file);
  ASSERT_TRUE(c.converted);
  // The times of windows 2 and 4, then the columns: the IP columns are named by count.
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_times");
  testing::ExpectNumbers(c.text, 0, {0.21, 1.11});
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "c2", "p1", "p2", "res", "weight", "self", "current", "ipi1", "ipi2"}));
  testing::ExpectNumbers(c.text, 2, {0, 3, 1, 2, 2.5, 0.995, 12, 100, 3, 2});
  // The empty SP field keeps the columns after it in place.
  EXPECT_EQ(TokensOfLine(c.text, 3).at(6), "*");
  testing::ExpectNumbers(c.text, 3, {1, 4, 2, 3, 2.5, 0.995, 100, 3, 2});
  // The 16-field row is left out (and named); two GPS fixes, the one of 0 is not used.
  EXPECT_EQ(TokensOfLine(c.text, 4).at(0), "2");
  EXPECT_NE(log_.find("line 6: 16 fields"), std::string::npos) << log_;
  const std::vector<double> map = NumbersOfLine(c.text, 5);
  const UtmPosition mean = LatLonToUTM(18.06, 59.34);
  ASSERT_EQ(map.size(), 4u);
  EXPECT_NEAR(map[0], mean.easting - 2.5, 1e-6);  // half the spread of 0 .. 5
  EXPECT_NEAR(map[1], mean.northing, 1e-6);
  EXPECT_NEAR(map[2], mean.easting + 2.5, 1e-6);
  EXPECT_EQ(c.utmZone, 34);

  ASSERT_EQ(Read("t.txt", file), readresult::Data);
  EXPECT_EQ(host_.instrument, "Terrameter ABEM");
  EXPECT_EQ(host_.utmZone, 34);
  EXPECT_EQ(raw_.DataFileName, PathOf("t.txt"));
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::Current], 100);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::Weight], 0.995);
  ASSERT_EQ(raw_.ChannelList.Length(), 3);  // the integral chargeability and two windows
  EXPECT_DOUBLE_EQ(raw_.ChannelList[1].Time, 0.21);
  EXPECT_DOUBLE_EQ(raw_.ChannelList[2].Time, 1.11);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[0][rawcol::FirstChannel + 2], 2);
}

TEST_F(TerrameterReaderTest, WindowListAndIpColumns) {
  const std::string header =
      "A(x)\tB(x)\tM(x)\tN(x)\tR(Ohm)\tIP#1\tIP#2\tIP#"
      "3\tc8\tc9\tc10\tc11\tc12\tc13\tc14\tc15\tc16\n";
  const std::string row = "0\t3\t1\t2\t2.5\t10\t20\t30\t0\t0\t0\t0\t0\t0\t0\t0\t0\n";
  // A list holding only the delay: the window line carries no time.
  const TerrameterConversion delay = Convert("d.txt", "ip_windowseclist 0.01\n" + header + row);
  EXPECT_EQ(SplitTextLines(delay.text).at(0), "#chan_times ");
  // Without IP columns the list is not used.
  const TerrameterConversion none =
      Convert("n.txt",
              "ip_windowseclist 0.01 0.1\nA(x)\tB(x)\tM(x)\tN(x)\tR(Ohm)\n0\t3\t1\t2\t2.5"
              "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
  EXPECT_EQ(TokensOfLine(none.text, 0), (Strings{"c1", "c2", "p1", "p2", "res"}));
  // A list that does not reach the windows gives its centres in order.
  const TerrameterConversion shortList =
      Convert("s.txt", "ip_windowseclist 0 0.2 0.2\n" + header + row);
  testing::ExpectNumbers(shortList.text, 0, {0.1, 0.3});
  EXPECT_EQ(TokensOfLine(shortList.text, 2), (Strings{"0", "3", "1", "2", "2.5", "1", "2", "3"}));
}

// An empty first cell (the row begins with a tab) is a cell: the values stay under
// their headings.
TEST_F(TerrameterReaderTest, EmptyFirstColumnKeepsTheColumns) {
  std::string header = "Time\tA(x)\tB(x)\tM(x)\tN(x)\tR(Ohm)";
  std::string row = "\t0\t3\t1\t2\t2.5";
  for (int k = 6; k < 17; ++k) {
    header += "\tc" + std::to_string(k);
    row += "\t9";
  }
  const TerrameterConversion c = Convert("e.txt", header + "\n" + row + "\n");
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"0", "3", "1", "2", "2.5"}));
}

TEST_F(TerrameterReaderTest, DamagedFilesAreReadAsFarAsTheyCanBe) {
  const std::string good = std::string(kHeader) + Row(0, "12", "59.33", "ok") +
                           Row(1, "12", "59.33", "ok") + Row(2, "12", "59.33", "ok");
  std::string textInValue = good;
  textInValue.replace(textInValue.find("\t2.5\t", textInValue.find("10:00\t1")), 5, "\tx.5\t");
  std::string textInPosition = good;
  textInPosition.replace(textInPosition.find("10:00\t2\t1\t2"), 11, "10:00\t2\t1\t?");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 30), 0, 2, "line 6: 10 fields"},
      {"text in a value", textInValue, 0, 3, "line 5: the resistance \"x.5\""},
      {"text in a position", textInPosition, 0, 2, "line 6: the position of A (\"?\")"},
      {"short row", good + "1\t2\t3\n", 0, 3, "line 7: 3 fields"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
      // A separator at the start or the end of every line, and a line of tabs.
      {"every line led by a tab", testing::WithEveryLine(good, "\t", ""), 0, 3, ""},
      {"every line ending in a tab", testing::WithEveryLine(good, "", "\t"), 0, 3, ""},
      {"a line of tabs", good + "\t\t\t\t\n", 0, 3, ""},
      {"no header", "1\t2\t3\n", -1, 0, "no header line of a Syscal export"},
      {"no resistance", "A(x)\tB(x)\tM(x)\tN(x)\n0\t1\t2\t3\n", -1, 0, "line 1: the header needs"},
      {"header only", kHeader, -1, 0, "no line below the header holds a usable reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read("case.txt", c.bytes), c.result);
    if (c.result != -1) {
      EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    }
    if (*c.message) {
      EXPECT_NE(Shown().find("case.txt: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

TEST(TerrameterFieldsTest, EmptyFieldsBetweenTabsAreKept) {
  struct Case {
    const char* line;
    int skip;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a\tb\t\tc", 0, {"a", "b", " ", "c"}},
      {"\ta\t\t\tb\t", 0, {"a", " ", " ", "b"}},
      {"a\tb\tc", 1, {"b", "c"}},
      {"a b\t c", 0, {"a b", " c"}},
      {"", 0, {}},
      {"\t", 0, {}},
      {"a", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitTabFieldsKeepEmpty(c.line, c.skip), c.fields);
  }
}

}  // namespace
}  // namespace qv
