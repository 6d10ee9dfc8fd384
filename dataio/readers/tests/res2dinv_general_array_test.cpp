/*
 * Tests the reader for Res2dInv files of types 12 and 13, whose readings carry an x and a z for
 * each electrode. Each test writes a small file into its own folder and takes it either through
 * the converter alone, to compare the column text line by line, or through the whole reader, to
 * check the table, topography and messages that reach the session. The last test loads a good file
 * and then a damaged one, in that order, because the second must leave the first in place.
 */
#include "dataio/readers/res2dinv_general_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/readers/tests/reader_test_support.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class GeneralArrayTest : public testing::ReaderTest {
 protected:
  // The log lives only for this call, so its text is copied to log_, where a failed check can
  // print it. Each call overwrites the text of the one before.
  GeneralArrayConversion Convert(const std::string& name, const std::string& text) {
    ReaderLog log(PathOf(name));
    GeneralArrayConversion c = ConvertGeneralArrayFile(Write(name, text), log);
    log_ = log.MessageText();
    return c;
  }
  // The file is selected first because the session refers to this dialog. raw_ is not cleared
  // here, so a test that needs an empty table resets it itself.
  int Read(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    Select({path}, 4);
    return ReadGeneralArrayFile(session_, path);
  }
  std::string log_;
};

// A borehole file of type 12: three surface electrodes (with or without elevations),
// then readings of four, three and two electrodes.
std::string BoreholeFile(const std::string& surface, int count = 3) {
  return "Cross borehole\n1.0\n12\n" + std::to_string(count) +
         "\nunused\n0\nNumber of surface electrodes measured\n3\n" + surface +
         "Measured data\n"
         "4 0 100 5 101 0 90 5 91 120\n3 0 100 0 90 5 91 80\n2 0 95 5 95 60\n";
}

TEST_F(GeneralArrayTest, SurfaceElectrodesGiveTopographyOrExtraElectrodes) {
  const GeneralArrayConversion hilly = Convert("h.dat", BoreholeFile("0 100\n5 101\n10 100.5\n"));
  ASSERT_TRUE(hilly.converted) << log_;
  EXPECT_EQ(TokensOfLine(hilly.text, 0),
            (Strings{"c1x", "c1z", "c2x", "c2z", "p1x", "p1z", "p2x", "p2z", "ro_a"}));
  ExpectNumbers(hilly.text, 1, {0, 100, 5, 101, 0, 90, 5, 91, 120});
  // Three electrodes are C1, P1 and P2, so the missing C2 becomes two stars. With two electrodes
  // P2 is starred as well.
  EXPECT_EQ(TokensOfLine(hilly.text, 2),
            (Strings{"0", "100", "*", "*", "0", "90", "5", "91", "80"}));
  EXPECT_EQ(TokensOfLine(hilly.text, 3), (Strings{"0", "95", "*", "*", "5", "95", "*", "*", "60"}));
  EXPECT_EQ(TokensOfLine(hilly.text, 4), (Strings{"topo^"}));
  ExpectNumbers(hilly.text, 7, {10, 100.5});

  const GeneralArrayConversion flat = Convert("f.dat", BoreholeFile("0\n5\n10\n"));
  // Without elevations each surface electrode gets a line of its own instead: one header, three
  // readings and three electrodes make 7 lines.
  EXPECT_EQ(TokensOfLine(flat.text, 4), (Strings{"***", "0"}));
  EXPECT_EQ(TokensOfLine(flat.text, 6), (Strings{"***", "10"}));
  EXPECT_EQ(SplitTextLines(flat.text).size(), 7u);

  ASSERT_EQ(Read("h.dat", BoreholeFile("0 100\n5 101\n10 100.5\n")), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::FirstZ + kP2], 91);
  EXPECT_TRUE(raw_.TopoSlopeDistances);
  EXPECT_EQ(raw_.TopoPoints.Length(), 3);
  EXPECT_EQ(raw_.DataFileName, PathOf("h.dat"));
  ASSERT_EQ(Read("f.dat", BoreholeFile("0\n5\n10\n")), readresult::Data);
  EXPECT_EQ(raw_.ExtraElectrodePositions.Length(), 3);
}

// Type 13 carries resistances; time sections follow the value, the IP value directly
// after it.
TEST_F(GeneralArrayTest, ResistancesWithTimeSectionsAndIp) {
  const GeneralArrayConversion c =
      Convert("r.dat",
              "t\n1\n13\n1\nx\n1\nNumber of time sections\n2\nMeasured data\n"
              "2 0 0 1 0 0.5 0.6\n");
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1x", "c1z", "c2x", "c2z", "p1x", "p1z", "p2x",
                                              "p2z", "res1", "res2", "eta_a"}));
  // The one number after the value, 0.6, appears both as the second section and as the IP value.
  // The comparison is by text, so the two decimals of "0.60" count.
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"0", "0", "*", "*", "1", "0", "*", "*", "0.5", "0.6", "0.60"}));
}

// Files of other array types are not this reader's: no message, the open dialog's list
// stays for the keyword reader.
TEST_F(GeneralArrayTest, OtherTypesAreLeftToTheKeywordReader) {
  // Type 1, type 11 just below the types read here, an empty file, and a text too short to hold a
  // type.
  for (const std::string text : {"w\n1\n1\n1\n0\n0\n0 1 100\n", "g\n1\n11\n0\n", "", "a\nb\n"}) {
    messages_.Reset();
    EXPECT_EQ(Read("o.dat", text), readresult::Failed);
    EXPECT_TRUE(messages_.Log().empty()) << Shown();
    EXPECT_EQ(dialog_.files, Strings{PathOf("o.dat")});
  }
}

TEST_F(GeneralArrayTest, DamagedFilesAreRefusedOrReadWithTheirLinesNamed) {
  const std::string good = BoreholeFile("0 100\n5 101\n10 100.5\n");
  std::string textInValue = good;
  textInValue.replace(textInValue.find("80"), 2, "8O");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };
  // Damage that hides where the data start, or an excessive section count, refuses the file with
  // -1. A bad row costs only itself, and a bad surface elevation costs no reading.
  const Case cases[] = {
      {"truncated after the header", good.substr(0, good.find("unused")), -1, 0,
       "the file ends before its data"},
      {"no line announces the data", good.substr(0, good.find("Measured data")), -1, 0,
       "no line announces the measured data"},
      {"count larger than the rows", BoreholeFile("0 100\n5 101\n10 100.5\n", 7), 0, 3,
       "the file ends after 3 of 7 announced data lines"},
      {"text in a value", textInValue, 0, 2, "line 14: \"8O\" is no number"},
      {"electrode count", BoreholeFile("0 100\n5 101\n10 100.5\n", 4) + "5 0 0 1 1 2 2 3 3 4 4 7\n",
       0, 3, "line 16: the electrode count must be 2, 3 or 4"},
      {"nan and 1e308", BoreholeFile("0 100\n5 nan\n1e308 100.5\n"), 0, 3, "line 10: \"nan\""},
      {"huge time sections", "t\n1\n13\n1\nx\n0\nNumber of time sections\n1000\nMeasured\n", -1, 0,
       "line 8: 1000 time sections; at most 50"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    // A fresh hand-off makes the row count belong to this case alone, also when the file is
    // refused.
    raw_ = RawImport();
    EXPECT_EQ(Read("case.dat", c.bytes), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (*c.message) {
      EXPECT_NE(Shown().find("case.dat"), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else if (c.result != -1) {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

// Through the open dispatcher: a keyword file passes the ARES and general-array readers
// without a word; a damaged borehole file is explained in the one message of the
// refusal and the data loaded before stay.
TEST_F(GeneralArrayTest, TheDispatcherTriesTheRes2dInvReadersInTurn) {
  const ReaderRegistry readers = StandardReaders();
  const std::string wenner = Write("w.dat", "w\n1\n1\n2\n0\n0\n0 1 100\n1 1 110\n0\n0\n");
  Select({wenner}, 4);
  ASSERT_EQ(OpenData(session_, readers, wenner), readresult::Data);
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);

  const std::string damaged = Write("d.dat", BoreholeFile("0 100\n").substr(0, 60));
  Select({damaged}, 4);
  EXPECT_EQ(OpenData(session_, readers, damaged), readresult::Failed);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.DataFileName, wenner);
  // One message: every reader tried, the borehole reader with the damage it found.
  const Strings shown = messages_.Messages();
  ASSERT_EQ(shown.size(), 1u) << Shown();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(shown[0].rfind("Error in data file!\nd.dat", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("\nRes2dInv borehole reader: the file ends before its data"),
            std::string::npos)
      << shown[0];
}

}  // namespace
}  // namespace qv
