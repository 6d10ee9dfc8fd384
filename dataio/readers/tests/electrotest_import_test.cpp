/*
 * Checks how a sheet of electrode numbers becomes own-format text: the header row is searched for,
 * the electrode spacing is asked through a callback, and each usable row is written with
 * positions, weight and IP windows. The other test covers the ways the conversion ends without
 * text, where the reason tells a bad header from a cancelled question.
 */
#include "dataio/readers/electrotest_import.h"

#include "dataio/readers/tests/reader_test_support.h"

namespace qv::testing {
namespace {

// Answers the spacing question with 5, so electrode n lies at (n - 1) * 5: numbers 1, 2, 3 become
// 0, 5, 10.
std::optional<double> Five() {
  return 5.0;
}

TEST(ElectrotestImport, ReadingsBecomePositionsWeightsAndWindows) {
  const ImportGrid sheet = {
      {"Survey 3"},
      {"C1", "C2", "P1", "U/I", "Err.U/I", "M1", "M2", "I", "SP"},
      {"1", "2", "3", "10", "10", "5", "7", "0.1", "-3"},
      {"2", "3", "4", "10", "1", "", "8", "0.2", "4"},
      {"3", "", "4", "-2", "0.2", "1", "2", "0.3", "5"},
      {"4", "5", "6", "0", "0.5", "1", "2", "0.3", "5"},
      {"0", "1", "2", "7", "1", "1", "1", "1", "1"},  // C1 not a positive number: skipped
      {"4", "5", "x", "7", "1", "1", "1", "1", "1"},  // nor P1
  };
  const ElectrotestConversion out = ConvertElectrotestSheet(sheet, Five);
  ASSERT_TRUE(out.converted) << out.reason;
  const std::vector<std::string> lines = SplitTextLines(out.text);
  // Times, column names and four readings; the title row and the last two rows add nothing.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "#chan_time 0 0 ");
  EXPECT_EQ(lines[1], "c1 c2 p1 res current selfp weight ipi1 ipi2 ");  // no P2 column
  // The windows 5 and 7 are divided by 10, while current and self-potential are copied and moved
  // ahead of the weight.
  ExpectNumbers(out.text, 2, {0, 5, 10, 10, 0.1, -3, 0, 0.5, 0.7});     // err = R: 0
  EXPECT_EQ(TokensOfLine(out.text, 3)[7], "*");                         // empty window cell
  ExpectNumbers(out.text, 3, {5, 10, 15, 10, 0.2, 4, 0.9, 0.8});        // err R/10: 0.9
  EXPECT_EQ(TokensOfLine(out.text, 4)[1], "*");
  ExpectNumbers(out.text, 4, {10, 15, -2, 0.3, 5, 0.9, 0.1, 0.2});   // R -2, err 0.2: 0.9
  ExpectNumbers(out.text, 5, {15, 20, 25, 0, 0.3, 5, 0, 0.1, 0.2});  // R 0: weight 0
}

TEST(ElectrotestImport, HeaderMustNameC1AndP1InOneRow) {
  // C1 and P1 stand in different rows, so neither row counts as the header even though U/I is
  // there.
  const ImportGrid split = {{"C1", "x"}, {"a", "P1", "U/I"}, {"1", "2", "3"}};
  ElectrotestConversion out = ConvertElectrotestSheet(split, Five);
  EXPECT_FALSE(out.converted);
  EXPECT_NE(out.reason.find("C1"), std::string::npos);
  out = ConvertElectrotestSheet({{"C1", "P1", "rho"}, {"1", "2", "3"}}, Five);
  EXPECT_FALSE(out.converted);
  EXPECT_NE(out.reason.find("U/I"), std::string::npos);
  // A cancelled spacing question converts nothing and has nothing to say.
  out =
      ConvertElectrotestSheet({{"C1", "P1", "U/I"}, {"1", "2", "3"}}, [] { return std::nullopt; });
  EXPECT_FALSE(out.converted);
  EXPECT_TRUE(out.reason.empty());
}

}  // namespace
}  // namespace qv::testing
