/*
 * Feeds small inputs to the helpers behind the readers and compares the results: text is cut into
 * lines, headings and fields, positions are placed along a track of fixes, near-equal points are
 * dropped, and notes are gathered into a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/point_sets.h"
#include "dataio/readers/geo_track.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/syscal_header.h"
#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using Strings = std::vector<std::string>;

TEST(TextLinesTest, EveryLineEndAndAByteOrderMark) {
  struct Case {
    std::string text;
    Strings lines;
  };
  // CR LF counts as one line end, so a CR after it ends an empty line; an end after the last line
  // opens no further one. Two bytes of the mark alone stay as text. The mark and the a stand in
  // separate literals because a is a hex digit and would be taken into the escape.
  const Case cases[] = {
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\xEF\xBB\xBF"
       "a\n",
       {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"a\r\n\rb", {"a", "", "b"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(GeoTrackTest, InterpolatesAndExtendsAlongTheFixes) {
  EXPECT_EQ(InterpolateGeoTrack({}, 5).re, 0.0);
  const std::vector<GeoPoint> one{{7, 8, 3}};
  EXPECT_EQ(InterpolateGeoTrack(one, 50).im, 8.0);
  const std::vector<GeoPoint> track{{100, 200, 0}, {110, 220, 10}, {130, 220, 20}};
  struct Case {
    double at, e, n;
  };
  // Beyond the ends the outer segment goes on: at -10 the first one, rising 1 east and 2 north a
  // unit, gives 90, 180; at 30 the last, 2 east a unit, gives 130 + 20 = 150.
  for (const Case& c : {Case{5, 105, 210}, Case{-10, 90, 180}, Case{30, 150, 220},
                        Case{10, 110, 220}, Case{15, 120, 220}}) {
    const complex p = InterpolateGeoTrack(track, c.at);
    EXPECT_DOUBLE_EQ(p.re, c.e) << c.at;
    EXPECT_DOUBLE_EQ(p.im, c.n) << c.at;
  }
  std::vector<GeoPoint> fixes;
  AddUniqueGeoPoint(fixes, 1e-5, 45, 9, 1.0);
  AddUniqueGeoPoint(fixes, 1e-5, 46, 9, 1.000001);  // the same midpoint
  AddUniqueGeoPoint(fixes, 1e-5, 47, 9, 2.0);
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_EQ(fixes[0].first, 45);

  // The last two digits before the point are minutes: 4530 is 45 + 30 / 60 = 45.5. The sign holds
  // for degrees and minutes together, so -7030 is -70.5, not -69.5.
  EXPECT_DOUBLE_EQ(DegreesMinutesToDegrees(4530.0), 45.5);
  EXPECT_DOUBLE_EQ(DegreesMinutesToDegrees(-7030.0), -70.5);
  EXPECT_DOUBLE_EQ(DegreesMinutesToDegrees(12.6), 0.21);
}

TEST(PointSetsTest, UniquePairsByTheirFirstMember) {
  arofcomplexM pairs;
  AddUniquePair(pairs, {1.0, 5.0}, 1e-5);
  AddUniquePair(pairs, {1.000001, 6.0}, 1e-5);
  AddUniquePair(pairs, {NoValue, 6.0}, 1e-5);
  AddUniquePair(pairs, {2.0, 5.0}, 1e-5);
  ASSERT_EQ(pairs.Length(), 2);
  EXPECT_EQ(pairs[0].im, 5.0);
  EXPECT_EQ(pairs[1].re, 2.0);
}

TEST(SyscalHeaderTest, HeadingsAreClosedUpAndSplit) {
  struct Case {
    const char* line;
    const char* normalised;
  };
  const Case cases[] = {
      {"xa  (m)", "xa(m)"},
      {"xa (m),xb (m)", "xa(m),xb(m)"},
      {"  (m)", "  (m)"},
      {"water resistivity,water column (m)", "waterresistivity,watercolumn(m)"},
      {"water\tcolumn", "watercolumn"},
      {"depth vp", "depthvp"},
      {"total w", "total w"},
      {"\"spa.1\",\"rho\"", "\tspa.1\t,\trho\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseSyscalHeader(c.line), c.normalised) << c.line;

  EXPECT_EQ(SplitSyscalHeader("spa.1,,rho", true), (Strings{"spa.1", "", "rho"}));
  EXPECT_EQ(SplitSyscalHeader("spa.1 spa.2 rho", false), (Strings{"spa.1", "spa.2", "rho"}));
  Strings full;
  EXPECT_EQ(SplitSyscalHeader("spa.1\tm\trho", false, &full), (Strings{"spa.1", "rho"}));
  EXPECT_EQ(full, (Strings{"spa.1", "m", "rho"}));
  // A quoted heading is still found.
  EXPECT_EQ(
      MatchSyscalHeader(SplitSyscalHeader(NormaliseSyscalHeader("\"spa.1\",\"rho\""), true)).x[0],
      0);

  // Six fields must shrink to four: neighbours that are both no number are joined, which moves the
  // 2 back to its column. A row that fits already is left alone, even with two words side by side.
  Strings row{"1", "dipole", "dipole", "2", "*", "x"};
  JoinTextFields(row, 4);
  EXPECT_EQ(row, (Strings{"1", "dipoledipole", "2", "*x"}));
  Strings fits{"1", "wn", "name", "2"};
  JoinTextFields(fits, 4);
  EXPECT_EQ(fits, (Strings{"1", "wn", "name", "2"}));
}

TEST(SyscalHeaderTest, WindowsAboveThirtyAreNamedNotRead) {
  // The numbers found are column indexes: m30 stands at index 2, tm12 at 3. m0 and m100 are not
  // reported as unread windows.
  const SyscalColumns c = MatchSyscalHeader({"spa.1", "m31", "m30", "tm12", "m0", "m100"});
  EXPECT_EQ(c.window[30], 2);
  EXPECT_EQ(c.width[12], 3);
  EXPECT_EQ(c.unreadWindows, (Strings{"m31"}));
}

TEST(ReaderLogTest, NamesTheFileAndTheLines) {
  ReaderLog log("/data/line 4.csv");
  EXPECT_TRUE(log.MessageText().empty());
  for (int i = 1; i <= 14; ++i) log.Note(i + 10, "left out");
  log.Note(0, "a note about the file", "other.stg");
  const std::string text = log.MessageText();
  EXPECT_EQ(
      text.rfind("line 4.csv: not everything in the file could be read:\nline 11: left out\n", 0),
      0u)
      << text;
  // Fifteen notes: twelve are written out and the other three counted.
  EXPECT_NE(text.find("... and 3 more"), std::string::npos);
  // The first failure takes the place of the general heading; a later one does not replace it, and
  // the notes still follow.
  log.Fail("no header");
  log.Fail("a second reason");
  EXPECT_EQ(log.MessageText().rfind("line 4.csv: no header\nline 11", 0), 0u);
  EXPECT_EQ(log.NoteTexts().back(), "other.stg: a note about the file");
}

TEST(ReaderFieldsTest, NumbersRoundTripAndFieldsKeepTheirPlaces) {
  // Compared exactly, so NumberToken must write enough digits to give the same double back.
  for (double v : {0.1, 1.0 / 3, -2.5e-7, 123456789.0, 6.02e23})
    EXPECT_EQ(StrToValue(NumberToken(v), 0, 0, false), v);
  EXPECT_EQ(NumberToken(std::numeric_limits<double>::quiet_NaN()), "*");
  EXPECT_EQ(FieldNumber(" \"12,5\"\t"), 12.5);
  EXPECT_EQ(FieldNumber("1e999"), NoValue);
  EXPECT_EQ(SplitKeepingEmpty(",a,,b,", ','), (Strings{"", "a", "", "b", ""}));
}

}  // namespace
}  // namespace qv
