/*
 * Checks how Scintrex receiver dumps and PASI project files become a text table of electrode
 * positions and readings, and how the same files load through Dispatch. The input is built as
 * strings by ScintrexBlock, PasiFile and Measure, often with one spot edited, and then written to
 * disk. Convert gives the table text and the log of a conversion alone, while Open takes the whole
 * route, whose outcome shows in raw_ and host_. Expected messages carry line numbers counted in
 * the generated text, so a line added to a builder shifts them.
 */
#include "dataio/readers/scintrex_pasi_reader.h"

#include <gtest/gtest.h>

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

class ReceiverFileTest : public testing::ReaderTest {
 protected:
  // Each call starts a new ReaderLog and overwrites log_, so a test must check the messages of one
  // conversion before it calls Convert again.
  ReceiverConversion Convert(const std::string& path, bool pasi) {
    ReaderLog log(path);
    ReceiverConversion c = pasi ? ConvertPasiFile(path, log) : ConvertScintrexFile(path, log);
    log_ = log.MessageText();
    return c;
  }
  int Open(const std::string& path, int filter) { return Dispatch({path}, filter); }
  std::string log_;
};

// ---- Scintrex

const std::string kScintrexHeader =
    "Scintrex receiver dump\n"
    "Station | C1 C2 | Curr. | P1 P2 P3 P4\n"
    "        | d: Vp Sp Mx x1 x2 x3 x4 x5 x6 x7 x8\n";

// The transmitter at stations 50e (C1) and 0e (C2) with 2 A; receiver dipoles 1 and 2
// (the second over two lines).
std::string ScintrexBlock(const std::string& vp2 = "8") {
  return "*****\n"
         "100E | 50E 0E | 2 | 100E 150E 200E 250E\n"
         "1: | 10 5 20 1 2 3 4 5 6 7 8\n"
         "2: | " +
         vp2 +
         " 4 15 1 2 3 4\n"
         "   5 6 7 8\n";
}

TEST_F(ReceiverFileTest, ScintrexBlocksAndRecords) {
  const std::string path =
      Write("ipr.dat", kScintrexHeader + ScintrexBlock() + ScintrexBlock() + "*****\n");
  const ReceiverConversion c = Convert(path, false);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_TRUE(log_.empty()) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1x", "c1y", "c2x", "c2y", "p1x", "p1y", "p2x",
                                              "p2y", "res", "current", "selfp", "eta_a"}));
  // The column line plus two blocks of two dipoles each; the closing row of stars adds no reading.
  ASSERT_EQ(SplitTextLines(c.text).size(), 5u);
  // "100E" is x 100, y 0; Vp / current; Mx / 10.
  ExpectNumbers(c.text, 1, {50, 0, 0, 0, 100, 0, 150, 0, 5, 2, 5, 2});
  // Dipole n lies between Pn and Pn+1, so dipole 2 spans 150 to 200. Its Vp of 8 over 2 A gives 4,
  // and its Mx of 15 becomes 1.5.
  ExpectNumbers(c.text, 2, {50, 0, 0, 0, 150, 0, 200, 0, 4, 2, 4, 1.5});
  // The letter after the number does not change the sign: a west station stays positive.
  EXPECT_EQ(ScintrexStationPosition("12.5w"), 12.5);
  EXPECT_EQ(ScintrexStationPosition("line"), NoValue);

  ASSERT_EQ(Open(path, openfilter::Scintrex), readresult::Data) << Shown();
  EXPECT_EQ(raw_.RawDataTable.Length(), 4);
  EXPECT_EQ(host_.instrument, "Scintrex");
  EXPECT_EQ(raw_.DataFileName, path);
}

// The header names neither Curr. nor Mx, so the table has no current and no eta_a column, and res
// is Vp undivided, here 6.
TEST_F(ReceiverFileTest, ScintrexWithoutCurrentAndShortRecords) {
  const std::string file =
      "Station | C1 C2 | P1 P2 P3\n | d: Vp Sp x1 x2 x3 x4 x5 x6 x7 x8 x9\n*\n"
      "0e | 10e 20e | 30e 40e 50e\n"
      "1: 6 1 1 2 3 4 5 6 7 8\n"        // 11 fields: not written
      "2: 6 1 1 2 3 4 5 6 7 8 9 10\n";  // P2 is "p3"
  const ReceiverConversion c = Convert(Write("a.dat", file), false);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1x", "c1y", "c2x", "c2y", "p1x", "p1y", "p2x", "p2y", "res", "selfp"}));
  ASSERT_EQ(SplitTextLines(c.text).size(), 2u);
  // Only dipole 2 is left, between P2 at 40 and P3 at 50. Its 13 fields are more than the 12
  // required, which does no harm.
  ExpectNumbers(c.text, 1, {10, 0, 20, 0, 40, 0, 50, 0, 6, 1});
  EXPECT_NE(log_.find("line 5: 11 fields, a receiver record has at least 12; not written"),
            std::string::npos)
      << log_;
}

TEST_F(ReceiverFileTest, ScintrexDamagedFiles) {
  const std::string good = kScintrexHeader + ScintrexBlock() + ScintrexBlock();
  ExpectDamagedFiles(
      "case.dat", openfilter::Scintrex,
      {
          {"truncated", good.substr(0, good.size() - 12), 0, 3, "line 12: 8 fields, a receiver"},
          {"word for Vp", kScintrexHeader + ScintrexBlock("eight"), 0, 1,
           "line 7: the Vp \"eight\" is not a number"},
          {"receiver line without a number", good + "x: 1 2 3\n", 0, 4,
           "line 14: the receiver line gives no dipole number"},
          {"station beyond the record",
           "Station | C1 C2 | P1 P2\n | d: Vp x1 x2 x3 x4 x5 x6 x7 x8 x9 x10 x11\n*\n0e | 10e\n"
           "1: 6 1 2 3 4 5 6 7 8 9 10 11\n",
           -1, 0, "line 4: the transmitter record gives no station of C2"},
          {"vp before d:", "Station Vp C1 C2 P1 P2 d: x\n*\n", -1, 0,
           "the column vp stands before the dipole column d:"},
          {"no vp", "Station C1 C2 P1 P2 d:\n*\n", -1, 0, "the header has no column vp"},
          {"no station", "C1 C2 P1\n", -1, 0, "no header line"},
          {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 4,
           ""},
          {"Latin-1", "Op\xE9rateur Andr\xE9\n" + good, 0, 4, ""},
      },
      "Scintrex");
}

// ---- PASI

// A pole-dipole project as the survey designer writes it: 48 electrodes 5 m apart and
// the remote current electrode 49 ("NA"), then the measures given.
std::string PasiFile(const std::vector<std::string>& measures, bool northSouth = false) {
  std::string text =
      "*** Do not manually edit the GPD file ***\n"
      "Format\tGeophysics_PASI_Data_Format_GPD\nGPD_version\t2\nCreation_date\tTBD\n"
      "Last_modification_date\tTBD\nType\tAutomatic\nMethod\tTOM - Pole-Dipole\n"
      "Electrodes_sequence\tAMN\nStandard_electrodes_position\tStandard\n"
      "Measures_number\t" +
      std::to_string(measures.size()) +
      "\nMeasures_done\t0\n"
      "Measurements_unit\t[m]\nLongitude_O\tTBD\nLatitude_O\tTBD\nAltitude_O\tTBD\n"
      "Azimut_X\tTBD\nElectrodes_distance [m]\t5\nLevels_number\tTBD\nn\tTBD\n"
      "Electrodes_number\t49\nTopological_Information\tLinear X\nNote\tTBD\nSpare_1\tNA\n"
      "Spare_2\tNA\nSpare_3\tNA\nInfinite_electrode\tLast electrode/s\nSigma_max\t5.00\n"
      "Frequency\t62.5\nMax_retry\t3\nMax_phase\t45\nMultiple_acquisition\tfalse\n"
      "Multiple_interval\t120\nMultiple_number\t10\nLogical - Physical electrodes mapping\n"
      "Logical_id\tMpx_id\tElectrodes_id\tX_position\tY_position\tZ_position\n";
  for (int n = 1; n <= 48; ++n) {
    // Electrode n stands at 5n, so electrode 1 is at 5, not 0, and electrode 48 at 240.
    const std::string x = std::to_string(n * 5);
    text += std::to_string(n) + "\t1\t" + std::to_string(n) + "\t" +
            (northSouth ? "0\t" + x : x + "\t0.00") + "\t0.00\n";
  }
  text += "49\t1\t49\tNA\tNA\tNA\nMeasures_list\t" + std::to_string(measures.size()) + "\n";
  text +=
      "#\tA\tB\tM\tN\tR[Ohm]\tRho[Ohm/m]\tSigma[%]\tdVmn[V]\tIab[A]\tSP[V]\tIP[ms]\tK\tTime"
      "\tLongitude\tLatitude\n";
  for (const std::string& m : measures) text += m + "\n";
  return text;
}

// Measure k with A, B, M, N and R, Sigma, dVmn, Iab, SP, IP.
std::string Measure(int k, const std::string& electrodes, const std::string& values) {
  // The values must be seven fields, with Rho between R and Sigma. With the number, four
  // electrodes and four closing dashes they make the 16 fields that the column line names.
  return std::to_string(k) + "\t" + electrodes + "\t" + values + "\t-\t-\t-\t-";
}

TEST_F(ReceiverFileTest, PasiProjectWithMeasures) {
  const std::string path =
      Write("line.gpd", PasiFile({Measure(1, "1\t49\t2\t3", "4000\t-\t1.5\t0.5\t0.1\t0.02\t12"),
                                  Measure(2, "1\t49\t60\t3", "4000\t-\t1.5\t0.5\t0.1\t0.02\t12"),
                                  Measure(3, "2\t49\t3\t4", "250\t-\t-\t-\t-\t-\t-"),
                                  Measure(4, "1\t49\t2\t3", "-\t-\t-\t-\t-\t-\t-")}));
  const ReceiverConversion c = Convert(path, true);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1x", "c1y", "c2x", "c2y", "p1x", "p1y", "p2x", "p2y", "res", "current",
                     "selfp", "eta_a", "weight"}));
  // |dVmn / Iab| * 1000; the remote electrode 49 is "*".
  const Strings first = TokensOfLine(c.text, 1);
  EXPECT_EQ(first.at(2), "*");
  EXPECT_EQ(first.at(3), "*");
  // The 4000 given as R is not used when voltage and current are both there: 0.5 / 0.1 * 1000 is
  // 5000. The list holds 11 numbers for 13 columns because the two "*" of the remote electrode are
  // passed over.
  ExpectNumbers(
      c.text, 1,
      {5, 0, 10, 0, 15, 0, 5000, 0.1 / 1000, 0.02 / 1000, 1.2, ErrorWeight(false, 1.5, 5000)});
  // Electrode 60 is not in the table: that measure is not written, the next one is a
  // line of its own with R as given and the defaults.
  ASSERT_EQ(SplitTextLines(c.text).size(), 3u);
  // Without voltage and current the row takes R, 250, with current 1 and weight 1, while the self
  // potential and chargeability stay "*".
  EXPECT_EQ(TokensOfLine(c.text, 2),
            (Strings{"10", "0", "*", "*", "15", "0", "20", "0", "250", "1", "*", "*", "1"}));
  EXPECT_NE(log_.find("line 88: electrode P1 \"60\" is not in the electrode table"),
            std::string::npos)
      << log_;
  EXPECT_NE(log_.find("line 90: the measure gives no resistance"), std::string::npos) << log_;

  ASSERT_EQ(Open(path, openfilter::Pasi), readresult::Data) << Shown();
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(host_.instrument, "PASI");

  // A line whose electrodes share one x runs north-south: y is the position.
  const ReceiverConversion ns = Convert(
      Write("ns.gpd", PasiFile({Measure(1, "1\t49\t2\t3", "4000\t-\t-\t-\t-\t-\t-")}, true)), true);
  ASSERT_TRUE(ns.converted) << log_;
  // The position still goes to the x columns: electrode 1, at x 0 and y 5, is written as 5, 0.
  // Four "*" columns are passed over here.
  ExpectNumbers(ns.text, 1, {5, 0, 10, 0, 15, 0, 4000, 1, 1});
}

TEST_F(ReceiverFileTest, PasiPoleArrayWithoutBColumn) {
  std::string file = PasiFile({});
  file.replace(file.find("#\tA\tB\tM"), 7, "#\tA\tM");
  // The file still announces 0 measures, yet this appended one is read, so the announced count
  // does not limit the reading.
  file += "1\t1\t2\t3\t100\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n";
  const ReceiverConversion c = Convert(Write("pp.gpd", file), true);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"5", "0", "*", "*", "10", "0", "15", "0", "100", "1", "*", "*", "1"}));

  // A header whose electrode columns lie beyond a measure's fields.
  std::string wide = PasiFile({});
  // Twelve extra columns after "#" move A to field 14 and R to field 18, while the measure below
  // has 13 fields.
  wide.replace(wide.find("#\tA\tB\tM\tN"), 9,
               "#\tx1\tx2\tx3\tx4\tx5\tx6\tx7\tx8\tx9\tx10\tx11\tx12\tA\tB\tM\tN");
  wide += "1\t1\t49\t2\t3\t100\t-\t-\t-\t-\t-\t-\t-\n";
  // The conversion succeeds even though its only measure is left out; the loss shows only in the
  // log.
  EXPECT_TRUE(Convert(Write("wide.gpd", wide), true).converted);
  EXPECT_NE(log_.find("13 fields, the electrodes and R need 18; left out"), std::string::npos)
      << log_;
}

TEST_F(ReceiverFileTest, PasiDamagedFiles) {
  const std::string good = PasiFile({Measure(1, "1\t49\t2\t3", "400\t-\t-\t-\t-\t-\t-"),
                                     Measure(2, "2\t49\t3\t4", "400\t-\t-\t-\t-\t-\t-"),
                                     Measure(3, "3\t49\t4\t5", "400\t-\t-\t-\t-\t-\t-")});
  std::string word = good;
  // The length passed to each replace must equal that of the text searched for, or the edit would
  // also damage the neighbouring fields.
  word.replace(word.find("2\t49\t3\t4\t400"), 12, "2\t49\t3\t4\tfour");
  std::string version = good;
  version.replace(version.find("GPD_version\t2"), 13, "GPD_version\t0");
  std::string few = good;
  // Removes the rows of electrodes 5 to 48, leaving 1 to 4 and the remote 49: five, one below the
  // minimum.
  few.erase(few.find("5\t1\t5\t"), few.find("49\t1\t49") - few.find("5\t1\t5\t"));
  std::string zero = good;
  // Sets dVmn to 1 and Iab to 0. The measure is then dropped although it still gives R as 400.
  zero.replace(zero.find("3\t49\t4\t5\t400\t-\t-\t-\t-"), 20, "3\t49\t4\t5\t400\t-\t-\t1\t0");
  ExpectDamagedFiles(
      "case.gpd", openfilter::Pasi,
      {
          {"truncated", good.substr(0, good.size() - 14), 0, 2, "line 89: 9 fields, a measure has"},
          {"word for R", word, 0, 2, "line 88: the resistance \"four\" is not a number"},
          {"zero current", zero, 0, 2, "line 89: the current is 0"},
          {"version 0", version, -1, 0, "no GPD version line"},
          {"six electrodes needed", few, -1, 0, "the electrode table lists 5 electrodes"},
          {"ends in the table", good.substr(0, good.find("Measures_list")), -1, 0,
           "the file ends before its list of measures"},
          {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(good, "\r\n"), 0, 3,
           ""},
          {"every line led by a tab", testing::WithEveryLine(good, "\t", ""), 0, 3, ""},
          {"every line ending in a tab", testing::WithEveryLine(good, "", "\t"), 0, 3, ""},
          {"a line of tabs", good + "\t\t\t\t\n", 0, 3, ""},
          {"Latin-1",
           good.substr(0, good.find("Note\tTBD")) + "Note\tAndr\xE9\n" +
               good.substr(good.find("Spare_1")),
           0, 3, ""},
      },
      "PASI");
}

TEST_F(ReceiverFileTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  // The second receiver dipole (P2 to P3) with P3 at station 3e8.
  std::string far = ScintrexBlock();
  // P3 ends the second dipole only, so the reading between P1 and P2 in the same block is not
  // touched by the change.
  far.replace(far.find("200E"), 4, "300000000E");
  ExpectImpossiblePositionLeftOut("far.dat", openfilter::Scintrex,
                                  kScintrexHeader + ScintrexBlock() + "*****\n",
                                  kScintrexHeader + far + "*****\n");

  const std::vector<std::string> measures = {
      Measure(1, "1\t49\t2\t3", "4000\t-\t1.5\t0.5\t0.1\t0.02\t12"),
      Measure(2, "1\t49\t47\t48", "4000\t-\t1.5\t0.5\t0.1\t0.02\t12")};
  std::string farPasi = PasiFile(measures);
  const std::string electrode48 = "48\t1\t48\t240\t";
  // 1e308 still fits in a double, so it parses as a number and has to be refused for its size.
  // Only the second measure uses electrode 48; the first must survive.
  farPasi.replace(farPasi.find(electrode48), electrode48.size(), "48\t1\t48\t1e308\t");
  ExpectImpossiblePositionLeftOut("far.gpd", openfilter::Pasi, PasiFile(measures), farPasi);
}

}  // namespace
}  // namespace qv
