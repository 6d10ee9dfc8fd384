#include "dataio/readers/supersting_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/tests/reader_test_support.h"
#include "numeric/utm.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::NumbersOfLine;
using testing::TokensOfLine;

class SuperStingReaderTest : public testing::ReaderTest {
 protected:
  SuperStingConversion Convert(const std::vector<std::string>& paths) {
    ReaderLog log(paths.front());
    SuperStingConversion c = ConvertSuperStingFiles(host_, paths, log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::vector<std::string>& paths) {
    Select(paths);
    return ReadSuperStingFile(session_, paths.front());
  }
  std::string log_;
};

// A reading with two coordinates per electrode (x, z): A, B, M, N x in fields 9, 11,
// 13 and 15; resistance in field 4, its error in tenths of a percent in field 5; IP
// values from three fields after "IP:", followed by their sum.
std::string UserLine(int record, double a, double b, double m, double n, double r,
                     const std::string& ip = "") {
  return std::to_string(record) + ",USER,20200101,10:00:00," + FormatValue(r, 6, false) +
         ",5,100,0,Ohm-m," + FormatValue(a, 3, false) + ",0," + FormatValue(b, 3, false) + ",0," +
         FormatValue(m, 3, false) + ",0," + FormatValue(n, 3, false) + ",0,cmd,HV" +
         (ip.empty() ? "" : "," + ip) + "\n";
}

std::string StgFile(const std::string& firstLine, const std::vector<std::string>& readings) {
  std::string text = firstLine + "\nFirmware 01.02\nRecords\n";
  for (const std::string& r : readings) text += r;
  return text;
}

// Two files of a roll-along: the first with three IP windows of 200 ms, the second with
// two of 100 ms. Neither names its layout.
TEST_F(SuperStingReaderTest, FilesAreJoinedWithTheirShifts) {
  const std::string a =
      Write("a.stg", StgFile("Advanced Geosciences Inc. data",
                             {UserLine(1, 0, 3, 1, 2, 2.5, "IP:,200,4,10,20,30,60"),
                              UserLine(2, 1, 4, 2, 3, 2.0, "IP:,200,4,12,22,32,66")}));
  const std::string b = Write("b.stg", StgFile("Advanced Geosciences Inc. data",
                                               {UserLine(1, 0, 3, 1, 2, 4.0, "IP:,100,4,5,7,12")}));
  messages_.InputNext("0");
  messages_.InputNext("48");
  const SuperStingConversion c = Convert({a, b});
  EXPECT_EQ(host_.layoutQuestions, 1);
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  // Windows of the last file with IP, as many as the file with most.
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_time");
  ExpectNumbers(c.text, 0, {0.05, 0.15, 0.25});
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"c1", "c2", "p1", "p2", "res", "ro_a", "weight",
                                              "ipi1", "ipi2", "ipi3", "eta_a"}));
  // 0.5 % of the resistance: weight 0.995. IP values per second of window, in percent.
  ExpectNumbers(c.text, 2, {0, 3, 1, 2, 2.5, 0.995, 5000, 10000, 15000, 10000}, 1e-9);
  ExpectNumbers(c.text, 4, {48, 51, 49, 50, 4, 0.995, 5000, 7000, 6000}, 1e-9);
  EXPECT_EQ(TokensOfLine(c.text, 4).at(9), "*");  // the third window only the first file has

  messages_.InputNext("0");
  messages_.InputNext("48");
  ASSERT_EQ(Read({a, b}), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(raw_.RawDataTable[2][rawcol::C1], 48);
  EXPECT_EQ(host_.instrument, "Supersting AGI");
  EXPECT_EQ(raw_.DataFileName, a);
  EXPECT_FALSE(host_.secondaryPotential);
  EXPECT_TRUE(log_.empty()) << log_;
}

TEST_F(SuperStingReaderTest, LayoutIsTakenFromTheFirstLineOrAskedOnce) {
  // Three coordinates per electrode: x in fields 9, 12, 15 and 18.
  const std::string xyz =
      "1,USER,20200101,10:00:00,2.5,5,100,0,Ohm-m,0,0,0,3,0,0,1,0,0,2,0,0,cmd\n";
  const SuperStingConversion named =
      Convert({Write("n.stg", StgFile("Instrument Type: 3D", {xyz}))});
  EXPECT_EQ(host_.layoutQuestions, 0);
  ExpectNumbers(named.text, 1, {0, 3, 1, 2, 2.5, 0.995});

  host_.layoutAnswers = {true};
  const SuperStingConversion asked = Convert({Write("x.stg", StgFile("no type here", {xyz}))});
  EXPECT_EQ(host_.layoutQuestions, 1);
  ExpectNumbers(asked.text, 1, {0, 3, 1, 2, 2.5, 0.995});

  // A dipole-dipole line gives its array from centre, separation and dipole length.
  const std::string dd = "2,DIP-DIP,20200101,10:00:00,1.5,5,100,0,4,3,10,cmd\n";
  const SuperStingConversion dipole = Convert({Write("d.stg", StgFile("Type: 2D", {dd}))});
  ExpectNumbers(dipole.text, 1, {5, 9, 11, 15, 1.5, 1});
}

// A ".uwt" file of kind 4 with two rows: the electrodes lie at the depths between its
// two depth profiles, the forward calculation takes the secondary-potential scheme, and
// the ".dep" and ".trn" files beside it are not read.
TEST_F(SuperStingReaderTest, UnderwaterFileOfKindFourGivesElectrodeDepths) {
  const std::string stg = Write(
      "w.stg", StgFile("Type: 2D", {UserLine(1, 0, 3, 1, 2, 2.5), UserLine(2, 4, 10, 5, 6, 2.0)}));
  Write("w.uwt", "; depths\n4\nWaterRes = 25\n0,2,1,45.5,9.25\n10,3,1.5,45.6,9.35\n");
  Write("w.dep", "0,7\n1,7\n2,7\n");
  Write("w.trn", "0,100\n10,101\n");
  const SuperStingConversion c = Convert({stg});
  EXPECT_TRUE(c.secondaryPotential);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1x", "c2x", "p1x", "p2x", "res", "ro_a", "weight",
                                              "c1z", "c2z", "p1z", "p2z"}));
  // Depth at x: the first profile minus the second, 2 - 1 at 0 rising to 3 - 1.5 at 10,
  // written to one decimal.
  ExpectNumbers(c.text, 1, {0, 3, 1, 2, 2.5, 0.995, -1, -1.15, -1.05, -1.1}, 0.051);
  ExpectNumbers(c.text, 2, {4, 10, 5, 6, 2, 0.995, -1.2, -1.5, -1.25, -1.3}, 0.051);
  EXPECT_EQ(TokensOfLine(c.text, 3).at(0), "geocoord");
  const UtmPosition p = LatLonToUTM(9.25, 45.5);
  const std::vector<double> map = NumbersOfLine(c.text, 3);
  ASSERT_EQ(map.size(), 4u);
  EXPECT_NEAR(map[0], p.easting, 0.05);
  EXPECT_NEAR(map[1], p.northing, 0.05);
  EXPECT_EQ(SplitTextLines(c.text).at(4), "topow 0 25 5");
  ExpectNumbers(c.text, 5, {0, -2});
  ExpectNumbers(c.text, 6, {10, -3});
  EXPECT_EQ(SplitTextLines(c.text).size(), 7u);

  ASSERT_EQ(Read({stg}), readresult::Data);
  EXPECT_TRUE(host_.secondaryPotential);
  EXPECT_EQ(host_.utmZone, 32);
  EXPECT_EQ(raw_.WaterResistivity, 25);
  EXPECT_EQ(raw_.ElectrodeZColumns[0], 7);
}

TEST_F(SuperStingReaderTest, WaterAndTerrainFilesBesideTheData) {
  const std::vector<std::string> readings{UserLine(1, 0, 3, 1, 2, 2.5)};
  // "waterres" before any other single number: its value, rounded, is the kind (13).
  const std::string u = Write("u.stg", StgFile("Type: 2D", readings));
  Write("u.uwt", "waterres=12.6\n0,5\n1,6\n2,7\n");
  const SuperStingConversion uwt = Convert({u});
  EXPECT_FALSE(uwt.secondaryPotential);
  EXPECT_EQ(TokensOfLine(uwt.text, 0).at(0), "c1");
  EXPECT_EQ(SplitTextLines(uwt.text).at(3), "topow 0 12.6 5");

  // Too few rows in the ".uwt": the ".dep" file gives the water, electrodes on the bottom.
  const std::string d = Write("d.stg", StgFile("Type: 2D", readings));
  Write("d.uwt", "0,5\n1,6\n");
  Write("d.DEP", ";x\n0,-5\n1,6\n2,7\n");
  const SuperStingConversion dep = Convert({d});
  const std::vector<std::string> lines = SplitTextLines(dep.text);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "topow* 0 10 5");
  ExpectNumbers(dep.text, 4, {0, -5});

  // No water: the terrain file, positions along the ground.
  const std::string t = Write("t.stg", StgFile("Type: 2D", readings));
  Write("t.trn", "x,z\n0,100.5\n1,101\n");
  const SuperStingConversion trn = Convert({t});
  EXPECT_EQ(SplitTextLines(trn.text).at(2), "topo^");
  ExpectNumbers(trn.text, 3, {0, 100.5});
}

TEST_F(SuperStingReaderTest, DamagedFilesAreReadAsFarAsTheyCanBe) {
  const std::string good = StgFile(
      "Type: 2D",
      {UserLine(1, 0, 3, 1, 2, 2.5), UserLine(2, 1, 4, 2, 3, 2.0), UserLine(3, 2, 5, 3, 4, 1.5)});
  std::string textInPosition = good;
  textInPosition.replace(textInPosition.find("Ohm-m,1"), 7, "Ohm-m,?");
  std::string textInValue = good;
  textInValue.replace(textInValue.find(",1.500000,"), 10, ",1.5OO000,");
  std::string emptyField = good;
  emptyField.replace(emptyField.find("Ohm-m,2,0"), 9, "Ohm-m,2,,");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 25), 0, 2, "line 6: 9 fields"},
      {"text in a position", textInPosition, 0, 2, "line 5: the position of A (\"?\")"},
      {"text in a value", textInValue, 0, 3, "line 6: the resistance \"1.5OO000\""},
      {"empty field", emptyField, 0, 2, "line 6: an empty field"},
      {"short row", good + "4,USER,1\n", 0, 3, "line 7: 3 fields"},
      {"unknown kind", good + "5,NOISE,1,2,3,4,5,6,7,8,9,10\n", 0, 3,
       "line 7: a line of kind \"NOISE\""},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
      {"empty", "", -1, 0, "no line holds a usable reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read({Write("case.stg", c.bytes)}), c.result);
    if (c.result != -1) {
      EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    }
    if (*c.message) {
      EXPECT_NE(Shown().find("case.stg: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

// The instrument's apparent resistivity (field 7) is handed over beside the resistance:
// its sign tells a negative reading that no geometry explains from one whose electrodes
// were given in the other order.
TEST_F(SuperStingReaderTest, NegativeReadingsKeepTheirSignOrAreLeftOut) {
  auto line = [](int record, int a, int b, int m, int n, const char* r, const char* rho) {
    return std::to_string(record) + ",USER,20200101,10:00:00," + r + ",5,100," + rho + ",Ohm-m," +
           std::to_string(a) + ",0," + std::to_string(b) + ",0," + std::to_string(m) + ",0," +
           std::to_string(n) + ",0,cmd,HV\n";
  };
  const std::string file =
      StgFile("Type: 2D", {line(1, 0, 3, 1, 2, "10", "62.8"), line(2, 0, 3, 2, 1, "-10", "62.8"),
                           line(3, 1, 4, 2, 3, "-10", "-62.8"), line(4, 2, 5, 3, 4, "-10", "0")});
  const SuperStingConversion c = Convert({Write("n.stg", file)});
  EXPECT_EQ(TokensOfLine(c.text, 2).at(4), "-10");
  EXPECT_EQ(TokensOfLine(c.text, 2).at(5), "62.8");
  ASSERT_EQ(Read({Write("n.stg", file)}), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::Resistance], -10);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 2);
}

}  // namespace
}  // namespace qv
