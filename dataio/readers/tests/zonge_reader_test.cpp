#include "dataio/readers/zonge_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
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
constexpr double kPi = std::numbers::pi;

// A line of `count` blank-separated fields: f0 the record type, f1 "1", the given
// fields set (those within the count), every other field "7".
std::string FldLine(const char* type, int count, const std::map<int, std::string>& set) {
  // The count must be at least 2, as the next lines write f0 and f1 without a check.
  Strings f(static_cast<std::size_t>(count), "7");
  f[0] = type;
  f[1] = "1";
  // Fields beyond the count are dropped, so a caller can shorten a line without changing its set:
  // CrReading with 20 fields loses its magnitudes and phases.
  for (const auto& [k, v] : set)
    if (k < count) f[static_cast<std::size_t>(k)] = v;
  std::string line;
  for (const std::string& s : f) line += (line.empty() ? "" : "  ") + s;
  return line + "\n";
}

// The spacing stands in the last field, f13, so a header of this kind needs all 14 fields. The
// time-domain header further down has its array in f9 and its spacing in f12 instead.
std::string CrHeader(const std::string& array, const std::string& spacing) {
  return FldLine("H", 14, {{5, "CR"}, {10, array}, {13, spacing}});
}

// A complex-resistivity reading: the fundamental (magnitude 24, phase 25 in mrad) and
// four harmonics with magnitudes 26, 28, ... and phases 27, 29, ...
std::string CrReading(const std::string& frequency, const std::string& current,
                      const std::string& tx, const std::string& rx, const std::string& magnitude,
                      const std::string& phase, int fields = 34) {
  std::map<int, std::string> set{{8, frequency}, {10, current},   {11, tx},   {12, rx},
                                 {15, "3"},      {24, magnitude}, {25, phase}};
  // Each harmonic field holds its own number, f26 the value 26, so a value read from the wrong
  // field shows in the result.
  for (int k = 26; k < 34; ++k) set[k] = std::to_string(k);
  return FldLine("D", fields, set);
}

// The sign is turned as well as the unit: 100 mrad become -5.73 degrees.
double Degrees(double milliradians) {
  return -milliradians / 1000.0 * 180.0 / kPi;
}

// 2 pi / (1/AM - 1/AN - 1/BM + 1/BN), the closed form of four electrodes on a line.
double DipoleFactor(double a, double b, double m, double n) {
  // The sign depends on the order of the electrodes. For 1, 2, 4, 5 the sum is 1/3 - 1/4 - 1/2 +
  // 1/3 = -1/12, so the factor is -24 pi, about -75.4, and a positive resistivity gives a negative
  // resistance.
  return 2 * kPi /
         (1 / std::fabs(a - m) - 1 / std::fabs(a - n) - 1 / std::fabs(b - m) +
          1 / std::fabs(b - n));
}

// Field and Averaged call the converters directly and keep the messages in log_, which each call
// overwrites, so a test must look at log_ before it converts the next file. Open takes the way of
// a user's file through the dispatcher and fills raw_ instead.
class ZongeReaderTest : public testing::ReaderTest {
 protected:
  ZongeConversion Field(const std::string& path) {
    ReaderLog log(path);
    ZongeConversion c = ConvertZongeFieldFile(host_, path, log);
    log_ = log.MessageText();
    return c;
  }
  ZongeConversion Averaged(const std::string& path) {
    ReaderLog log(path);
    ZongeConversion c = ConvertZongeAveragedFile(host_, path, log);
    log_ = log.MessageText();
    return c;
  }
  int Open(const std::string& path) { return Dispatch({path}, openfilter::Zonge); }
  std::string log_;
};

TEST_F(ZongeReaderTest, ComplexResistivityHarmonicsRepeatsAndFeet) {
  // Two readings of one configuration at 0.125 Hz are one row of their means; the
  // harmonics 3, 5, 7 and 9 times the frequency are channels of the same row.
  const std::string path = Write("line.fld", "Zonge field file\n" + CrHeader("DD", "100") +
                                                 CrReading("0.125", "2", "2", "5", "10", "100") +
                                                 CrReading("0.125", "2", "2", "5", "30", "300"));
  host_.zongeAnswer.scaleCoordinates = true;
  host_.zongeAnswer.coordinatesInFeet = true;
  const ZongeConversion c = Field(path);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_TRUE(log_.empty()) << log_;
  ASSERT_EQ(host_.zongeAsked.size(), 1u);
  EXPECT_EQ(host_.zongeAsked[0].surveyKind, 0);
  EXPECT_EQ(host_.zongeAsked[0].fieldArray, 0);

  const std::vector<double> channels{0.125, 0.375, 0.625, 0.875, 1.125};
  // The frequencies are listed twice, once for the mod columns and once for the pha columns.
  std::vector<double> twice = channels;
  twice.insert(twice.end(), channels.begin(), channels.end());
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "time_#chann");
  ExpectNumbers(c.text, 0, twice, 1e-15);
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "c2", "p1", "p2", "res", "current", "selfp", "mod1", "mod2", "mod3",
                     "mod4", "mod5", "pha1", "pha2", "pha3", "pha4", "pha5"}));
  // Three lines are the channels, the names and a single row, which shows that the two readings
  // were merged.
  ASSERT_EQ(SplitTextLines(c.text).size(), 3u);
  // Stations 2 and 5 times the spacing 100 ft; the dipoles are 100 ft long.
  const double a = 60.96, b = 91.44, m = 152.4, n = 182.88;
  // The mean magnitude 20 over the current 2 gives 10, which is expected both as res and as mod1.
  // The phases 100 and 300 are averaged before the conversion, hence Degrees(200) below.
  const double res = (10.0 + 30.0) / 2 / 2;
  ExpectNumbers(c.text, 2,
                {a, b, m, n, res, 2, 3, res, 26.0 / 2, 28.0 / 2, 30.0 / 2, 32.0 / 2, Degrees(200),
                 Degrees(27), Degrees(29), Degrees(31), Degrees(33)},
                1e-9);
  EXPECT_NEAR(Degrees(100), -5.7296, 5e-5);

  // Loaded through the dispatcher.
  ASSERT_EQ(Open(path), readresult::Data) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_NEAR(raw_.RawDataTable[0][rawcol::Resistance], res, 1e-12);
  EXPECT_EQ(raw_.DataFileName, path);
  EXPECT_TRUE(host_.instrument.empty());
}

TEST_F(ZongeReaderTest, FieldFileKindsArraysAndChannelsMissing) {
  // Time-domain IP: 13 windows, the IP value f(23 + n) / 100; one frequency-domain
  // header later with a pole-dipole Schlumberger reading... each header its own.
  std::map<int, std::string> td{{10, "4"}, {11, "0"}, {12, "3"}, {15, "1"}, {16, "55"}};
  // Window w stands in f(23 + w) in hundredths: f24 holds 10 and is expected as 0.1, f36 holds 130
  // and is expected as 1.3.
  for (int w = 1; w <= 13; ++w) td[23 + w] = std::to_string(w * 10);
  const std::string tdFile =
      FldLine("h", 13, {{5, "tdip"}, {9, "pd"}, {12, "10"}}) + FldLine("d", 37, td);
  const ZongeConversion t = Field(Write("td.fld", tdFile));
  ASSERT_TRUE(t.converted) << log_;
  EXPECT_EQ(host_.zongeAsked.back().surveyKind, 1);
  EXPECT_EQ(host_.zongeAsked.back().fieldArray, 1);
  EXPECT_EQ(TokensOfLine(t.text, 1).at(7), "ipi1");
  // Seven fixed columns (four positions, res, current, selfp) and 13 windows.
  EXPECT_EQ(TokensOfLine(t.text, 1).size(), 20u);
  // Pole-dipole: no C2.
  std::vector<double> expected{0, 3, 13, 55, 4, 1};
  for (int w = 1; w <= 13; ++w) expected.push_back(w / 10.0);
  EXPECT_EQ(TokensOfLine(t.text, 2).at(1), "*");
  ExpectNumbers(t.text, 2, expected, 1e-12);

  // Schlumberger rows have no positions; a row missing a channel keeps "*" there; the
  // frequency-domain phase is read from f17.
  const std::string mixed =
      CrHeader("sch", "5") + CrReading("1", "1", "0", "0", "8", "0") + CrHeader("dd", "5") +
      CrReading("1", "1", "0", "3", "8", "10") + CrReading("2", "1", "0", "4", "8", "10") +
      FldLine("h", 14, {{5, "rpip"}, {10, "pp"}, {13, "5"}}) +
      FldLine("d", 18, {{8, "4"}, {10, "2"}, {11, "1"}, {12, "2"}, {16, "9"}, {17, "50"}});
  const ZongeConversion x = Field(Write("mixed.fld", mixed));
  ASSERT_TRUE(x.converted) << log_;
  // The last header is frequency-domain: only IP values are written.
  EXPECT_EQ(TokensOfLine(x.text, 1).at(7), "ipi1");
  const Strings sch = TokensOfLine(x.text, 2);
  EXPECT_EQ(Strings(sch.begin(), sch.begin() + 4), (Strings{"*", "*", "*", "*"}));
  // Channels 1, 2, 3, 4, 5, 6, 7, 9, 10, 14, 18: the reading at 2 Hz has none at 1 Hz.
  const Strings dd2 = TokensOfLine(x.text, 4);
  EXPECT_EQ(dd2.at(4), "*");  // res: the first channel
  EXPECT_EQ(dd2.at(7), "*");  // ipi1
  EXPECT_NE(dd2.at(8), "*");  // ipi2: 2 Hz
  const Strings pp = TokensOfLine(x.text, 5);
  EXPECT_EQ(pp.at(1), "*");
  EXPECT_EQ(pp.at(3), "*");
  EXPECT_EQ(pp.at(0), "1");
  // Index 10 is ipi4: four positions, then res, current and selfp, then channel 3 counted from 0,
  // which is 4 Hz in the list 1, 2, 3, 4.
  EXPECT_NEAR(std::stod(pp.at(4 + 3 + 3)), Degrees(50), 1e-12);  // 4 Hz: the third channel
}

TEST_F(ZongeReaderTest, AveragedTimeDomainDividesByTheGeometricFactor) {
  // Dipole-dipole, tx 1, rx 4, a-spacing 1: C1 1, C2 2, P1 4, P2 5. A first field 0
  // is no reading.
  const std::string file =
      "\\ Zonge AVG\n\\ AMTAvg aspace 1.0 m\n"
      "Tx  Rx  Freq  Time  nsp  Amps  Resistivity  Phase\n"
      "1  4  0.125  100  1  2.5  107.71  12\n"
      "1  4  0.125  200  1  2.5  107.71  8\n"
      "0  0  0  0  0  0  0  0\n";
  const std::string path = Write("line.avg", file);
  host_.zongeAnswer.array = 0;
  const ZongeConversion c = Averaged(path);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_TRUE(log_.empty()) << log_;
  ASSERT_EQ(host_.zongeAsked.size(), 1u);
  EXPECT_EQ(host_.zongeAsked[0].surveyKind, 1);
  // An averaged file does not name its array, so the request carries none and the answer's array
  // is used: 0 dipole-dipole, 1 pole-dipole, 2 pole-pole.
  EXPECT_FALSE(host_.zongeAsked[0].fieldArray.has_value());
  // The times 100 and 200 of the file become 0.1 and 0.2. Both lines share their electrodes, so
  // they are two windows of one row, with the phases 12 and 8 kept unconverted.
  ExpectNumbers(c.text, 0, {0.1, 0.2, 0.1, 0.2}, 1e-15);
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"c1", "c2", "p1", "p2", "res", "ipi1", "ipi2"}));
  const double k = DipoleFactor(1, 2, 4, 5);
  ExpectNumbers(c.text, 2, {1, 2, 4, 5, 107.71 / k, 12, 8}, 1e-12);
  ASSERT_EQ(Open(path), readresult::Data) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  // Multiplying by the factor must give back the file's resistivity, so the loaded table holds the
  // resistance.
  EXPECT_NEAR(raw_.RawDataTable[0][rawcol::Resistance] * k, 107.71, 1e-9);

  // The window's array applies to every record: pole-pole, K = 2 pi |C1 - P1|.
  host_.zongeAnswer.array = 2;
  const ZongeConversion pp = Averaged(path);
  // C1 at 1 and P1 at 4 are 3 apart, so K = 6 pi, about 18.85, and the resistance about 5.71. The
  // unused C2 and P2 are left out of the list.
  ExpectNumbers(pp.text, 2, {1, 4, 107.71 / (2 * kPi * 3), 12, 8}, 1e-12);
  EXPECT_EQ(TokensOfLine(pp.text, 2).at(1), "*");

  // Coincident electrodes (tx = rx under pole-pole) give no factor: "*", noted.
  const ZongeConversion same = Averaged(Write("same.avg",
                                              "\\ AVG\n\\ aspace 1\n"
                                              "Tx Rx Freq Time nsp Amps Resistivity Phase\n"
                                              "2 2 1 100 1 2.5 50 0\n"));
  // The array is still 2 from the step above. With both stations at 2 the distance is 0, yet the
  // reading stays in the table and only its resistance is missing.
  ASSERT_TRUE(same.converted);
  EXPECT_EQ(TokensOfLine(same.text, 2).at(4), "*");
  EXPECT_NE(log_.find("line 4: the electrodes give no geometric factor"), std::string::npos)
      << log_;
}

TEST_F(ZongeReaderTest, AveragedFrequencyDomainPhasesAndSpacing) {
  const std::string file =
      "\\ AVG\n\\ aspace 25\n"
      "Tx  Rx  Freq  nsp  Amps  Resistivity  Phase  E\n"
      "1  4  0.5  1  2  80  100  0\n"
      "1  4  0.5  1  2  120  300  0\n"
      "1  4  1  1  2  90  50  0\n";
  host_.zongeAnswer.array = 1;  // pole-dipole
  host_.zongeAnswer.scaleCoordinates = true;
  const ZongeConversion c = Averaged(Write("fd.avg", file));
  ASSERT_TRUE(c.converted) << log_;
  // This table has no Time column and is asked about as survey kind 0, frequency domain.
  EXPECT_EQ(host_.zongeAsked.back().surveyKind, 0);
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "c2", "p1", "p2", "res", "mod1", "mod2", "pha1", "pha2"}));
  ASSERT_EQ(SplitTextLines(c.text).size(), 3u);
  EXPECT_EQ(TokensOfLine(c.text, 2).at(1), "*");
  // The spacing 25 scales stations 1 and 4 to 25 and 100 and puts P2 at 125. The two readings at
  // 0.5 Hz are averaged: 80 and 120 to 100, phases 100 and 300 to 200. Unlike in the time domain,
  // the values are not divided by a geometric factor.
  ExpectNumbers(c.text, 2, {25, 100, 125, 100, 100, 90, Degrees(200), Degrees(50)}, 1e-12);
}

TEST_F(ZongeReaderTest, ChannelsBeyondTheDataSetAreNoted) {
  // Six frequencies 1, 2, 4, ... 32 Hz with four harmonics each: 30 channels, 60
  // columns; 25 are held.
  std::string file = CrHeader("dd", "10");
  // The harmonics are odd multiples of powers of two, so no two of them coincide and all 6 x 5
  // channels count.
  for (int k = 0; k < 6; ++k) file += CrReading(std::to_string(1 << k), "2", "0", "3", "8", "10");
  const ZongeConversion c = Field(Write("many.fld", file));
  ASSERT_TRUE(c.converted);
  EXPECT_NE(log_.find("30 channels, of which the data set holds 25"), std::string::npos) << log_;
}

TEST_F(ZongeReaderTest, DamagedFiles) {
  const std::string fld = CrHeader("dd", "10") + CrReading("1", "2", "0", "3", "8", "10") +
                          CrReading("1", "2", "1", "4", "8", "10") +
                          CrReading("1", "2", "2", "5", "8", "10");
  std::string word = fld;
  word.replace(word.find("  1  4  "), 8, "  1  x4  ");
  const std::string avg =
      "\\ AVG\n\\ aspace 1\nTx Rx Freq Time nsp Amps Resistivity Phase\n"
      "1 4 1 100 1 2.5 50 5\n2 5 1 100 1 2.5 50 5\n3 6 1 100 1 2.5 50 5\n";
  std::string avgWord = avg;
  avgWord.replace(avgWord.find("2 5 1 100"), 9, "2 5 1 1oo");
  // After the name and the bytes, a case gives 0 for a file that loads or -1 for one that is
  // refused, the rows kept, and the text expected in the message. The truncated file loses 40
  // bytes, exactly the line end and the fields f24 to f33, which leaves the 24 fields of the
  // message.
  ExpectDamagedFiles(
      "a.fld", openfilter::Zonge,
      {
          {"truncated", fld.substr(0, fld.size() - 40), 0, 2,
           "line 4: 24 fields, a reading has at least 34; left out"},
          {"20-field reading", fld + CrReading("1", "2", "3", "6", "8", "10", 20), 0, 3,
           "line 5: 20 fields, a reading has at least 34; left out"},
          {"word for a station", word, 0, 2,
           "line 3: the receiver station \"x4\" is not a number; left out"},
          // Kept without a value (as a reading of a later time-lapse file would be).
          {"zero current", fld + CrReading("1", "0", "3", "6", "8", "10"), 0, 4,
           "line 5: the current is 0, so the reading has no resistivity"},
          {"short header", FldLine("h", 9, {{5, "cr"}}) + fld, 0, 3,
           "line 1: 9 fields, a header line has at least 14"},
          {"unknown array", CrHeader("xx", "10") + CrReading("1", "2", "0", "3", "8", "10"), -1, 0,
           "line 1: the array \"xx\" is none of dd, pd, pp and sch"},
          {"no header", "D 1 2 3\n", -1, 0, "no header (\"h\") line"},
          {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(fld, "\r\n"), 0, 3,
           ""},
          {"Latin-1", "Op\xE9rateur Andr\xE9\n" + fld, 0, 3, ""},
      });
  ExpectDamagedFiles(
      "a.avg", openfilter::Zonge,
      {
          {"avg word for a time", avgWord, 0, 2, "line 5: the time \"1oo\" is not a number"},
          {"avg short row", avg + "3 6 100\n", 0, 3, "line 7: 3 fields"},
          {"avg truncated", avg.substr(0, avg.size() - 12), 0, 2, "line 6: "},
          {"avg no header", "\\ AVG\n\\ aspace 1\n0 3 100 1 2.5 50 0 0\n", -1, 0,
           "no header line (a line naming \"tx\", \"rx\" and \"freq\")"},
          {"avg aspace without number",
           "\\ AVG\n\\ aspace\nTx Rx Freq nsp Amps Resistivity Phase x\n1 4 1 1 2 90 50 0\n", 0, 1,
           "line 2: the a-spacing line gives no number"},
          {"avg Latin-1", "\\ Op\xE9rateur Andr\xE9" + avg.substr(avg.find('\n')), 0, 3, ""},
          {"avg CR LF", "\xEF\xBB\xBF" + testing::WithLineEnds(avg, "\r\n"), 0, 3, ""},
      });
}

// Stations far beyond any line, in the averaged and in the field file: the reading is
// left out and counted.
TEST_F(ZongeReaderTest, AnImpossibleCoordinateLeavesItsReadingOut) {
  const std::string head =
      "\\ Zonge AVG\n\\ AMTAvg aspace 1.0 m\n"
      "Tx  Rx  Freq  Time  nsp  Amps  Resistivity  Phase\n"
      "1  4  0.125  100  1  2.5  107.71  12\n";
  host_.zongeAnswer.array = 0;
  // 1e308 is still a finite double, so a test for infinity on the field alone would let it pass;
  // 2e8 is an ordinary number that only a limit on positions can stop.
  for (const char* far : {"2e8", "1e308"}) {
    SCOPED_TRACE(far);
    // The two files differ only in the transmitter station of the second reading, so a difference
    // in the result comes from that position.
    ExpectImpossiblePositionLeftOut("far.avg", openfilter::Zonge,
                                    head + "2  5  0.125  100  1  2.5  107.71  12\n",
                                    head + far + "  5  0.125  100  1  2.5  107.71  12\n");
  }
  const std::string fld = CrHeader("dd", "10") + CrReading("1", "2", "0", "3", "8", "10");
  ExpectImpossiblePositionLeftOut("far.fld", openfilter::Zonge,
                                  fld + CrReading("1", "2", "1", "4", "8", "10"),
                                  fld + CrReading("1", "2", "1e308", "4", "8", "10"));
}

}  // namespace
}  // namespace qv
