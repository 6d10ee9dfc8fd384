/*
 * Checks how a text file of numbered electrode lines and a data section becomes table text, and
 * what the import then holds. Small builders assemble the input: electrodes, data heading, then
 * readings that name electrodes by number. Convert stops at the table text, so columns and log can
 * be compared directly; Open sends a file through the dispatcher, which fills raw_ and host_. The
 * number of lines the builders write matters, because expected messages quote line numbers.
 */
#include "dataio/readers/lgm_reader.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

// Electrodes 1 to 4 at x = 0, 1, 2, 3 on a line with y 5 everywhere and z rising.
std::string Electrodes() {
  std::string text = "* LGM 4-point light\n";
  const char* lines[] = {
      "[  1] x y z (m) =   0.000   5.000   0.000", "[  2] x y z (m) =   1.000   5.000   0.500",
      "[  3] x y z (m) =   2.000   5.000   1.000", "[  4] x y z (m) =   3.000   5.000   1.500"};
  for (const char* l : lines) text += std::string("* Electrode ") + l + "\n";
  return text + "* Remote electrode positions\n";
}

const std::string kData =
    "* Data *********\n"
    "* num A B M N I U dU U90 dU90 rho phi f n nAB\n"
    "*  -  -  -  -  -  mA mV % mV % Ohmm mrad Hz - -\n";

// B, M and N stay 4, 2 and 3 and the current 0.1 mA, so the expected res is ten times u: 20 gives
// 200. The arguments are strings so that a test can pass "-" or a misspelt number.
std::string Reading(const std::string& a, const std::string& u, const std::string& phi = "10") {
  return "1  " + a + "  4  2  3  0.1  " + u + "  0.5  -  -  100  " + phi + "  4.16  8  3\n";
}

class LgmReaderTest : public testing::ReaderTest {
 protected:
  // The log ends with this call, so its text is kept in log_, which the next conversion
  // overwrites.
  LgmConversion Convert(const std::string& path) {
    ReaderLog log(path);
    LgmConversion c = ConvertLgmFile(path, log);
    log_ = log.MessageText();
    return c;
  }
  int Open(const std::string& path) { return Dispatch({path}, openfilter::Lgm); }
  std::string log_;
};

TEST_F(LgmReaderTest, RealLayoutByElectrodeNumber) {
  const std::string path = Write("line.tx0", Electrodes() + kData + Reading("1", "55.7155") +
                                                 "* 188 : U out of range\n" + Reading("3.2", "-") +
                                                 Reading("3.2", "20", "-"));
  const LgmConversion c = Convert(path);
  ASSERT_TRUE(c.converted) << log_;
  // Equal y: no y columns; z varies.
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "c1z", "c2z", "p1z", "p2z",
                                              "res", "weight", "eta_a"}));
  // U in mV over I in mA; dU in percent of U; phi in mrad.
  ExpectNumbers(c.text, 1,
                {0, 3, 1, 2, 0, 1.5, 0.5, 1, 557.155, ErrorWeight(false, 0.5, 55.7155),
                 10 * 2.5 / 1000 * 180 / std::numbers::pi},
                1e-9);
  // Pins the formula used above to a fixed value: 0.025 rad is 1.4324 degrees.
  EXPECT_NEAR(10 * 2.5 / 1000 * 180 / std::numbers::pi, 1.4324, 5e-5);
  // "-" in U: the line is noted, the others keep their columns (phi not read from f);
  // 3.2 is electrode 3; a phase not measured is "*".
  ASSERT_EQ(SplitTextLines(c.text).size(), 3u);
  EXPECT_NE(log_.find("line 12: the voltage \"-\" is not a number; left out"), std::string::npos)
      << log_;
  EXPECT_EQ(TokensOfLine(c.text, 2).back(), "*");
  ExpectNumbers(c.text, 2, {2, 3, 1, 2, 1, 1.5, 0.5, 1, 200, ErrorWeight(false, 0.5, 20)}, 1e-9);

  ASSERT_EQ(Open(path), readresult::Data) << Shown();
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(host_.instrument, "LDM device");
  EXPECT_EQ(raw_.DataFileName, path);
}

TEST_F(LgmReaderTest, ColumnsAndElectrodesOptional) {
  // Without dU and phi: weight 1, no eta_a; y varies; electrode 9 is not listed.
  const std::string path =
      Write("a.tx0",
            "* Electrode [1] = 0 0 0\n* Electrode [2] = 1 2 0\n* Electrode [3] = 2 4 0\n"
            "* Data ***\n* A B M N U I\n* units\n1 9 2 3 10 2\n");
  const LgmConversion c = Convert(path);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "c1y", "c2y", "p1y", "p2y", "res", "weight"}));
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"0", "*", "1", "2", "0", "*", "2", "4", "5", "1"}));
}

TEST_F(LgmReaderTest, DamagedFiles) {
  const std::string good =
      Electrodes() + kData + Reading("1", "50") + Reading("1", "60") + Reading("1", "70");
  std::string current = good;
  current.replace(current.find("0.1  60"), 7, "0  60");
  // Result 0 goes with the rows that survive a bad one, -1 with a file that yields no rows.
  // Cutting 20 characters ends the last row after its tenth field, before phi.
  ExpectDamagedFiles(
      "case.tx0", openfilter::Lgm,
      {
          {"truncated", good.substr(0, good.size() - 20), 0, 2,
           "line 12: 10 fields, the columns read need 12"},
          {"word for a number", good + Reading("1", "7O"), 0, 3,
           "line 13: the voltage \"7O\" is not a number"},
          {"short row", good + "1 2 3 4 5\n", 0, 3, "line 13: 5 numbers, a reading has at least 6"},
          {"zero current", current, 0, 2, "line 11: the current is 0"},
          {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 3,
           ""},
          {"Latin-1", "* Op\xE9rateur Andr\xE9\n" + good, 0, 3, ""},
          {"no data section", Electrodes() + Reading("1", "50"), -1, 0, "no data section"},
          {"no voltage", Electrodes() + "* Data ***\n* num A B M N I\n*\n1 1 4 2 3 0.1\n", -1, 0,
           "the legend has no column U"},
          {"no electrodes", kData + Reading("1", "50"), -1, 0, "no electrode line"},
      },
      "LDM device");
}

// An electrode at y = 1e308 gave an apparent resistivity of 3e31 ohm m and a NaN
// pseudo-depth: the reading that uses it is left out.
TEST_F(LgmReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  // Both files list electrode 5, but only the second uses it, so a difference between them comes
  // from the use and not from the listing.
  const std::string electrodes =
      Electrodes() + "* Electrode [  5] x y z (m) =   4.000   1e308   2.000\n" + kData;
  ExpectImpossiblePositionLeftOut("far.tx0", openfilter::Lgm,
                                  electrodes + Reading("1", "55.7155") + Reading("1", "40"),
                                  electrodes + Reading("1", "55.7155") + Reading("5", "40"));
}

}  // namespace
}  // namespace qv
