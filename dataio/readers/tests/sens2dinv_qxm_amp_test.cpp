#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/abem_amp_reader.h"
#include "dataio/readers/qxm_reader.h"
#include "dataio/readers/sens2dinv_reader.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class SmallReadersTest : public testing::ReaderTest {
 protected:
  std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Electrodes listed out of order are found by their numbers; a negative number names
// the same electrode; a measurement naming an electrode that is not listed is left out.
TEST_F(SmallReadersTest, Sens2dInvElectrodesByNumber) {
  Write("s.gem", "4\n3 10 0.5\n1 0 0\n2 5 0.5\n4 15 0.5\n");
  Write("s.imp", "1.5\n2.5\n0.7\n");
  const std::string sen = Write("s.sen", "3\n4 1 4 2 3\n2 1 -3\n3 1 2 9\n");
  Select({sen}, 5);
  ASSERT_EQ(ReadSens2dInvFile(session_, sen), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  const arofdoubleM& a = raw_.RawDataTable[0];
  EXPECT_EQ(a[rawcol::C1], 0);
  EXPECT_EQ(a[rawcol::C2], 15);
  EXPECT_EQ(a[rawcol::P1], 5);
  EXPECT_EQ(a[rawcol::P2], 10);
  EXPECT_EQ(a[rawcol::Resistance], 1.5);
  const arofdoubleM& b = raw_.RawDataTable[1];
  EXPECT_EQ(b[rawcol::P1], 10);  // electrode -3
  EXPECT_EQ(b[rawcol::C2], NoValue);
  EXPECT_EQ(b[rawcol::Resistance], 2.5);
  // The first electrode and each one whose elevation differs from its neighbour's.
  ASSERT_EQ(raw_.TopoPoints.Length(), 2);
  EXPECT_EQ(raw_.TopoPoints[1].re, 5);
  EXPECT_NE(Shown().find("s.sen line 4: electrode 9 is not in s.gem"), std::string::npos)
      << Shown();

  // Without its ".imp" file the set is refused and nothing changes.
  std::filesystem::remove(PathOf("s.imp"));
  messages_.Reset();
  EXPECT_EQ(ReadSens2dInvFile(session_, sen), readresult::Failed);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_NE(Shown().find("missing: s.imp"), std::string::npos) << Shown();
}

// Soundings become readings of the own format beside the file: the current electrodes
// are the inner pair, MN is a third of the first AB/2 when the MN line does not fit, and
// only the chosen spacings are written.
TEST_F(SmallReadersTest, QxmConversionWritesTheChosenSpacings) {
  const std::string qxm =
      Write("v.qxm",
            "Sounding file\nAB/2: 3 4 6 10 14 20\nMN: 1 1 1 2 2\n"
            "{\nsounding 1\n10 100.5\nro_a 50 55 60 65 70 75\neta_a 1 2 3 4 5 6\n"
            "ro_a_w 1 1 1 1 1 1\n}\n"
            "{\nsounding 2\n20 101\nro_a 52 * 62 67 72 77\neta_a 1 2 3 4 5\n}\n");
  messages_.InputNext("1");
  messages_.InputNext("2");
  messages_.InputNext("5");
  Select({qxm}, 6);
  EXPECT_EQ(ReadQxmFile(session_, qxm), readresult::Failed);
  EXPECT_EQ(messages_.Count("Convertation to Vesk format complete"), 1);
  EXPECT_EQ(raw_.RawDataTable.Length(), 0);
  const std::string text = ReadBack(PathOf("v.qvd"));
  EXPECT_EQ(TokensOfLine(text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a", "eta_a"}));
  ExpectNumbers(text, 1, {9.5, 10.5, 6, 14, 55, 2});
  ExpectNumbers(text, 4, {9.5, 10.5, -4, 24, 70, 5});
  // The second sounding: no reading at spacing 2, and its chargeabilities do not match.
  EXPECT_EQ(TokensOfLine(text, 5), (Strings{"19.50", "20.50", "14", "26", "62", "*"}));
  EXPECT_EQ(SplitTextLines(text).size(), 11u);
  EXPECT_EQ(TokensOfLine(text, 8), (Strings{"topo"}));
  ExpectNumbers(text, 10, {20, 101});

  // The file loads as it is written.
  Select({PathOf("v.qvd")}, 1);
  ASSERT_EQ(ParseDataTable(session_, PathOf("v.qvd")), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 7);

  // A cancelled question writes nothing.
  std::filesystem::remove(PathOf("v.qvd"));
  messages_.Reset();
  messages_.InputNext(std::nullopt);
  EXPECT_EQ(ReadQxmFile(session_, qxm), readresult::Failed);
  EXPECT_FALSE(std::filesystem::exists(PathOf("v.qvd")));

  // A file of no sounding (what an export left without one wrote), or of soundings with
  // no reading at the chosen spacings: said, asked nothing, written nothing, and no
  // "complete".
  const std::string empty = Write("e.qxm", "0 0\r\n3 4 6 10 14 20\r\n1 1 1 2 2 2\r\n");
  messages_.Reset();
  EXPECT_EQ(ReadQxmFile(session_, empty), readresult::Failed);
  EXPECT_FALSE(std::filesystem::exists(PathOf("e.qvd")));
  EXPECT_EQ(messages_.Count("Convertation to Vesk format complete"), 0);
  EXPECT_NE(Shown().find("e.qxm"), std::string::npos) << Shown();
  EXPECT_NE(Shown().find("holds no sounding"), std::string::npos) << Shown();
  const std::string missing =
      Write("m.qxm", "AB/2: 3 4 6 10 14 20\nMN: 1 1 1 2 2 2\n{\n1\n10 100\nro_a * * * * * *\n}\n");
  messages_.Reset();
  messages_.InputNext("1");
  messages_.InputNext("1");
  messages_.InputNext("6");
  EXPECT_EQ(ReadQxmFile(session_, missing), readresult::Failed);
  EXPECT_FALSE(std::filesystem::exists(PathOf("m.qvd")));
  EXPECT_EQ(messages_.Count("Convertation to Vesk format complete"), 0);
  EXPECT_NE(Shown().find("no sounding holds a reading at spacing numbers 1 to 6"),
            std::string::npos)
      << Shown();
}

// Column names apart by two blanks, one of them written with a blank after its point;
// a reading with a negative apparent resistivity is dropped.
TEST_F(SmallReadersTest, AmpColumnsAndDroppedRows) {
  EXPECT_EQ(JoinHeaderNames("A(x)  B(x)  App. R(Ohm-m)\tT(0)"), "A(x)  B(x)  App.R(Ohm-m)\tT(0)");
  const std::string amp =
      Write("a.amp",
            "Free text\nStation  A(x)  B(x)  M(x)  N(x)  App. R(Ohm-m)  App.Ch(ms)  T(0)  T(n)\n"
            "1  0  3  1  2  100  12  0.01  0.11\n2  1  4  2  3  -5  10  0.01  0.11\n"
            "3  2  5  3  4  120  8  0.01  0.01\n4  2  5  x  4  120  8  0.01  0.11\n");
  Select({amp}, 3);
  ASSERT_EQ(ReadAbemAmpFile(session_, amp), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  const arofdoubleM& r = raw_.RawDataTable[0];
  EXPECT_EQ(r[rawcol::C2], 3);
  EXPECT_EQ(r[rawcol::ApparentResistivity], 100);
  EXPECT_NEAR(r[rawcol::Chargeability], 12 / 0.1 / 10, 1e-9);  // per second of window, / 10
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::Chargeability], NoValue);
  EXPECT_TRUE(raw_.HasIP);
  EXPECT_EQ(raw_.DataFileName, amp);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("line 4: a negative apparent resistivity; left out"), std::string::npos)
      << shown;
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
  EXPECT_NE(shown.find("line 6: the position of M (\"x\")"), std::string::npos) << shown;
}

TEST_F(SmallReadersTest, DamagedAmpFilesChangeNothing) {
  const std::string good = "A(x)  B(x)  M(x)  N(x)  App.R\n0  3  1  2  100\n";
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"no header", "0 3 1 2 100\n", -1, "no header line"},
      {"missing columns", "A(x)  M(x)  Value\n0 1 100\n", -1, "line 1: the header needs"},
      {"header only", "A(x)  B(x)  M(x)  N(x)  App.R\n", -1, "no line below the header"},
      {"truncated row", good + "1  4  2\n", 0, "line 3: 3 fields"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    raw_.HasIP = true;  // what a previous load left
    const std::string path = Write("case.amp", c.bytes);
    EXPECT_EQ(ReadAbemAmpFile(session_, path), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.result == -1 ? 0 : 1);
    if (c.result == -1) {
      EXPECT_TRUE(raw_.HasIP);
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
