/*
 * Checks how several files chosen together are opened: first the order in which they are read,
 * then their use as time-lapse sets of one line or as one joined table, and the refusal of the
 * whole series when one file does not fit. The fixture writes synthetic exports whose resistances
 * follow from a known ground, and opens them through OpenData with the standard readers. Answers
 * and inputs are queued before the call, because the questions come up while it runs.
 */
#include "dataio/reader_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/tests/test_support.h"

namespace qv {
namespace {

using platform::Answer;

TEST(ReaderSeries, TheSelectionIsReadInTheOrderOfItsFileNames) {
  // Folders and letter case do not count, and digits compare as numbers: 1, 02, 9, 10. Plain text
  // order would put "day 10" before "day 9".
  std::vector<std::string> files{"/d/day 10.csv", "/e/Day 9.csv", "/d/day 1.csv", "/d/day 02.csv",
                                 "/d/base.csv"};
  OrderSelection(files);
  EXPECT_EQ(files, (std::vector<std::string>{"/d/base.csv", "/d/day 1.csv", "/d/day 02.csv",
                                             "/e/Day 9.csv", "/d/day 10.csv"}));
}

// Syscal exports of one Wenner line (a = 5, 10) over a uniform ground: R = rho / 2 pi a.
class SyscalSeries : public testing::DataFileTest {
 protected:
  // Spacing 5 fits the 40 m line at x = 0 to 25 and spacing 10 at x = 0 to 10, which makes 6 + 3 =
  // 9 readings. The default of -1 matches no reading, so nothing is skipped.
  std::string Export(const std::string& name, double rho, int skipReading = -1) {
    std::string text = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n";
    int reading = 0;
    for (int a = 5; a <= 10; a += 5)
      for (int x = 0; x + 3 * a <= 40; x += 5, ++reading) {
        // The loop header still advances the number, so the later readings keep theirs; number 4
        // is the one with a = 5 and x = 20.
        if (reading == skipReading) continue;
        // The voltage for a current of 100 mA: with rho = 100 and a = 5 the resistance is 3.183
        // ohm, hence 318.3 mV.
        const double mV = rho / (2 * std::numbers::pi * a) * 100.0;
        text += std::to_string(x) + "," + std::to_string(x + 3 * a) + "," + std::to_string(x + a) +
                "," + std::to_string(x + 2 * a) + "," + std::to_string(rho) + ",0.1," +
                std::to_string(mV) + ",100\n";
      }
    return Write(name, text);
  }
  int Open(const std::vector<std::string>& files) {
    dialog_.files = files;
    dialog_.fileName = files.front();
    dialog_.filterIndex = openfilter::AbemAgiSyscal;
    return OpenData(session_, StandardReaders(), files.front());
  }
  // Over the same electrodes the geometry cancels out, so the ratio of two sets equals the ratio
  // of their ground resistivities, such as 120 / 100 = 1.2.
  double Ratio(const arofdoubleM& row, int set) const {
    return row[rawcol::FirstChannel + set] / row[rawcol::FirstChannel];
  }

  RawImport raw_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  ImportSession session_{raw_, dialog_, host_};
};

TEST_F(SyscalSeries, ThreeExportsOfOneLineAreATimeLapseSetOfResistances) {
  const std::vector<std::string> files{Export("d1.csv", 100), Export("d2.csv", 120),
                                       Export("d3.csv", 150, 4)};  // reading 4 lost
  messages_.AnswerNext(Answer::Yes);
  ASSERT_EQ(Open(files), readresult::Data)
      << (messages_.Messages().empty() ? "" : messages_.Messages().front());
  EXPECT_EQ(messages_.Count("Is it time lapse data"), 1);
  ASSERT_EQ(raw_.ChannelList.Length(), 3);
  EXPECT_EQ(raw_.ChannelList[2].Kind, channelkind::ResistanceSet);
  ASSERT_EQ(raw_.RawDataTable.Length(), 9);
  for (int i = 0; i < raw_.RawDataTable.Length(); ++i) {
    const arofdoubleM& row = raw_.RawDataTable[i];
    const double a = row[rawcol::P1] - row[rawcol::C1];
    EXPECT_NEAR(row[rawcol::FirstChannel], 100 / (2 * std::numbers::pi * a), 1e-4) << i;
    EXPECT_NEAR(Ratio(row, 1), 1.2, 1e-5) << i;
    // The reading the third file lost leaves its set empty; the others keep their values.
    if (i == 4)
      EXPECT_EQ(row[rawcol::FirstChannel + 2], NoValue);
    else
      EXPECT_NEAR(Ratio(row, 2), 1.5, 1e-5) << i;
  }
  EXPECT_EQ(raw_.DataFileName, files[0]);
  EXPECT_EQ(dialog_.files, files);  // the user's selection again
  // Questions are counted separately, so any entry here is an unexpected message and fails the
  // test with its text.
  for (const std::string& m : messages_.Messages()) ADD_FAILURE() << m;
}

// The two files give 9 rows each, so row 9 is the first of the second file; its electrode at 0
// moves to 1000 by the second shift.
TEST_F(SyscalSeries, JoinedTheyAskOneShiftPerFile) {
  const std::vector<std::string> files{Export("north.csv", 100), Export("south.csv", 100)};
  messages_.AnswerNext(Answer::No);
  messages_.InputNext("0");
  messages_.InputNext("1000");
  ASSERT_EQ(Open(files), readresult::Data);
  EXPECT_TRUE(raw_.ChannelList.IsEmpty());
  ASSERT_EQ(raw_.RawDataTable.Length(), 18);
  EXPECT_EQ(raw_.RawDataTable[9][rawcol::C1], 1000);
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
}

// The first file is good, yet nothing of it may remain: the earlier file name has to survive the
// failure.
TEST_F(SyscalSeries, AFileThatIsNoExportRefusesTheSeriesWithItsName) {
  const std::vector<std::string> files{Export("d1.csv", 100), Write("notes.csv", "a,b\n1,2\n")};
  raw_.DataFileName = "before";
  messages_.AnswerNext(Answer::Yes);
  EXPECT_EQ(Open(files), readresult::Failed);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].find("notes.csv"), std::string::npos)
      << messages_.Messages()[0];
  EXPECT_EQ(raw_.DataFileName, "before");
}

}  // namespace
}  // namespace qv
