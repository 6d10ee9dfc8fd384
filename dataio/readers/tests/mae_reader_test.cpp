#include "dataio/readers/mae_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

const std::string kPreamble =
    "\"Localit\xC3\xA0: Monte Rosa\"\n\"Riferimento: 45N 7E\"\n\"Configurazione: dipolo-dipolo\"\n"
    "\"Interdistanza elettrodi: 2 m\"\n";
const std::string kHeader =
    "Mis\tA\tB\tM\tN\tI (mA)\tV (mV)\tPS (mV)\tR (Ohm*m)\tM (mV/V)\tVar (%)\n";

class MaeReaderTest : public testing::ReaderTest {
 protected:
  MaeConversion Convert(const std::vector<std::string>& paths) {
    ReaderLog log(paths.front());
    MaeConversion c = ConvertMaeFiles(host_, paths, log);
    log_ = log.MessageText();
    return c;
  }
  int Open(const std::vector<std::string>& paths) { return Dispatch(paths, openfilter::Mae); }
  std::string log_;
};

TEST_F(MaeReaderTest, ColumnsSpacingAndProjectTexts) {
  const std::string path = Write("a.tsv", kPreamble + kHeader +
                                              "1\t1\t2\t3\t4\t100\t50\t10\t30\t12\t0.5\n"
                                              "2\t2\t3\t4\t999\t100\t40\t*\t30\t*\t0.5\n"
                                              "3\t3\t4\t5\t6\t0\t40\t0\t30\t0\t0\n"
                                              "4\t3\t4\t5\t6\t*\t40\t0\t30\t0\t0\n");
  const MaeConversion c = Convert({path});
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"C1", "C2", "P1", "P2", "res", "ro_a", "weight", "eta_a", "selfp"}));
  // Electrode n at (n - 1) * 2; V / I in mV / mA; the variance is in the voltage's unit.
  ExpectNumbers(c.text, 1, {0, 2, 4, 6, 0.5, ErrorWeight(true, 0.5, 50), 1.2, 0.01});
  EXPECT_EQ(TokensOfLine(c.text, 1).at(5), "*");
  // Electrode 999 and up is none; "*" values are missing.
  EXPECT_EQ(TokensOfLine(c.text, 2), (Strings{"2", "4", "6", "*", "0.4", "*",
                                              NumberToken(ErrorWeight(true, 0.5, 40)), "*", "*"}));
  // The reading with current 0 is left out; the one without a current has res "*" and
  // its apparent resistivity.
  ASSERT_EQ(SplitTextLines(c.text).size(), 4u);
  EXPECT_EQ(TokensOfLine(c.text, 3).at(4), "*");
  EXPECT_EQ(TokensOfLine(c.text, 3).at(5), "30");
  EXPECT_NE(log_.find("line 8: the current is 0"), std::string::npos) << log_;
  EXPECT_EQ(c.territory, "Monte Rosa");
  EXPECT_EQ(c.coordinates, "45N 7E");

  ASSERT_EQ(Open({path}), readresult::Data) << Shown();
  EXPECT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(host_.instrument, "MAE instruments");
  EXPECT_EQ(host_.territory, "Monte Rosa");
  EXPECT_EQ(host_.coordinates, "45N 7E");
  EXPECT_EQ(raw_.DataFileName, path);
}

TEST_F(MaeReaderTest, ArraysShiftsAndColumnPlaces) {
  // Two files joined with the shifts 0 and 48 and the spacing 2: electrode 1 of the
  // second file is at 48.
  const std::string a =
      Write("a.tsv", kPreamble + kHeader + "1\t1\t2\t3\t4\t100\t50\t0\t0\t0\t0\n");
  const std::string b =
      Write("b.tsv", kPreamble + kHeader + "1\t1\t2\t3\t4\t100\t50\t0\t0\t0\t0\n");
  messages_.InputNext("0");
  messages_.InputNext("48");
  const MaeConversion joined = Convert({a, b});
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  EXPECT_EQ(TokensOfLine(joined.text, 2).at(0), "48");
  EXPECT_EQ(TokensOfLine(joined.text, 2).at(3), "54");

  // A shift answer that is no number moves nothing.
  messages_.Reset();
  messages_.InputNext("0");
  messages_.InputNext("forty");
  EXPECT_EQ(TokensOfLine(Convert({a, b}).text, 2).at(0), "0");

  struct Case {
    const char* config;
    Strings first;
  };
  const Case arrays[] = {
      {"polo-dipolo", {"*", "2", "4", "6"}},
      {"polo-polo", {"*", "2", "*", "6"}},
      {"dipolo-dipolo", {"0", "2", "4", "6"}},
  };
  for (const Case& k : arrays) {
    SCOPED_TRACE(k.config);
    const std::string p =
        Write("k.tsv", "Configurazione: " + std::string(k.config) + "\nInter 2\n" + kHeader +
                           "1\t1\t2\t3\t4\t100\t50\t0\t0\t0\t0\n");
    const Strings row = TokensOfLine(Convert({p}).text, 1);
    EXPECT_EQ(Strings(row.begin(), row.begin() + 4), k.first);
  }

  // A in the first column is read (only a column not there is absent); the apparent
  // resistivity stands in where no voltage is given.
  const std::string first =
      Write("first.tsv", "A B M N Mis PS(mV) I  (mA) R(Ohm*m)\n1 2 3 4 1 0 100 35\n");
  const MaeConversion f = Convert({first});
  ASSERT_TRUE(f.converted) << log_;
  EXPECT_EQ(TokensOfLine(f.text, 1), (Strings{"0", "1", "2", "3", "*", "35", "1", "*", "0"}));
}

TEST_F(MaeReaderTest, DamagedFiles) {
  const std::string good = kPreamble + kHeader + "1\t1\t2\t3\t4\t100\t50\t0\t0\t0\t0\n" +
                           "2\t2\t3\t4\t5\t100\t50\t0\t0\t0\t0\n" +
                           "3\t3\t4\t5\t6\t100\t50\t0\t0\t0\t0\n";
  std::string word = good;
  word.replace(word.find("\t100\t50\t0\t0\t0\t0\n3"), 7, "\t100\tabc");
  std::string electrode = good;
  electrode.replace(electrode.find("2\t2\t3\t4\t5"), 9, "2\t2\tx\t4\t5");
  ExpectDamagedFiles(
      "case.tsv", openfilter::Mae,
      {
          {"truncated", good.substr(0, good.size() - 12), 0, 2, "line 8: 6 fields"},
          {"word for the voltage", word, 0, 2, "line 7: the voltage \"abc\" is not a number"},
          {"word for an electrode", electrode, 0, 3,
           "line 7: the number of electrode B \"x\" is not a number"},
          {"short row", good + "4\t4\t5\n", 0, 3, "line 9: 3 fields"},
          {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 3,
           ""},
          // A separator at the start or the end of every line, and a line of tabs.
          {"every line led by a tab", testing::WithEveryLine(good, "\t", ""), 0, 3, ""},
          {"every line ending in a tab", testing::WithEveryLine(good, "", "\t"), 0, 3, ""},
          {"a line of tabs", good + "\t\t\t\t\n", 0, 3, ""},
          {"Latin-1", "Localit\xE0 Andr\xE9\n" + good, 0, 3, ""},
          {"no header", kPreamble + "1\t1\t2\t3\t4\t100\t50\t0\n", -1, 0,
           "no column header line (a line naming \"mis\" and \"mv\")"},
      },
      "MAE instruments");
}

// Electrodes are numbers times the spacing: with 10 km between electrodes, electrode 100
// lies 990 km out, beyond any line.
TEST_F(MaeReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  const std::string head = "\"Interdistanza elettrodi: 10000000 m\"\n" + kHeader +
                           "1\t1\t2\t3\t4\t100\t50\t10\t30\t12\t0.5\n";
  ExpectImpossiblePositionLeftOut("far.tsv", openfilter::Mae,
                                  head + "2\t2\t3\t4\t5\t100\t40\t10\t30\t12\t0.5\n",
                                  head + "2\t100\t101\t102\t103\t100\t40\t10\t30\t12\t0.5\n");
}

}  // namespace
}  // namespace qv
