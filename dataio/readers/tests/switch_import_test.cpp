/*
 * Checks how field files of electrode-switching instruments become import text, using small files
 * written by each test with values that can be worked out by hand. A protocol supplies electrodes
 * and numbered A, B, M, N lines; Mery readings refer to those lines by number, and WriteImportFile
 * joins the two, so the tests that write Mery readings load the protocol first into the same
 * SwitchImport. Polares files bring their own electrodes and need no protocol, while ERA-MULTIMAX
 * lines go through a separate function that keeps nothing in SwitchImport. Lines that cannot be
 * used are counted as notes in the ReaderLog, and a file that cannot be used makes the reader
 * return false.
 */
#include "dataio/readers/switch_import.h"

#include <cmath>
#include <numbers>

#include "dataio/readers/tests/reader_test_support.h"

namespace qv::testing {
namespace {

class SwitchImportTest : public ReaderTest {
 protected:
  // GoogleTest builds a new fixture for each test, so electrodes, readings and limits never carry
  // over from one test to another; within a test they stay between calls.
  SwitchImport import_;
  // Electrodes 1..4 at x 0, 2, 4, 6.
  const std::string kProtocol =
      "# N X Y Z\n1 0 0 100\n2 2 0 101\n3 4 0 102\n4 6 0 103\n"
      "# N A B M N\n5 1 4 2 3\n6 1 0 2 3\n7 2 1 3 0\n";
  const std::string kMeryHead = "Mery24 x64\n";

  std::string Mery(const std::string& rows) { return kMeryHead + rows; }
  // A Mery reading line: line number, data set, V, S, chargeability.
  static std::string Reading(int line, int set, double v, double s, double eta,
                             const char* on = "\xC2\xCA\xCB") {
    // V stands in field 7, S in field 8 and the chargeability in field 10, counted from 0.
    // std::to_string writes six decimals, so smaller differences are lost.
    return "1;0;" + std::to_string(line) + ";" + std::to_string(set) + ";0;0;0;" +
           std::to_string(v) + ";" + std::to_string(s) + ";0;" + std::to_string(eta) + ";" + on +
           "\n";
  }
};

TEST_F(SwitchImportTest, ProtocolLinksElectrodesAndEstimatesTheSpacing) {
  ReaderLog log("p.txt");
  // A value the protocol contradicts: electrodes at 0, 2, 4, 6 must replace the 7 with 2.
  import_.spacingText = "7";
  ASSERT_TRUE(import_.ReadProtocol(Write("p.txt", WithLineEnds(kProtocol, "\r\n")), log));
  ASSERT_EQ(import_.ProtocolLines.size(), 3u);
  const ProtocolLine& first = import_.ProtocolLines[0];
  EXPECT_EQ(first.lineNumber, 5);
  // File numbers start at 1 and the stored indices at 0, so "1 4 2 3" becomes 0, 3, 1, 2.
  EXPECT_EQ((std::array<int, 4>{first.a, first.b, first.m, first.n}),
            (std::array<int, 4>{0, 3, 1, 2}));
  EXPECT_EQ(import_.spacingText, "2");
  EXPECT_DOUBLE_EQ(import_.SwitchElectrodes[3].z, 103);
  // Electrode 0 for B or N leaves it open: a remote electrode, no electrode at -1.
  EXPECT_EQ(import_.ProtocolLines[1].b, -1);
  EXPECT_EQ(import_.ProtocolLines[2].n, -1);
  // The open B and N of the last two lines add no entry to the electrode list.
  EXPECT_EQ(import_.SwitchElectrodes.size(), 4u);
  EXPECT_EQ(import_.CurrentPairs.size(), 3u);
}

TEST_F(SwitchImportTest, ApparentResistivityOfAWennerLineIsTwoPiATimesR) {
  ReaderLog log("p.txt");
  ASSERT_TRUE(import_.ReadProtocol(Write("p.txt", kProtocol), log));
  // AM = BN = 2 and AN = BM = 4 give 2 pi / (1/2 - 1/4 - 1/4 + 1/2) = 4 pi, times R = 3. The
  // heights differ by 1 between neighbours, yet the expected distances are 2 and 4: only the
  // positions along the line count.
  EXPECT_NEAR(import_.ApparentResistivity(import_.ProtocolLines[0], 3.0),
              2 * std::numbers::pi * 2 * 3.0, 1e-12);
  // Pole-dipole (B remote): 2 pi / (1/AM - 1/AN) R.
  EXPECT_NEAR(import_.ApparentResistivity(import_.ProtocolLines[1], 1.0),
              2 * std::numbers::pi / (1.0 / 2 - 1.0 / 4), 1e-12);
}

TEST_F(SwitchImportTest, ReadingsAreWrittenWithWeightsAndTheResistivityWindow) {
  ReaderLog log("m.txt");
  ASSERT_TRUE(import_.ReadProtocol(Write("p.txt", kProtocol), log));
  const std::string data =
      Mery(Reading(5, 0, 2, 2, 0) + Reading(6, 0, 0.5, 0, 0) + Reading(7, 0, 0, 1, 0) +
           "short;line;\xC2\xCA\xCB\n" + Reading(6, 1, 9, 9, 0));
  ASSERT_TRUE(import_.ReadMeryFile(Write("m.txt", data), log));
  // The note is for the three-field line, which carries the on mark but no values.
  EXPECT_EQ(log.NoteCount(), 1);
  // Data sets 0 and 1. The reading of set 1 does not appear in the text written below.
  EXPECT_EQ(import_.DataSets.size(), 2u);
  std::optional<std::string> text = import_.WriteImportFile();
  ASSERT_TRUE(text);
  const std::vector<std::string> lines = SplitTextLines(*text);
  EXPECT_EQ(lines[0], "c1 c2 p1 p2 res weights ");
  // S = V: weight 1; S = 0: "1 "; V = 0 (line 7) never written.
  ExpectNumbers(*text, 1, {0, 6, 2, 4, 2, 1});
  EXPECT_EQ(TokensOfLine(*text, 2),
            (std::vector<std::string>{DefaultRealText(0).substr(1), "*",
                                      DefaultRealText(2).substr(1), DefaultRealText(4).substr(1),
                                      DefaultRealText(0.5).substr(1), "1"}));
  EXPECT_EQ(lines[3], "topo^");
  // One header, two readings, "topo^" and four electrodes.
  EXPECT_EQ(lines.size(), 8u);
  // rho_a of line 5 is 4 pi * 2 = 25.1, of line 6 2 pi * 4 * 0.5 = 12.6: a window up to
  // 20 keeps line 6 alone; one from 30 none.
  import_.maxResistivityText = "20";
  text = import_.WriteImportFile();
  ASSERT_TRUE(text);
  EXPECT_EQ(SplitTextLines(*text).size(), 2u + 1 + 4);
  import_.minResistivityText = "30";
  import_.maxResistivityText = "100000";
  // With no reading inside the window the result is empty, not a text with a header alone.
  EXPECT_FALSE(import_.WriteImportFile());
}

TEST_F(SwitchImportTest, ResistivityAboveTheMaximumOrNotANumberIsLeftOut) {
  ReaderLog log("m.txt");
  ASSERT_TRUE(import_.ReadProtocol(Write("p.txt", kProtocol), log));
  // 200000 = 4 pi R for R = 15915.5.
  ASSERT_TRUE(import_.ReadMeryFile(
      Write("m.txt", Mery(Reading(5, 0, 200000 / (4 * std::numbers::pi), 0, 0))), log));
  EXPECT_FALSE(import_.WriteImportFile());
  // A, M and N in one place: 1/AM - 1/AN is no number, and passes neither limit.
  for (int e = 0; e < 3; ++e) import_.SwitchElectrodes[static_cast<std::size_t>(e)].x = 4;
  // AM and AN are 0, so the sum holds infinity minus infinity. Comparisons with NaN are false, so
  // a filter must ask whether the value lies inside the limits; asking whether it lies outside
  // would let it through.
  EXPECT_FALSE(import_.WriteImportFile());
}

TEST_F(SwitchImportTest, OnMarkMatchesInBothCodePagesAndTabletFilesAreRead) {
  ReaderLog log("m.txt");
  ASSERT_TRUE(import_.ReadMeryFile(
      Write("m.txt",
            Mery(Reading(5, 0, 1, 1, 0) + Reading(6, 0, 1, 1, 0, "\xD0\x92\xD0\x9A\xD0\x9B") +
                 Reading(7, 0, 1, 1, 0, "off"))),
      log));
  EXPECT_EQ(import_.Readings.size(), 2u);
  const std::string tablet =
      "Data \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x88\xD0\xB5\xD1\x82\nheader\n"
      "5;a;b;c;-3.5;e;f\n6;a;b;c;2;e;f\n7;a;b\n";
  ASSERT_TRUE(import_.ReadMeryFile(Write("t.txt", tablet), log));
  // Two, not four: a second read replaces the readings of the first.
  ASSERT_EQ(import_.Readings.size(), 2u);
  // The tablet layout has V in field 4, stored without its sign, and no S. The three-field line is
  // dropped.
  EXPECT_DOUBLE_EQ(import_.Readings[0].v, 3.5);
  EXPECT_EQ(import_.Readings[0].s, NoValue);
}

TEST_F(SwitchImportTest, DamagedFilesFailOrNoteTheirLines) {
  ReaderLog noHeader("p.txt");
  EXPECT_FALSE(import_.ReadProtocol(Write("p.txt", "1 2 3 4 5\n6 7 8 9 10\n"), noHeader));
  EXPECT_NE(noHeader.Failure().find("#"), std::string::npos);
  ReaderLog truncated("p.txt");
  // The only electrode row lacks its Z, so it is noted and nothing remains to import.
  EXPECT_FALSE(import_.ReadProtocol(Write("p.txt", "# N X Y Z\n1 0 0\n"), truncated));
  EXPECT_EQ(truncated.NoteCount(), 1);
  ReaderLog mery("m.txt");
  EXPECT_FALSE(import_.ReadMeryFile(Write("m.txt", "no mark\n"), mery));
  ReaderLog polares("s.txt");
  EXPECT_FALSE(import_.ReadPolaresFile(Write("s.txt", "1 2 3\n"), polares));
  ReaderLog missing("none.txt");
  EXPECT_FALSE(import_.ReadProtocol(PathOf("none.txt"), missing));
}

TEST_F(SwitchImportTest, PolaresFilesCarryTheirElectrodes) {
  ReaderLog log("s.txt");
  // P0..P10: index, A, B, M, N, current, value, -, -, chargeability, deviation.
  const std::string file =
      "Polares\nScan 1\n0 1 4 2 3 0.5 0.02 0 0 3 0.004\n1 1 4 2 3 0.5 0.04 0 0 0 0\nbad 1 2\n";
  ASSERT_TRUE(import_.ReadPolaresFile(Write("s.txt", file), log));
  EXPECT_EQ(log.NoteCount(), 1);
  ASSERT_EQ(import_.ProtocolLines.size(), 2u);
  // Current times value times 1000: 0.5 * 0.02 * 1000 = 10. Dividing by the current again on
  // writing gives the resistance 20 checked below.
  EXPECT_DOUBLE_EQ(import_.Readings[0].v, 0.5 * 0.02 * 1000);
  EXPECT_DOUBLE_EQ(import_.Readings[0].s, 0.5 * 0.004 / 2 + 10);
  EXPECT_DOUBLE_EQ(import_.SwitchElectrodes[3].x, 4.0);  // electrode number 4 times spacing 1
  const std::optional<std::string> text = import_.WriteImportFile();
  ASSERT_TRUE(text);
  EXPECT_EQ(SplitTextLines(*text)[0], "c1 c2 p1 p2 res weights  eta_a ");
  const std::vector<double> first = NumbersOfLine(*text, 1);
  ASSERT_EQ(first.size(), 7u);
  EXPECT_DOUBLE_EQ(first[4], 10.0 / 0.5);
  // The chargeability 3 is written multiplied by -2.5.
  EXPECT_DOUBLE_EQ(first[6], -7.5);
}

TEST_F(SwitchImportTest, EraMultimaxLines) {
  ReaderLog log("era.txt");
  const std::vector<std::string> lines = {
      "ERA-MULTIMAX",
      "Frequency 4.88",
      "1 method 2 12.5 250mA out of range 1 2 3 4",
      "2 method 2 5 0ma ok 1 2 3 4",
      "3 method 2 5 100ma ok 1 255 x 4",
      "4 method 1 5 100ma ok 1 2 3 4",
      "5 method 2 5 100ma ok 1 255 3 4",
      "6 method 2 5",
  };
  const EraConversion out = ConvertEraMultimax(
      lines, [] { return 2.0; }, log);
  ASSERT_TRUE(out.converted);
  const std::vector<std::string> written = SplitTextLines(out.text);
  // The header and readings 1 and 5. Reading 4, of method 1, is passed over without a note.
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "c1 c2 p1 p2 res");
  // Electrode numbers times the spacing 2. The electrodes are found although "out of range" takes
  // three words where other lines have "ok".
  ExpectNumbers(out.text, 1, {2, 4, 6, 8, 12.5 / 250});
  // Electrode number 255 stands for a remote electrode.
  EXPECT_EQ(TokensOfLine(out.text, 2)[1], "*");
  EXPECT_EQ(log.NoteCount(), 3);  // current 0, electrode "x", short line
  // A spacing of 0 would put every electrode at one place.
  ReaderLog zero("era.txt");
  EXPECT_FALSE(ConvertEraMultimax(
                   lines, [] { return 0.0; }, zero)
                   .converted);
  EXPECT_TRUE(zero.Failed());
  EXPECT_NE(zero.MessageText().find("the electrode spacing 0 puts every electrode at one place"),
            std::string::npos)
      << zero.MessageText();
  ReaderLog none("era.txt");
  EXPECT_FALSE(ConvertEraMultimax(
                   {"1 method 2"}, [] { return 1.0; }, none)
                   .converted);
  EXPECT_TRUE(none.Failed());
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// Damaged variants of each instrument file: read with what is usable, the rest named by
// line; or refused with the reason.
TEST_F(SwitchImportTest, DamagedInstrumentFilesNameTheirLines) {
  // "read" is the expected return value. It can be true with 0 readings: a recognised file whose
  // lines are all unusable is still read, while one without its mark is refused.
  struct Case {
    const char* name;
    std::string bytes;
    bool polares;
    bool read;
    int readings;
    const char* message;
  };
  const std::string on = "\xC2\xCA\xCB";
  const std::vector<Case> cases = {
      {"BOM and CR LF", "\xEF\xBB\xBFx64\r\n1;0;5;0;0;0;0;2;2;0;0;" + on + "\r\n", false, true, 1,
       ""},
      {"Latin-1 text", "x64 \xE9t\xE9\n1;0;5;0;0;0;0;2;2;0;0;" + on + "\n", false, true, 1, ""},
      {"word for a line number", "x64\n1;0;five;0;0;0;0;2;2;0;0;" + on + "\n", false, true, 0,
       "line 2"},
      {"short reading", "x64\n1;0;5;0;0;" + on + "\n", false, true, 0, "line 2"},
      {"truncated Polares", "scan\n0 1 4 2 3 0.5\n", true, true, 0, "line 2"},
      {"Polares without scan", "0 1 4 2 3 0.5 0.02 0 0 3 0.004\n", true, false, 0, "scan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so the reading count cannot include those of the case before.
    SwitchImport import;
    const std::string path = Write("d.txt", c.bytes);
    ReaderLog log(path);
    EXPECT_EQ(c.polares ? import.ReadPolaresFile(path, log) : import.ReadMeryFile(path, log),
              c.read);
    EXPECT_EQ(static_cast<int>(import.Readings.size()), c.readings);
    if (*c.message) {
      EXPECT_NE(log.MessageText().find("d.txt: "), std::string::npos) << log.MessageText();
      EXPECT_NE(log.MessageText().find(c.message), std::string::npos) << log.MessageText();
    } else {
      EXPECT_TRUE(log.MessageText().empty()) << log.MessageText();
    }
  }
}

TEST_F(SwitchImportTest, IncrementsAndCurrentsRunToTheEnd) {
  ReaderLog log("p.txt");
  ASSERT_TRUE(import_.ReadProtocol(Write("p.txt", kProtocol), log));
  import_.SetIncrementFrom(1, 5);
  // Electrode 1 stays at 2 and those after it follow in steps of 5: 7, then 12.
  EXPECT_DOUBLE_EQ(import_.SwitchElectrodes[2].x, 7);
  EXPECT_DOUBLE_EQ(import_.SwitchElectrodes[3].x, 12);
  EXPECT_DOUBLE_EQ(import_.SwitchElectrodes[1].x, 2);
  import_.SetCurrentFrom(1, 0.25);
  EXPECT_DOUBLE_EQ(import_.CurrentPairs[0].current, 1);
  // The last pair has the new current too, while pair 0, before the given index, keeps its 1.
  EXPECT_DOUBLE_EQ(import_.CurrentPairs[2].current, 0.25);
}

}  // namespace
}  // namespace qv::testing
