/*
 * Checks how the tables of two meters become one common form of reading, at two depths. Omega()
 * and Skala() run the conversion alone and return its text table, with the notes kept in log_;
 * ReadOmegaFile, ReadSkalaCsv and Dispatch run the whole import, whose rows land in raw_. Answers
 * to the questions on time lapse and electrode shift are queued in messages_ before the call that
 * asks them. The cases go from sound readings over joined files to damaged ones.
 */
#include "dataio/readers/omega_skala_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/tests/reader_test_support.h"
#include "dataio/reading_acceptance.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class MeterReaderTest : public testing::ReaderTest {
 protected:
  // The log is named for the first path even when several are converted. Its text is copied to
  // log_ before the log goes out of scope, so log_ tells of the latest conversion alone.
  MeterConversion Omega(const Strings& paths) {
    ReaderLog log(paths.front());
    MeterConversion c = ConvertOmegaFiles(host_, paths, log);
    log_ = log.MessageText();
    return c;
  }
  MeterConversion Skala(const Strings& paths) {
    ReaderLog log(paths.front());
    MeterConversion c = ConvertSkalaFiles(host_, paths, log);
    log_ = log.MessageText();
    return c;
  }
  std::string log_;
};

// spa.1 to spa.4 hold A, B, M and N in this order; rows put under this header need nine fields.
const std::string kOmegaHeader = "spa.1 spa.2 spa.3 spa.4 vp in m dev. m3\n";

TEST_F(MeterReaderTest, OmegaRowsBecomeResistanceChargeabilityWeightAndWindows) {
  // A Wenner reading of a = 10: V 50 over I 100 is 0.5 ohm, a deviation of 5 % weighs
  // 0.95, window m3 (4) is written in tenths; no self-potential column gives 0.
  const std::string blanks = Write("w.txt", kOmegaHeader + "0 30 10 20 50 100 12 5 4\n");
  const std::string commas =
      Write("c.txt", "spa.1,spa.2,spa.3,spa.4,vp,in,m,dev.,m3\n0,30,10,20,50,100,12,5,4\n");
  for (const std::string& path : {blanks, commas}) {
    SCOPED_TRACE(path);
    messages_.Reset();
    const MeterConversion c = Omega({path});
    ASSERT_TRUE(c.converted) << log_;
    EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "res", "eta_a", "current",
                                                "weight", "selfp", "ipi3"}));
    ExpectNumbers(c.text, 1, {0, 30, 10, 20, 0.5, 12, 100, 0.95, 0, 0.4});
    // With one file there is nothing to line up, so no shift may be asked for.
    EXPECT_EQ(messages_.Count("First electrode position shift"), 0);
    EXPECT_TRUE(log_.empty()) << log_;
  }

  Select({blanks}, openfilter::Omega);
  ASSERT_EQ(ReadOmegaFile(session_, blanks), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  const arofdoubleM& row = raw_.RawDataTable[0];
  EXPECT_EQ(row[rawcol::Resistance], 0.5);
  EXPECT_EQ(row[rawcol::Weight], 0.95);
  EXPECT_EQ(row[rawcol::Current], 100);
  EXPECT_EQ(row[rawcol::SelfPotential], 0);
  // The integral chargeability first, then window 3.
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  EXPECT_EQ(row[rawcol::FirstChannel], 12);
  EXPECT_NEAR(row[rawcol::FirstChannel + 1], 0.4, 1e-15);
  // Wenner, a = 10: K = 2 pi a, so the apparent resistivity is 31.42 ohm m.
  EXPECT_NEAR(RowGeometricFactor(row), 2 * std::numbers::pi * 10, 1e-9);
  // 2 pi 10 = 62.83, times 0.5 gives 31.416; the margin covers the rounding to two decimals.
  EXPECT_NEAR(RowGeometricFactor(row) * row[rawcol::Resistance], 31.42, 0.005);
  EXPECT_EQ(raw_.DataFileName, blanks);
}

TEST_F(MeterReaderTest, OmegaFieldsOfWordsInfinityAndSelfPotential) {
  // A remark of two words is one field; 9999 is an electrode at infinity; the
  // self-potential is taken from M to N (M right of N turns its sign); window m25 is
  // no window of the meter.
  const std::string path = Write("o.txt",
                                 "spa.1 spa.2 spa.3 spa.4 note vp in sp m25\n"
                                 "0 9999 10 20 high gain 50 100 3 7\n"
                                 "0 -10000 20 10 ok 50 100 3 7\n");
  const MeterConversion c = Omega({path});
  ASSERT_TRUE(c.converted) << log_;
  // "*" stands for the electrode at infinity. ExpectNumbers is given seven values for a row of
  // eight columns, so C2 is checked here apart.
  EXPECT_EQ(TokensOfLine(c.text, 1).at(1), "*");
  // sp 3 comes out as -3 with M at 10 and N at 20, and as 3 with the two swapped in the next row;
  // there -10000 is far by its size, whatever its sign. Without a dev. column the weight is 1.
  ExpectNumbers(c.text, 1, {0, 10, 20, 0.5, 100, 1, -3});
  ExpectNumbers(c.text, 2, {0, 20, 10, 0.5, 100, 1, 3});
  EXPECT_NE(log_.find("line 1: the window column \"m25\" has no window number from 1 to 20"),
            std::string::npos)
      << log_;
}

TEST_F(MeterReaderTest, SeveralOmegaFilesAreJoinedEachWithItsShift) {
  const std::string a = Write("a.txt", kOmegaHeader + "0 30 10 20 50 100 12 5 4\n");
  // The second file has another window: both columns, "*" where a file has none.
  const std::string b =
      Write("b.txt", "spa.1 spa.2 spa.3 spa.4 vp in m1 x\n0 30 10 20 20 100 6 0\n");
  // Answers are used in the order queued: 0 for the first file, which is asked about too, and 48
  // for the second.
  messages_.InputNext("0");
  messages_.InputNext("48");
  const MeterConversion c = Omega({a, b});
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "res", "eta_a", "current",
                                              "weight", "selfp", "ipi1", "ipi3"}));
  EXPECT_EQ(TokensOfLine(c.text, 1).at(9), "*");
  // 0 30 10 20 moved by 48; 20 / 100 = 0.2; m1 6 in tenths is 0.6. This file has no m and no dev.,
  // hence "*" for eta_a but a weight of 1.
  EXPECT_EQ(TokensOfLine(c.text, 2),
            (Strings{"48", "78", "58", "68", "0.2", "*", "100", "1", "0", "0.6", "*"}));
}

// M occurs twice: bare it is a position, with its unit the chargeability. The current comes before
// the voltage, the other way round than in kOmegaHeader.
const std::string kSkalaHeader = "A,B,M,N,I,U,Q,M[mV/V]\n";

TEST_F(MeterReaderTest, SkalaTimeLapseSeriesAndJoinedFiles) {
  const std::string a = Write("a.csv", kSkalaHeader + "0,30,10,20,100,50,0.01,12\n");
  // Semicolons under a header with commas must be read as well.
  const std::string b = Write("b.csv", kSkalaHeader + "0;30;10;20;100;40;0.04;10\n");

  // The answer must be queued before the conversion asks. Yes gives both files a resistance column
  // of their own and leaves the positions alone; No, further down, joins them in one column and
  // asks for the shifts.
  messages_.AnswerNext(platform::Answer::Yes);
  const MeterConversion lapse = Skala({a, b});
  ASSERT_TRUE(lapse.converted) << log_;
  EXPECT_EQ(messages_.Count("Is it time lapse data"), 1);
  EXPECT_EQ(messages_.Count("First electrode position shift"), 0);
  EXPECT_EQ(TokensOfLine(lapse.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "current", "weight", "res1", "res2"}));
  // q 0.01 weighs 1 - sqrt(0.01) = 0.9.
  EXPECT_EQ(TokensOfLine(lapse.text, 1),
            (Strings{"0", "30", "10", "20", "100", "0.9", "0.5", "*"}));
  // The same electrodes, yet a row of its own with "*" under the other file's column: 1 -
  // sqrt(0.04) = 0.8 and 40 / 100 = 0.4.
  EXPECT_EQ(TokensOfLine(lapse.text, 2),
            (Strings{"0", "30", "10", "20", "100", "0.8", "*", "0.4"}));

  messages_.Reset();
  messages_.AnswerNext(platform::Answer::No);
  messages_.InputNext("0");
  messages_.InputNext("60");
  const MeterConversion joined = Skala({a, b});
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  EXPECT_EQ(TokensOfLine(joined.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "current", "weight", "res"}));
  ExpectNumbers(joined.text, 2, {60, 90, 70, 80, 100, 0.8, 0.4});

  // One file: its chargeability in tenths.
  const MeterConversion single = Skala({a});
  EXPECT_EQ(TokensOfLine(single.text, 0).back(), "eta_a");
  // 12 mV/V become 1.2, while the m of the Omega files stays as it is.
  ExpectNumbers(single.text, 1, {0, 30, 10, 20, 100, 0.9, 0.5, 1.2});

  // Read as a time-lapse set: two resistance channels.
  messages_.AnswerNext(platform::Answer::Yes);
  // The set comes from this selection: the reader is handed a alone and still loads the rows of
  // both files.
  Select({a, b}, openfilter::Skala);
  ASSERT_EQ(ReadSkalaCsv(session_, a), readresult::Data);
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  EXPECT_EQ(raw_.ChannelList[1].Kind, channelkind::ResistanceSet);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::FirstChannel], 0.5);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::FirstChannel + 1], 0.4);
}

// Resistances keep their sign, so that the acceptance rule of every reader judges them:
// negative where the electrodes' factor is positive is left out and counted, negative
// with M and N given the other way round is a reading.
TEST_F(MeterReaderTest, NegativeReadingsAreJudgedByTheirGeometry) {
  const std::string path =
      Write("n.txt", kOmegaHeader + "0 30 10 20 50 100 12 5 4\n" + "0 30 10 20 -50 100 12 5 4\n" +
                         "0 30 20 10 -50 100 12 5 4\n");
  Select({path}, openfilter::Omega);
  ASSERT_EQ(ReadOmegaFile(session_, path), readresult::Data);
  // The first and third readings remain. K is about 62.8 for M 10 and N 20, so -0.5 gives a
  // negative apparent resistivity; with M 20 and N 10 both K and the resistance are negative and
  // their product is positive again.
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::Resistance], -0.5);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
}

// In both meters' files a position of 9999 or more stands for an electrode at
// infinity, so a far x is a remote electrode, not a damaged field; a position that is
// no number leaves its reading out with the line named.
TEST_F(MeterReaderTest, FarPositionsAreElectrodesAtInfinityAndNanIsLeftOut) {
  const std::string omega = kOmegaHeader + "0 30 10 20 50 100 12 5 4\n";
  const std::string skala = kSkalaHeader + "0,30,10,20,100,50,0.01,12\n";
  const struct {
    const char* file;
    int filter;
    std::string bytes;
    const char* says;
  } nans[] = {
      {"nan.txt", openfilter::Omega, omega + "1 31 nan 21 50 100 12 5 4\n",
       "nan.txt: not everything in the file could be read:\nline 3: the position of M \"nan\" "
       "is not a number; left out"},
      {"nan.csv", openfilter::Skala, skala + "1,nan,11,21,100,50,0.01,12\n",
       "line 3: the position of B \"nan\" is not a number; left out"},
  };
  for (const auto& c : nans) {
    SCOPED_TRACE(c.file);
    messages_.Reset();
    raw_ = RawImport();
    ASSERT_EQ(Dispatch({Write(c.file, c.bytes)}, c.filter), readresult::Data) << Shown();
    EXPECT_EQ(raw_.RawDataTable.Length(), 1);
    EXPECT_NE(Shown().find(c.says), std::string::npos) << Shown();
  }

  messages_.Reset();
  raw_ = RawImport();
  const std::string far = Write("far.txt", omega + "1 1e308 11 21 50 100 12 5 4\n");
  ASSERT_EQ(Dispatch({far}, openfilter::Omega), readresult::Data) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.LeftOut.Total(), 0);
  // 1e308 is finite as a double, so a check for infinity would not catch it; it has to become
  // NoValue, which leaves a finite factor from the other three electrodes.
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::C2], NoValue);
  EXPECT_TRUE(std::isfinite(RowGeometricFactor(raw_.RawDataTable[1])));
}

// A result of 0 is a read with data, perhaps with readings left out; -1 is a refused file, with no
// rows.
struct DamageCase {
  const char* name;
  std::string bytes;
  int result;
  int rows;
  const char* message;  // "" for none
};

TEST_F(MeterReaderTest, DamagedOmegaAndSkalaFiles) {
  const std::string omega = kOmegaHeader + "0 30 10 20 50 100 12 5 4\n1 31 11 21 50 100 12 5 4\n" +
                            "2 32 12 22 50 100 12 5 4\n";
  std::string word = omega;
  word.replace(word.find("1 31"), 1, "x");
  std::string valueWord = omega;
  valueWord.replace(valueWord.find("50 100 12 5 4\n2"), 3, "5O ");
  // A damaged position, voltage or current costs that reading; a damaged chargeability costs its
  // value alone, so 4 rows remain. A header without a needed column fails the file. Cutting 12 of
  // the last row's 25 bytes leaves 2 32 12 22 50, five fields.
  const DamageCase omegaCases[] = {
      {"truncated", omega.substr(0, omega.size() - 12), 0, 2, "line 4: 5 fields"},
      {"word in a position", word, 0, 2,
       "line 3: the position of A \"x\" is not a number; left out"},
      {"word in a value", valueWord, 0, 2, "line 3: the voltage \"5o\" is not a number; left out"},
      {"short row", omega + "3 33 13\n", 0, 3, "line 5: 3 fields"},
      {"zero current", omega + "3 33 13 23 50 0 12 5 4\n", 0, 3,
       "line 5: the current is 0, so the reading has no resistance; left out"},
      {"word in the chargeability", omega + "3 33 13 23 50 100 n/a 5 4\n", 0, 4,
       "line 5: the chargeability \"n/a\" is not a number; read as missing"},
      {"window 25", "spa.1 spa.2 spa.3 spa.4 vp in m25\n0 30 10 20 50 100 4 0\n", 0, 1,
       "line 1: the window column \"m25\""},
      {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(omega, "\r\n"), 0, 3,
       ""},
      {"Latin-1", "spa.1 spa.2 spa.3 spa.4 r\xE9marque vp in\n0 30 10 20 d\xE9j\xE0 50 100 9\n", 0,
       1, ""},
      {"no electrode column", "a b c d vp in m dev.\n0 30 10 20 50 100 12 5\n", -1, 0,
       "line 1: the header needs a column spa.1 or spa.2"},
      {"no current", "spa.1 spa.2 spa.3 spa.4 vp m dev. x\n0 30 10 20 50 12 5 4\n", -1, 0,
       "no column in (the current)"},
      {"empty", "", -1, 0, "the file is empty"},
  };
  for (const DamageCase& c : omegaCases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    // Without a fresh import and empty messages, rows and notes of the case before would count
    // here.
    raw_ = RawImport();
    const std::string path = Write("case.txt", c.bytes);
    Select({path}, openfilter::Omega);
    EXPECT_EQ(ReadOmegaFile(session_, path), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message) {
      EXPECT_NE(Shown().find("case.txt: "), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }

  const std::string skala = kSkalaHeader + "0,30,10,20,100,50,0.01,12\n1,31,11,21,100,50,0.01,12\n";
  // Cutting 14 bytes leaves 1,31,11,21,1: the last 1 could pass for a current, but the field count
  // gives the row away.
  const DamageCase skalaCases[] = {
      {"truncated", skala.substr(0, skala.size() - 14), 0, 1, "line 3: 5 fields"},
      {"short row", skala + "4,5\n", 0, 2, "line 4: 2 fields"},
      {"CR LF and byte order mark", "\xEF\xBB\xBF" + testing::WithLineEnds(skala, "\r\n"), 0, 2,
       ""},
      {"no voltage", "A,B,M,N,I,Q,x,y\n0,30,10,20,100,0.01,1,2\n", -1, 0, "no column U"},
  };
  for (const DamageCase& c : skalaCases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    const std::string path = Write("case.csv", c.bytes);
    Select({path}, openfilter::Skala);
    EXPECT_EQ(ReadSkalaCsv(session_, path), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message)
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    else
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  }
}

// A second file that cannot be read stops the whole read: nothing of the first is
// loaded, and the data read before stay.
TEST_F(MeterReaderTest, AFileThatCannotBeReadLoadsNothing) {
  const std::string good = Write("good.csv", kSkalaHeader + "0,30,10,20,100,50,0.01,12\n");
  const std::string bad = Write("bad.csv", "x,y\n1,2\n");
  // Stands for data read earlier; it must outlive the failure.
  raw_.DataFileName = "before.qvd";
  messages_.AnswerNext(platform::Answer::No);
  Select({good, bad}, openfilter::Skala);
  EXPECT_EQ(ReadSkalaCsv(session_, good), readresult::Failed);
  EXPECT_EQ(raw_.RawDataTable.Length(), 0);
  EXPECT_EQ(raw_.DataFileName, "before.qvd");
  // The message names the second file, though the reader was called with the first.
  EXPECT_NE(Shown().find("bad.csv: line 1: the header needs"), std::string::npos) << Shown();
}

}  // namespace
}  // namespace qv
