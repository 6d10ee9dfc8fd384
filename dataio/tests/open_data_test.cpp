/*
 * Checks the way from a chosen file name and filter to the loaded data, the messages shown and the
 * calls made on the window's host. The fixture ties one RawImport, one dialog and one recording
 * host into a session, so a test sets inputs on these objects, opens a file and reads the outcome
 * back from them. Stub registries show which readers were tried and in what order, while
 * StandardReaders() is run on small files that the tests write. Recorded calls and messages pile
 * up over the loads of a test, so they are cleared where a check concerns one load alone.
 */
#include "dataio/open_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/tests/test_support.h"
#include "dataio/text_filters.h"

namespace qv {
namespace {

using platform::Answer;

// The id is used directly as the index, so the names must stand in the order of the ReaderId
// values. A reader added without a name would leave a null pointer at the end of the array, which
// must not be turned into a std::string.
const char* NameOf(ReaderId id) {
  static const char* names[ReaderCount] = {
      "Project",    "Skala",      "Gdd",  "Geosoft",       "Zonge",    "ZongeAveraged",
      "Lgm",        "Scintrex",   "Pasi", "Omega",         "SmartTem", "AbemAmp",
      "Terrameter", "SuperSting", "Urf",  "ProfileR",      "Ares",     "GeneralArray",
      "Res2dInv",   "Mae",        "Qxm",  "Configuration", "Sens2dInv"};
  return names[static_cast<int>(id)];
}

// Every reader is a stub that records its call and answers with a set result.
struct StubReaders {
  std::vector<std::string> calls;
  std::map<std::string, int> results;  // -1 unless set
  ReaderRegistry registry;

  // The lambdas keep the address of this object, so a copy's registry would still record into the
  // original; use the object where it was constructed. The results are looked up when a reader is
  // called, so a test may set or change them after construction.
  StubReaders() {
    for (int i = 0; i < ReaderCount; ++i) {
      const ReaderId id = static_cast<ReaderId>(i);
      registry.Set(id, [this, id](ImportSession&, const std::string&) {
        calls.push_back(NameOf(id));
        auto it = results.find(NameOf(id));
        return it == results.end() ? -1 : it->second;
      });
    }
  }
};

class OpenDataTest : public testing::DataFileTest {
 protected:
  // The selection holds just this one file, and the dialog is filled before OpenData because the
  // session reads the filter from it.
  int Open(const std::string& path, int filter, const ReaderRegistry& readers) {
    dialog_.files = {path};
    dialog_.fileName = path;
    dialog_.filterIndex = filter;
    return OpenData(session_, readers, path);
  }

  RawImport raw_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  // The session refers to the three objects above and must therefore stay declared after them, as
  // members are constructed in the order of declaration.
  ImportSession session_{raw_, dialog_, host_};
};

// Calls DispatchReaders directly, without the steps OpenData adds, so that the order of the
// readers and the combined code can be compared as they are.
TEST_F(OpenDataTest, RoutesByFilterAndExtension) {
  struct Case {
    std::string file;
    int filter;
    std::map<std::string, int> results;
    std::vector<std::string> calls;
    int code;
  };
  // In each row come the file, the filter, the results set for the stubs, the readers expected in
  // order and the final code. A reader without a set result answers -1. For data readers a
  // positive answer is reduced to 0, as with Ares answering 7, while a project's code passes
  // through unchanged, as with 5. The last row has its dot in the folder name, which must not
  // count as an extension, so no reader is called.
  const Case cases[] = {
      // ARES and the general-array reader refuse: the Res2dInv reader ends it.
      {"a.dat", 4, {}, {"Ares", "GeneralArray", "Res2dInv"}, -1},
      {"a.dat",
       4,
       {{"GeneralArray", -1}, {"Res2dInv", 0}},
       {"Ares", "GeneralArray", "Res2dInv"},
       0},
      // ARES success counts as data and the Res2dInv readers are skipped.
      {"a.DAT", 4, {{"Ares", 7}}, {"Ares"}, 0},
      {"a.dat", 11, {{"Gdd", 0}}, {"Gdd"}, 0},
      {"a.dat", 13, {{"Geosoft", 0}}, {"Geosoft"}, 0},
      {"a.csv", 9, {{"Skala", 0}}, {"Skala"}, 0},
      {"a.csv", 3, {{"Terrameter", 0}}, {"Terrameter"}, 0},
      {"a.stg", 3, {}, {"SuperSting"}, -1},
      {"a.urf", 3, {}, {"Urf"}, -1},
      {"a.amp", 1, {{"AbemAmp", 0}}, {"AbemAmp"}, 0},
      // Both readers run on one file; the later one decides.
      {"a.amp", 8, {{"Omega", 0}}, {"Omega", "AbemAmp"}, -1},
      {"a.in", 16, {{"Scintrex", -1}, {"ProfileR", 0}}, {"Scintrex", "ProfileR"}, 0},
      {"a.xyz", 16, {{"Scintrex", 0}}, {"Scintrex"}, 0},
      {"a.ip", 10, {{"SmartTem", 0}}, {"SmartTem"}, 0},
      {"a.fld", 14, {}, {"Zonge"}, -1},
      {"a.avg", 14, {}, {"ZongeAveraged"}, -1},
      {"a.tx0", 15, {}, {"Lgm"}, -1},
      {"a.gpd", 17, {}, {"Pasi"}, -1},
      {"a.tsv", 1, {}, {"Mae"}, -1},
      {"a.sen", 5, {}, {"Sens2dInv"}, -1},
      {"a.qvd", 1, {{"Project", 5}}, {"Project"}, 5},
      {"a.qqvd", 4, {{"Project", 1}}, {"Project"}, 1},
      {"a.2dm", 4, {}, {"Ares"}, -1},
      {"a.seq", 4, {}, {"GeneralArray", "Res2dInv"}, -1},
      {"dir.dat/a", 4, {}, {}, -1},
  };
  // New stubs for each case keep the recorded calls of one route out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " filter " + std::to_string(c.filter));
    StubReaders stubs;
    stubs.results = c.results;
    session_.dialog.filterIndex = c.filter;
    const DispatchOutcome outcome = DispatchReaders(session_, stubs.registry, c.file);
    EXPECT_EQ(stubs.calls, c.calls);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_FALSE(outcome.ended);
  }
}

// One reader is called and its -1 comes back like a failure, but no error message may follow,
// because these files are not meant to leave a data set behind.
TEST_F(OpenDataTest, ConversionsAndConfigurationsEndTheDispatcherSilently) {
  for (const char* file : {"a.qxm", "a.cfg"}) {
    StubReaders stubs;
    EXPECT_EQ(Open(PathOf(file), 1, stubs.registry), -1);
    EXPECT_EQ(stubs.calls.size(), 1u);
    EXPECT_TRUE(messages_.Messages().empty());
    EXPECT_FALSE(host_.Called("ArrangeForModelling"));
  }
}

// Loads a good file first, so that every value checked after the failed load differs from what an
// empty import would hold. The second file must then leave the table, channels, topography and
// water level of the first in place.
TEST_F(OpenDataTest, UnreadableFileReportsAndKeepsThePreviousData) {
  const ReaderRegistry readers = StandardReaders();
  ASSERT_EQ(Open(Write("good.qvd",
                       "#chan_time 0.1\nc1 c2 p1 p2 ro_a ipi1\n0 3 1 2 100 4\n"
                       "topow 5 0.2 2 *\n0 1\n"),
                 1, readers),
            0);
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  // Without this, the calls of the good load would satisfy or spoil the checks on the failed one.
  host_.calls.clear();

  EXPECT_EQ(Open(Write("bad.qvd", "just some words\nand more words here\n"), 1, readers), -1);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with these words.
  EXPECT_EQ(messages_.Messages()[0].rfind("Error in data file!\nbad.qvd", 0), 0u);
  EXPECT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_EQ(raw_.ChannelList.Length(), 2);
  EXPECT_EQ(raw_.TopoPoints.Length(), 1);
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  EXPECT_EQ(raw_.WaterLevel, 5);
  EXPECT_FALSE(host_.Called("PrepareData 11"));
  EXPECT_TRUE(host_.Called("ArrangeForInterpretation"));  // the old data are still loaded

  // A file that is not there is no data either.
  EXPECT_EQ(Open(PathOf("x.stg"), 3, readers), -1);
  ASSERT_EQ(messages_.Messages().size(), 2u);
  EXPECT_NE(messages_.Messages()[1].find("SuperSting reader: "), std::string::npos)
      << messages_.Messages()[1];
}

// Bytes no text editor wrote: a fixed pseudo-random sequence.
std::string Junk(std::size_t size) {
  // The unsigned 32-bit state wraps around by the rules of the language, so the sequence is the
  // same on each run and platform. The top eight bits are taken because the low bits of such a
  // generator repeat after short periods. From 12345 the first step gives 87628868, and shifting
  // that by 24 bits leaves 5 as the first byte.
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Five files that give no data set: one message each, which names the file, the filter
// and every reader tried with its reason, so that a wrong filter and a damaged file are
// told apart.
TEST_F(OpenDataTest, RefusedFilesNameTheReadersTriedAndWhy) {
  // A file with a proper Syscal header and one reading, opened below under the filter for own data
  // files. The refusal thus comes from the filter and not from the content.
  const std::string syscal = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Vp,In\n0,3,1,2,100,10,5\n";
  struct Case {
    const char* name;
    std::string bytes;
    int filter;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"empty.csv",
       "",
       3,
       {"empty.csv (filter \"ABEM/AGI/SYSCAL text file\") was tried by:",
        "\nSyscal/Prosys reader: the file is empty", "\nTerrameter reader: the file is empty"}},
      {"notes.qvd",
       "Notes from the field trip, day two:\nrain all morning\n",
       1,
       {"own text format reader: line 1: \"Notes from the field trip, day two:\" is no header it "
        "knows"}},
      {"line.csv",
       syscal,
       1,
       {"(filter \"Vesk data file [*.qvd]\")",
        "no reader: with this filter no reader takes \".csv\" files"}},
      {"cut.dat",
       "Wenner line\n1\n1\n",
       4,
       {"ARES reader: no column header", "Res2dInv borehole reader: line 3:",
        "Res2dInv reader: the file ends before the number of data points"}},
      {"junk.dat", Junk(600), 4, {"ARES reader: no column header", "Res2dInv reader: line 2: \""}},
  };
  const ReaderRegistry readers = StandardReaders();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the message of the case before, so that the count of one below belongs to this file.
    messages_.Reset();
    EXPECT_EQ(Open(Write(c.name, c.bytes), c.filter, readers), readresult::Failed);
    const std::vector<std::string> shown = messages_.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error in data file!\n" + std::string(c.name), 0), 0u) << shown[0];
    for (const std::string& part : c.parts)
      EXPECT_NE(shown[0].find(part), std::string::npos) << part << "\n" << shown[0];
    // Whatever the file holds, the message is readable text.
    std::string lines = shown[0];
    // Line breaks are a wanted part of the message, so they become spaces before the comparison;
    // any other character that QuotableText would change makes the test fail.
    for (char& ch : lines)
      if (ch == '\n') ch = ' ';
    EXPECT_EQ(QuotableText(lines, lines.size()), lines);
  }
}

// The first reader overwrites the table and adds a topography point before it answers -1. The
// import must come back as it was, with one row, no topography and its old flags, and the window
// must not have been cleared.
TEST_F(OpenDataTest, ReaderThatFailsHalfWayTakesNothingAway) {
  raw_.RawDataTable = ararofdoubleM{arofdoubleM{1, 2}};
  raw_.ElectrodesOnWaterBottom = true;
  raw_.NTermSign = -1;
  ReaderRegistry readers;
  readers.Set(ReaderId::AbemAmp, [](ImportSession& s, const std::string&) {
    s.raw.RawDataTable = ararofdoubleM(500);
    s.raw.TopoPoints.Append(complex{1, 1});
    return -1;
  });
  host_.hasData = true;
  EXPECT_EQ(Open(PathOf("survey.amp"), 1, readers), -1);
  EXPECT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_TRUE(raw_.TopoPoints.IsEmpty());
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  EXPECT_EQ(raw_.NTermSign, -1);
  EXPECT_FALSE(host_.Called("ClearForNewLoad"));
  EXPECT_EQ(messages_.Count("Error in data file!"), 1);

  // The reader sees the cleared hand-off, whatever was loaded before.
  host_.calls.clear();
  // Replaces the failing reader under the same id. The flag and sign were set to true and -1
  // above, so finding false and 1 here proves that the hand-off is reset before the reader starts.
  readers.Set(ReaderId::AbemAmp, [](ImportSession& s, const std::string&) {
    EXPECT_FALSE(s.raw.ElectrodesOnWaterBottom);
    EXPECT_EQ(s.raw.NTermSign, 1);
    EXPECT_EQ(s.raw.ElectrodeZColumns[kP2], -1);
    s.raw.RawDataTable = ararofdoubleM(3);
    return 0;
  });
  EXPECT_EQ(Open(PathOf("survey.amp"), 1, readers), 0);
  EXPECT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_FALSE(raw_.ElectrodesOnWaterBottom);
  // The window is cleared before the other steps, but only once a reader has succeeded; the failed
  // load above made no such call.
  EXPECT_EQ(host_.calls.front(), "ClearForNewLoad");
}

// A score of 0.06 lies exactly on the limit and already reads as medium. The list of calls is
// compared whole, since the mesh and the forward calculation depend on the prepared data and the
// order matters as much as the calls.
TEST_F(OpenDataTest, SuccessfulReadBuildsRatesAndDrawsTheData) {
  host_.quality = 0.06;
  raw_.FreshRes2dInvData = true;
  const std::string path = Write("line 3.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n");
  ASSERT_EQ(Open(path, 1, StandardReaders()), 0);
  EXPECT_EQ(host_.Status(3), "Data quality:medium");
  EXPECT_EQ(host_.caption, "Quarvelin [line 3.qvd]");
  EXPECT_EQ(host_.Status(7), "0 points,  0 blocks");
  EXPECT_FALSE(raw_.FreshRes2dInvData);
  EXPECT_EQ(raw_.DataFileName, path);
  const std::vector<std::string> expected{"ClearForNewLoad",       "MarkDataLoaded",
                                          "PrepareData 11",        "RunMeshConstructor",
                                          "RunForwardCalculation", "ArrangeForInterpretation"};
  EXPECT_EQ(host_.calls, expected);
  EXPECT_TRUE(messages_.Log().empty());
}

// A model block in the file makes the load return 1 and takes the model from the file in place of
// constructing a mesh. A project returns its reader's code, is prepared with 10 instead of 11 and
// shows no quality text, although the host has a good score to offer.
TEST_F(OpenDataTest, ModelBlockAndProjectTakeTheirOwnPaths) {
  const std::string model =
      "c1 c2 p1 p2 ro_a\n0 3 1 2 100\nmodel\n50 1 1000\n0 1\n0 1\n0 0\n10\n0\n";
  ASSERT_EQ(Open(Write("m.qvd", model), 1, StandardReaders()), 1);
  EXPECT_TRUE(host_.Called("TakeModelFromFile"));
  EXPECT_TRUE(host_.Called("ComputePseudoDepths"));
  EXPECT_FALSE(host_.Called("RunMeshConstructor"));

  host_.calls.clear();
  StubReaders stubs;
  stubs.results["Project"] = 5;
  host_.quality = 0.01;
  // Clears the texts left by the first load, so that the empty quality text below is the project's
  // own result.
  host_.status.clear();
  ASSERT_EQ(Open(PathOf("p.qvd"), 1, stubs.registry), 5);
  // A project's reader clears the window's state itself (once the file proved readable).
  const std::vector<std::string> expected{"PrepareData 10", "ShowProjectModel",
                                          "RunForwardCalculation project",
                                          "ArrangeForInterpretation"};
  EXPECT_EQ(host_.calls, expected);
  EXPECT_EQ(host_.Status(3), "");

  // A project file that fails takes nothing away.
  host_.calls.clear();
  stubs.results["Project"] = -1;
  ASSERT_EQ(Open(PathOf("p.qqvd"), 1, stubs.registry), -1);
  EXPECT_FALSE(host_.Called("ClearForNewLoad"));
}

TEST_F(OpenDataTest, ModelingModeLayoutAndLargeModelQuestion) {
  host_.modelingMode = true;
  ASSERT_EQ(Open(Write("a.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n"), 1, StandardReaders()), 0);
  EXPECT_TRUE(host_.Called("ArrangeForModelling"));
  EXPECT_TRUE(messages_.Log().empty());

  host_.modelingMode = false;
  // The file holds one reading, so 30000 cells give the ratio of 30000 quoted in the question.
  // Answering Yes creates a group for each of the 17 layers, and No opens the grouping setup
  // instead.
  host_.cells = 30000;
  host_.layers = 17;
  messages_.AnswerNext(Answer::Yes);
  ASSERT_EQ(Open(PathOf("a.qvd"), 1, StandardReaders()), 0);
  ASSERT_EQ(messages_.Log().size(), 1u);
  EXPECT_EQ(messages_.Log()[0].text,
            "Very large number of parameters! \nnPar = 30000, nPar/nData = 30000\n"
            "Inversion process can be very slow\nDecrease nPar by cell grouping\n"
            "Also You can disable Line search optimization");
  ASSERT_EQ(host_.groups.size(), 17u);

  messages_.AnswerNext(Answer::No);
  ASSERT_EQ(Open(PathOf("a.qvd"), 1, StandardReaders()), 0);
  EXPECT_TRUE(host_.Called("OpenCellGroupingSetup"));

  // A batch run asks nothing.
  host_.scriptRunMode = 2;
  // The cell count is still 30000, so the empty log proves that the batch mode suppresses the
  // question.
  messages_.Reset();
  ASSERT_EQ(Open(PathOf("a.qvd"), 1, StandardReaders()), 0);
  EXPECT_TRUE(messages_.Log().empty());
}

// Both limits belong to the worse class: 0.06 is medium and 0.15 is bad. A negative score means
// there is none and gives an empty text, unless readings were left out, which are then reported
// without a class.
TEST(DataQualityTextTest, ThresholdsAndNoScore) {
  EXPECT_EQ(DataQualityText(0.0), "Data quality:good");
  EXPECT_EQ(DataQualityText(0.0599), "Data quality:good");
  EXPECT_EQ(DataQualityText(0.06), "Data quality:medium");
  EXPECT_EQ(DataQualityText(0.1499), "Data quality:medium");
  EXPECT_EQ(DataQualityText(0.15), "Data quality:bad");
  EXPECT_EQ(DataQualityText(-1), "");
  EXPECT_EQ(DataQualityText(0.2, LeftOutReadings{1, 0, 0}),
            "Data quality:bad, 1 reading with a bad electrode position left out");
  EXPECT_EQ(DataQualityText(-1, LeftOutReadings{3, 0, 2}),
            "Data quality: 3 readings with a bad electrode position, 2 readings with an "
            "impossible value left out");
}

// The second row starts with "x1", which is no position, so two of the three readings remain and
// the lost one is added to the quality text.
TEST_F(OpenDataTest, ReadingsWithDamagedPositionsAreCountedInTheQualityText) {
  host_.quality = 0.01;
  const std::string path =
      Write("d.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\nx1 3 1 2 100\n1 4 2 3 100\n");
  ASSERT_EQ(Open(path, 1, StandardReaders()), 0);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(host_.Status(3), "Data quality:good, 1 reading with a bad electrode position left out");

  // The next load counts its own file only.
  ASSERT_EQ(Open(Write("e.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n"), 1, StandardReaders()), 0);
  EXPECT_EQ(raw_.LeftOut.badPosition, 0);
  EXPECT_EQ(host_.Status(3), "Data quality:good");
}

// The groups cover 1 + 6 x 2 + 8 x 4 + 2 x 8 = 61 layers' worth of size over 17 entries.
TEST(AutoLayerGroupsTest, GroupSizesGrowWithDepth) {
  const std::vector<LayerGroup> g = AutoLayerGroups(17);
  const int sizes[17] = {1, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(g[i].size, sizes[i]);
    EXPECT_EQ(g[i].layer, i);
  }
  // Many cells per reading are not enough for a warning: 20000 cells for 10 readings pass. A ratio
  // of exactly 10 passes too, while 30001 / 3000 is just above it, so the ratio must not be cut to
  // a whole number.
  EXPECT_FALSE(LargeModelWarning(20000, 10));
  EXPECT_FALSE(LargeModelWarning(30000, 3000));
  EXPECT_TRUE(LargeModelWarning(30001, 3000));
}

// A path with spaces can arrive split into several arguments, in either order. The first call has
// the end of the name in front and must be joined backwards, the second joins forwards, and the
// upper-case extension is accepted. A text file or an empty list gives no result.
TEST_F(OpenDataTest, CommandLineJoinsArgumentsBothWays) {
  Write("b a.qvd", "");
  Write("x y.QVD", "");
  Write("notes.txt", "");
  const std::string folder = dir_.string() + "/";
  EXPECT_EQ(CommandLineDataFile({"a.qvd", folder + "b"}), folder + "b a.qvd");
  EXPECT_EQ(CommandLineDataFile({folder + "x", "y.QVD"}), folder + "x y.QVD");
  EXPECT_FALSE(CommandLineDataFile({folder + "notes.txt"}));
  EXPECT_FALSE(CommandLineDataFile({}));

  StubReaders stubs;
  stubs.results["Project"] = 0;
  // A filter left over from another kind of file; opening a recent .qvd file must replace it with
  // 1 and make that file the whole selection.
  dialog_.filterIndex = 9;
  EXPECT_EQ(OpenRecentFile(session_, stubs.registry, folder + "b a.qvd"), 0);
  EXPECT_EQ(dialog_.filterIndex, 1);
  EXPECT_EQ(dialog_.files, std::vector<std::string>{folder + "b a.qvd"});
}

}  // namespace
}  // namespace qv
