#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/text_lines.h"
#include "dataio/reading_acceptance.h"
#include "dataio/tests/test_support.h"
#include "numeric/number_text.h"

namespace qv::testing {

// A host that records what the instrument readers set beside the hand-off and answers
// their questions from lists.
class ReaderHost : public RecordingHost {
 public:
  std::string instrument;
  double pulseTime = NoValue;
  int utmZone = 0;
  bool secondaryPotential = false;
  std::array<double, 3> distances{0.0, 0.0, 0.0};
  int distanceQuestions = 0;
  std::deque<bool> layoutAnswers;  // true: XYZ
  int layoutQuestions = 0;

  void SetInstrumentName(std::string_view name) override { instrument = std::string(name); }
  void SetPulseTime(double seconds) override { pulseTime = seconds; }
  void SetUtmZone(std::int32_t zone) override { utmZone = zone; }
  void SwitchSecondaryPotentialOn() override { secondaryPotential = true; }
  std::array<double, 3> AskDistancesFromMidpoint() override {
    ++distanceQuestions;
    return distances;
  }
  // "Select line": the lists shown and the index chosen.
  std::vector<std::vector<std::string>> lineLists;
  int lineChoice = 0;
  int SelectLine(const std::vector<std::string>& entries) override {
    lineLists.push_back(entries);
    return lineChoice;
  }
  // The Zonge "Settings": the survey kind and array shown each time, and the answer.
  struct ZongeAsked {
    int surveyKind;
    std::optional<int> fieldArray;
  };
  std::vector<ZongeAsked> zongeAsked;
  ZongeSettings zongeAnswer;
  ZongeSettings AskZongeSettings(int surveyKind, std::optional<int> fieldArray) override {
    zongeAsked.push_back({surveyKind, fieldArray});
    return zongeAnswer;
  }
  std::string territory, coordinates;
  void SetProjectTerritory(std::string_view text) override { territory = std::string(text); }
  void SetProjectCoordinates(std::string_view text) override { coordinates = std::string(text); }
  bool AskAgiLayoutXYZ() override {
    ++layoutQuestions;
    if (layoutAnswers.empty()) return false;
    const bool xyz = layoutAnswers.front();
    layoutAnswers.pop_front();
    return xyz;
  }
};

// A folder of its own, a hand-off, an open dialog and a recording host.
class ReaderTest : public DataFileTest {
 protected:
  RawImport raw_;
  OpenFileList dialog_;
  ReaderHost host_;
  ImportSession session_{raw_, dialog_, host_};

  void Select(const std::vector<std::string>& paths, int filter = 3) {
    dialog_.files = paths;
    dialog_.fileName = paths.empty() ? std::string() : paths.front();
    dialog_.filterIndex = filter;
  }

  // The messages shown, joined.
  std::string Shown() const {
    std::string all;
    for (const std::string& m : messages_.Messages()) all += m + "\n";
    return all;
  }

  // Opens the files as the open dispatcher does with the filter: its code.
  int Dispatch(const std::vector<std::string>& paths, int filter) {
    Select(paths, filter);
    return DispatchReaders(session_, StandardReaders(), paths.front()).code;
  }

  // A damaged variant of a file: the code and the number of readings it loads, and a
  // text the message must hold ("" for no message at all).
  struct DamagedFile {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;
  };

  // `bad` is `good` with a coordinate of one reading beyond any survey: that reading is
  // left out and counted, the others load as from `good`.
  void ExpectImpossiblePositionLeftOut(const std::string& file, int filter, const std::string& good,
                                       const std::string& bad) {
    raw_ = RawImport();
    ASSERT_EQ(Dispatch({Write(file, good)}, filter), readresult::Data) << Shown();
    const int rows = raw_.RawDataTable.Length();
    EXPECT_EQ(raw_.LeftOut.Total(), 0);
    raw_ = RawImport();
    ASSERT_EQ(Dispatch({Write(file, bad)}, filter), readresult::Data) << Shown();
    EXPECT_EQ(raw_.RawDataTable.Length(), rows - 1);
    EXPECT_EQ(LeftOutText(raw_.LeftOut), "1 reading with an impossible electrode position")
        << Shown();
  }

  // Each variant written as `file` and opened with the filter, on a fresh hand-off: a
  // message names the file; the instrument is set after a successful read only.
  void ExpectDamagedFiles(const std::string& file, int filter,
                          const std::vector<DamagedFile>& cases,
                          const std::string& instrument = {}) {
    for (const DamagedFile& c : cases) {
      SCOPED_TRACE(c.name);
      messages_.Reset();
      raw_ = RawImport();
      host_.instrument.clear();
      EXPECT_EQ(Dispatch({Write(file, c.bytes)}, filter), c.result);
      EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
      EXPECT_EQ(host_.instrument, c.result < 0 ? std::string() : instrument);
      if (*c.message) {
        EXPECT_NE(Shown().find(file + ": "), std::string::npos) << Shown();
        EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
      } else {
        EXPECT_TRUE(messages_.Messages().empty()) << Shown();
      }
    }
  }
};

// The fields of line k of a converted file.
inline std::vector<std::string> TokensOfLine(const std::string& text, std::size_t k) {
  const std::vector<std::string> lines = SplitTextLines(text);
  if (k >= lines.size()) return {};
  const arofstrM fields = SplitToStrings(lines[k], 0);
  return std::vector<std::string>(fields.begin(), fields.end());
}

inline std::vector<double> NumbersOfLine(const std::string& text, std::size_t k) {
  const std::vector<std::string> lines = SplitTextLines(text);
  if (k >= lines.size()) return {};
  const arofdoubleM n = SplitToDoubles(lines[k], 0);
  return std::vector<double>(n.begin(), n.end());
}

// The numbers of line k match the expected ones within the tolerance.
inline void ExpectNumbers(const std::string& text, std::size_t k,
                          const std::vector<double>& expected, double tolerance = 1e-12) {
  const std::vector<double> n = NumbersOfLine(text, k);
  ASSERT_EQ(n.size(), expected.size()) << "line " << k;
  for (std::size_t i = 0; i < n.size(); ++i)
    EXPECT_NEAR(n[i], expected[i], tolerance) << "line " << k << ", number " << i;
}

// Text with every "\n" made the given line end.
inline std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

// Text with every line given `lead` before it and `tail` after it.
inline std::string WithEveryLine(const std::string& text, const std::string& lead,
                                 const std::string& tail) {
  std::string out;
  for (const std::string& line : SplitTextLines(text)) out += lead + line + tail + "\n";
  return out;
}

}  // namespace qv::testing
