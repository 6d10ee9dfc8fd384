/*
 * Tests that URF readings, which name electrodes by number, become rows of positions, resistance,
 * weight and chargeability. Convert stops at the converted text, so columns and log lines can be
 * checked directly; Read sends the same kind of file through the session, and the results then
 * appear in raw_, host_ and messages_. Geometry builds the part of the file above the readings,
 * and its length fixes the line numbers expected in the messages.
 */
#include "dataio/readers/urf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class UrfReaderTest : public testing::ReaderTest {
 protected:
  UrfConversion Convert(const std::string& name, const std::string& text) {
    ReaderLog log(PathOf(name));
    UrfConversion c = ConvertUrfFile(Write(name, text), log);
    // Each call replaces log_, so a test has to check it before converting the next file.
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    Select({path});
    return ReadUrfFile(session_, path);
  }
  std::string log_;
};

// Six electrodes 1 m apart, numbered from 1, with the elevations given.
std::string Geometry(const std::vector<double>& z) {
  std::string text = ":Header\nLine 7\n:Geometry\n";
  for (std::size_t i = 0; i < z.size(); ++i)
    text += std::to_string(i + 1) + "," + std::to_string(i) + ",0," + FormatValue(z[i], 2, false) +
            "\n";
  return text + ":Measurements\n";
}

TEST_F(UrfReaderTest, ElectrodesAreLookedUpByNumber) {
  // A, B, M, N, V/I, I (mA), error (%), chargeability (mV/V).
  const std::string readings = "1,4,2,3,2.5,100,0.5,12\n2,5,3,4,2.0,100,0.5\n1,-1,2,3,1.5,100,0\n";
  const UrfConversion flat = Convert("f.urf", Geometry({0, 0, 0, 0, 0, 0}) + readings);
  ASSERT_TRUE(flat.converted);
  EXPECT_EQ(TokensOfLine(flat.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "res", "weight", "eta_a"}));
  // Electrodes 1, 4, 2, 3 lie at x = 0, 3, 1, 2. The weight is 1 - 0.5 / 100 = 0.995, and 12 mV/V
  // becomes 1.2 in eta_a.
  ExpectNumbers(flat.text, 1, {0, 3, 1, 2, 2.5, 0.995, 1.2});
  EXPECT_EQ(TokensOfLine(flat.text, 2).back(), "*");  // no chargeability
  // Electrode number -1 for B gives "*" for its position instead of dropping the reading, and an
  // error of 0 gives weight 1.
  EXPECT_EQ(TokensOfLine(flat.text, 3), (Strings{"0", "*", "1", "2", "1.5", "1", "*"}));

  // One elevation other than 0: z columns (and still no y columns).
  const UrfConversion hilly = Convert("h.urf", Geometry({0, 0.25, 0, 0, 0, 0}) + readings);
  EXPECT_EQ(TokensOfLine(hilly.text, 0), (Strings{"c1", "c2", "p1", "p2", "c1z", "c2z", "p1z",
                                                  "p2z", "res", "weight", "eta_a"}));
  // Only electrode 2 is raised, and it is M here, so 0.25 appears under p1z.
  ExpectNumbers(hilly.text, 1, {0, 3, 1, 2, 0, 0, 0.25, 0, 2.5, 0.995, 1.2});

  // The terrain file shares the base name of r.urf and has to exist before Read runs.
  Write("r.trn", "0,100\n5,99.5\n");
  ASSERT_EQ(Read("r.urf", Geometry({0, 0, 0, 0, 0, 0}) + readings), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[0][rawcol::Chargeability], 1.2);
  EXPECT_EQ(raw_.RawDataTable[2][rawcol::C2], NoValue);
  EXPECT_TRUE(raw_.TopoSlopeDistances);
  EXPECT_EQ(raw_.TopoPoints.Length(), 2);
  EXPECT_EQ(raw_.DataFileName, PathOf("r.urf"));
  EXPECT_TRUE(host_.instrument.empty());
}

// An empty field between two commas keeps its place: the error stays the error.
TEST_F(UrfReaderTest, EmptyFieldKeepsTheFieldsAfterIt) {
  const UrfConversion c =
      Convert("e.urf", Geometry({0, 0, 0, 0}) + "1,4,2,3,2.5,,0.5,12\n1 4 2 3 2.5 100 0.5 12\n");
  // The empty field is the current, which has no output column, so both lines must give the same
  // row.
  ExpectNumbers(c.text, 1, {0, 3, 1, 2, 2.5, 0.995, 1.2});
  ExpectNumbers(c.text, 2, {0, 3, 1, 2, 2.5, 0.995, 1.2});
  EXPECT_TRUE(log_.empty()) << log_;
}

TEST_F(UrfReaderTest, ElectrodeNumbersOutsideTheTableLeaveTheReadingOut) {
  const UrfConversion c =
      Convert("o.urf",
              Geometry({0, 0, 0, 0}) + "1,4,2,3,2.5,100,0.5\n0,4,2,3,2.5,100,0.5\n1,9,2,3,1,1,1\n");
  // The column line and the one valid reading remain; the numbers 0 and 9 lie outside 1 to 4.
  EXPECT_EQ(SplitTextLines(c.text).size(), 2u);
  EXPECT_NE(log_.find("line 10: electrode A (0) is not in the electrode table"), std::string::npos)
      << log_;
  EXPECT_NE(log_.find("line 11: electrode B (9)"), std::string::npos) << log_;
}

TEST_F(UrfReaderTest, DamagedFilesAreReadAsFarAsTheyCanBe) {
  const std::string good =
      Geometry({0, 0, 0, 0, 0, 0}) +
      "1,4,2,3,2.5,100,0.5,12\n2,5,3,4,2.0,100,0.5,11\n3,6,4,5,1.5,100,0.5,10\n";
  std::string textInValue = good;
  // Damage to the error keeps the reading and logs a message, while damage to an electrode number
  // below costs the whole reading.
  textInValue.replace(textInValue.find("0.5,11"), 6, "0.S,11");
  std::string textInPosition = good;
  textInPosition.replace(textInPosition.find("3,6,4,5"), 7, "3,6,x,5");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 12), 0, 2, "line 13: 5 numbers"},
      {"text in a value", textInValue, 0, 3, "line 12: the error \"0.S\" is not a number"},
      {"text in a position", textInPosition, 0, 2,
       "line 13: electrode M (\"x\") is no electrode number"},
      {"short row", good + "1,2\n", 0, 3, "line 14: 2 numbers"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
      {"no geometry", ":Measurements\n1,2,3,4,5,6\n", -1, 0, "no \":Geometry\" section"},
      {"no measurements", ":Geometry\n1,0,0\n", -1, 0, "no \":Measurements\" section"},
      {"no electrodes", ":Geometry\n:Measurements\n1,2,3,4,5,6\n", -1, 0, "lists no electrode"},
      {"no readings", Geometry({0, 0}), -1, 0, "no measurement line holds a usable reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so messages and rows of the previous case would otherwise count
    // in this one.
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read("case.urf", c.bytes), c.result);
    if (c.result != -1) {
      EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    }
    // An empty message means that the file must be read without any message at all.
    if (*c.message) {
      EXPECT_NE(Shown().find("case.urf: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

}  // namespace
}  // namespace qv
