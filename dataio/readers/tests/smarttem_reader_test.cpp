#include "dataio/readers/smarttem_reader.h"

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

class SmartTemReaderTest : public testing::ReaderTest {
 protected:
  SmartTemConversion Convert(const Strings& paths) {
    ReaderLog log(paths.front());
    SmartTemConversion c = ConvertSmartTemFiles(host_, paths, log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const Strings& paths) {
    Select(paths, openfilter::SmartTem);
    return ReadSmartTemIpFile(session_, paths.front());
  }
  std::string log_;
};

// 27 columns: a record number, x and y of A, B, M, N, current (mA), voltage (mV),
// apparent resistivity, self-potential, windows ch1 ch2 ch3 m12, two columns that are
// no windows (ch100, m100) and eight more.
const char* const kHeader =
    "No,C1x,C1y,C2x,C2y,P1x,P1y,P2x,P2y,Curr,Vp,AppRes,SP,Ch1,Ch2,Ch3,M12,Ch100,M100,"
    "f20,f21,f22,f23,f24,f25,f26,f27\n";

std::string Row(int record, double a, double m, double n, double vp) {
  return std::to_string(record) + "," + FormatValue(a, 3, false) + ",0,999,5," +
         FormatValue(m, 3, false) + ",0," + FormatValue(n, 3, false) + ",0,100," +
         FormatValue(vp, 3, false) + ",314,3,10,20,30,40,50,60,1,2,3,4,5,6,7,8\n";
}

std::string TemFile(const std::string& config, const std::vector<std::string>& rows,
                    const std::string& ends = "TimesEnd = 10, 20, 40\n") {
  std::string text =
      "SmartTEM-24 IP\nConfig = " + config + "\nTimesStart = 0, 10, 20\n" + ends + kHeader;
  for (const std::string& r : rows) text += r;
  return text;
}

TEST_F(SmartTemReaderTest, SettingsHeaderAndEveryReading) {
  const std::string path =
      Write("p.ip", TemFile("pole_dipole", {Row(1, 0, 10, 20, 5000), Row(2, 10, 20, 30, 2500)}));
  const SmartTemConversion c = Convert({path});
  ASSERT_TRUE(c.converted) << log_;
  // Window centres (start + end) / 2 in seconds; the list does not reach window 12, so
  // it is given whole.
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"#chan_time", "0.005", "0.015", "0.03"}));
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1x", "c2x", "p1x", "p2x", "c1y", "c2y", "p1y", "p2y", "current", "res",
                     "selfp", "ipi1", "ipi2", "ipi3", "ipi12"}));
  // Pole-dipole: B at infinity, its y too. The resistance is V / I / 1000.
  EXPECT_EQ(TokensOfLine(c.text, 2), (Strings{"0", "*", "10", "20", "0", "*", "0", "0", "100",
                                              "0.05", "3", "1", "2", "3", "4"}));
  ExpectNumbers(c.text, 3, {10, 20, 30, 0, 0, 0, 100, 0.025, 3, 1, 2, 3, 4});
  EXPECT_TRUE(log_.empty()) << log_;

  // The first reading is loaded too.
  ASSERT_EQ(Read({path}), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::C2], NoValue);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::Resistance], 0.05);
  EXPECT_EQ(raw_.ChannelList.Length(), 5);  // the integral chargeability and 4 windows
  EXPECT_EQ(raw_.ChannelList[1].Time, 0.005);
  EXPECT_EQ(raw_.DataFileName, path);
}

TEST_F(SmartTemReaderTest, PolePoleApparentResistivityAndTimes) {
  // Pole-pole: N at infinity. Without a voltage column the rows carry the apparent
  // resistivity; start and end lists of different lengths give no window times.
  std::string text = TemFile("pole_pole", {Row(1, 0, 10, 20, 5000)}, "TimesEnd = 10, 20\n");
  text.replace(text.find(",Vp,"), 4, ",Vx,");
  const SmartTemConversion c = Convert({Write("q.ip", text)});
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0).at(9), "ro_a");
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"0", "999", "10", "*", "0", "5", "0", "*", "100",
                                              "314", "3", "1", "2", "3", "4"}));
}

TEST_F(SmartTemReaderTest, SeveralFilesShareOneHeaderEachWithItsShift) {
  const std::string a = Write("a.ip", TemFile("pole_dipole", {Row(1, 0, 10, 20, 5000)}));
  const std::string b = Write("b.ip", TemFile("four", {Row(1, 0, 10, 20, 5000)}));
  messages_.InputNext("0");
  messages_.InputNext("100");
  const SmartTemConversion c = Convert({a, b});
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  const std::vector<std::string> lines = SplitTextLines(c.text);
  ASSERT_EQ(lines.size(), 4u);  // one header for both
  EXPECT_EQ(TokensOfLine(c.text, 3).at(0), "100");
  EXPECT_EQ(TokensOfLine(c.text, 3).at(1), "1099");  // B of the four-electrode file
}

TEST_F(SmartTemReaderTest, DamagedFiles) {
  const std::string good = TemFile(
      "pole_dipole", {Row(1, 0, 10, 20, 5000), Row(2, 10, 20, 30, 2500), Row(3, 20, 30, 40, 100)});
  std::string word = good;
  word.replace(word.find("\n2,10"), 5, "\n2,1O");
  std::string voltage = good;
  voltage.replace(voltage.find(",2500,"), 6, ",25OO,");
  std::string window0 = good;
  window0.replace(window0.find("Ch100"), 5, "Ch0  ");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 40), 0, 2, "line 8: 11 fields"},
      {"word in a position", word, 0, 2, "line 7: the x of A (\"1o\") is not a number"},
      {"word in the voltage", voltage, 0, 2, "line 7: the voltage \"25oo\" is not a number"},
      {"short row", good + "4,5,6\n", 0, 3, "line 9: 3 fields"},
      {"window 0", window0, 0, 3, "line 5: the window column \"ch0\""},
      {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"Latin-1", "Mesure \xE0 Lyon\n" + good, 0, 3, ""},
      {"no header", "SmartTEM-24 IP\n1,2,3\n", -1, 0, "no header line"},
      {"no position", "c1 p1 curr vp\n1 2 3 4\n", -1, 0, "names no electrode position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read({Write("case.ip", c.bytes)}), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message) {
      EXPECT_NE(Shown().find("case.ip: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

TEST_F(SmartTemReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  // The y of A (the field after its x) of the second reading at 1e308.
  std::string far = Row(2, 10, 20, 30, 2500);
  const std::size_t y = far.find(',', far.find(',') + 1) + 1;
  far.replace(y, far.find(',', y) - y, "1e308");
  ExpectImpossiblePositionLeftOut(
      "far.ip", openfilter::SmartTem,
      TemFile("four", {Row(1, 0, 10, 20, 5000), Row(2, 10, 20, 30, 2500)}),
      TemFile("four", {Row(1, 0, 10, 20, 5000), far}));
}

}  // namespace
}  // namespace qv
