// What follows the data lines of a Res2dInv keyword file: the topography, the fixed
// regions (passed over) and the underwater survey.

#include <algorithm>
#include <cmath>
#include <optional>

#include "dataio/readers/reader_fields.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv::res2dinv {

namespace {

// Answers to "Enter correct water elevation" taken before the level is left as it is.
constexpr int kWaterQuestions = 20;
// Lines of a fixed-region block after its first line.
constexpr int kRegionLinesWithR = 4;
constexpr int kRegionLines = 5;

bool UsablePoint(double x, double z) {
  return std::isfinite(x) && std::isfinite(z) && std::fabs(x) < kLargestPosition &&
         std::fabs(z) < kLargestPosition;
}

struct Surroundings {
  Res2dInvCursor& file;
  const FileHead& head;
  bool batch;
  SharedState& shared;
  FileData& data;
  ReaderLog& log;
  std::string failure;

  void Note(int line, std::string reason) { log.Note(line, std::move(reason), file.Label()); }

  // The next line that holds a single number from lo to hi, as an integer; nothing at
  // the end of the file. `afterData`: lines that look like readings are noted, since
  // they lie beyond the count of data lines.
  std::optional<int> SeekFlag(int lo, int hi, bool afterData = false) {
    std::string line;
    while (file.Next(line)) {
      const arofdoubleM n = Res2dInvNumbers(line);
      if (n.Length() == 1) {
        const int v = RoundedInt(n[0], lo - 1);
        if (v >= lo && v <= hi) return v;
      } else if (afterData && n.Length() >= 3) {
        Note(file.LineNumber(),
             "numbers after the announced data lines, before the topography flag; not read");
      }
    }
    return std::nullopt;
  }

  std::optional<double> Number(std::string_view what) {
    std::string reason;
    const auto v = file.ReadNumber(what, reason);
    if (!v && failure.empty()) failure = reason;
    return v;
  }

  bool Skip() {
    std::string line;
    return file.Next(line);
  }

  // `count` lines of (x, z) after a count line; `unique`: a point whose x is listed
  // already is dropped.
  bool ReadPointList(bool unique) {
    const auto count = Number("number of topography points");
    if (!count) return false;
    const int n = std::max(0, RoundedInt(*count));
    std::string line;
    for (int i = 0; i < n && file.Next(line); ++i) {
      const arofdoubleM p = Res2dInvNumbers(line);
      if (p.Length() != 2) continue;
      if (!UsablePoint(p[0], p[1])) {
        Note(file.LineNumber(), "a topography point off the line; left out");
        continue;
      }
      if (unique)
        data.topography.Add(p[0], p[1]);
      else
        data.topography.Append(p[0], p[1]);
    }
    return true;
  }

  bool ReadTopographyList(int h) {
    if (!ReadPointList(true)) return false;
    if (h == 2) {
      const auto r = Number("number of the first electrode in the topography list");
      if (!r) return false;
      // The list's x are distances along the ground, as the electrode positions are.
      shared.slopeDistances = true;
      const int first = RoundedInt(*r);
      const arofcomplexM& topo = data.topography.Points();
      if (first != 0) {
        if (first >= 1 && first <= topo.Length() && data.HasPositions()) {
          // The first electrode stands at point `first`: the list moves into the
          // electrodes' frame of distances.
          const double shift = data.minPosition - topo[first - 1].re;
          if (shift != 0.0) {
            const arofcomplexM points = CopyComplexes(topo);
            data.topography.Clear();
            for (const complex& p : points) data.topography.Add(p.re + shift, p.im);
          }
        } else {
          Note(file.LineNumber(), "the first electrode's topography point " +
                                      std::to_string(first) + " is not in the list of " +
                                      std::to_string(topo.Length()) + "; not used");
        }
      }
    }
    if (h == 1) shared.slopeDistances = false;
    return true;
  }

  // The general array's electrodes give the topography when they are not all at 0.
  void TakeElevations(bool& separate) {
    const arofcomplexM& points = data.elevations.Points();
    if (points.IsEmpty()) return;
    bool raised = points[0].im != 0.0;
    for (const complex& p : points) raised = raised || p.im != points[0].im;
    if (!raised) return;
    data.topography.Clear();
    for (const complex& p : points) data.topography.Append(p.re, p.im);
    if (head.type == kGeneralArray && head.xLocation == 2) shared.slopeDistances = true;
    separate = true;
  }

  void SkipRegions(int count) {
    std::string line;
    for (int b = 0; b < count && file.Next(line); ++b) {
      const int lines = Contains(LowerCaseAscii(line), "r") ? kRegionLinesWithR : kRegionLines;
      for (int i = 0; i < lines; ++i) Skip();
    }
  }

  void AskWaterLevel() {
    const arofcomplexM& topo = data.topography.Points();
    auto dry = [&] {
      return std::all_of(topo.begin(), topo.end(),
                         [&](const complex& p) { return p.im >= shared.waterLevel; });
    };
    for (int asked = 0; asked < kWaterQuestions && !batch && dry(); ++asked) {
      const std::string current = FormatValue(shared.waterLevel, 0, true);
      const auto answer = platform::InputBox(NameWithoutFolder(log.FileName()),
                                             "Enter correct water elevation", current);
      if (!answer) return;
      const double v = StrToValue(*answer, 0, 0, false);
      if (v == NoValue || !std::isfinite(v)) continue;
      if (*answer == current) return;  // the level is confirmed as it stands
      shared.waterLevel = v;
    }
    if (dry())
      Note(0, "the water level lies below the whole topography; no electrode is under water");
  }

  // The numbers of an underwater block of kind 1: resistivity first, depth fourth.
  bool ReadWaterLayers() {
    std::vector<double> numbers;
    std::string line;
    while (numbers.size() < 5 && file.Next(line)) {
      const std::string lower = LowerCaseAscii(line);
      if (Contains(lower, "number") && Contains(lower, "layers")) {
        Skip();
        Skip();
        continue;
      }
      for (double v : Res2dInvNumbers(line)) numbers.push_back(v);
    }
    if (numbers.size() < 4 || !std::isfinite(numbers[3]) ||
        std::fabs(numbers[3]) >= kLargestPosition) {
      failure = file.Lead() + "the file ends in the description of the water layer";
      return false;
    }
    shared.waterResistivity = numbers[0];
    if (data.topography.Points().IsEmpty()) {
      // A flat bottom under the whole line at the water's depth, the surface at 0.
      if (data.HasPositions()) {
        const double right =
            data.maxPosition > data.minPosition ? data.maxPosition : data.minPosition + 1.0;
        data.topography.Add(data.minPosition, -numbers[3]);
        data.topography.Add(right, -numbers[3]);
      }
      shared.waterLevel = 0.0;
    } else {
      shared.waterLevel = numbers[3];
      AskWaterLevel();
    }
    return true;
  }

  bool ReadWaterSurface(bool onBottom) {
    if (!Skip()) return Ends();
    const auto resistivity = Number("water resistivity");
    if (!resistivity) return false;
    if (!Skip()) return Ends();
    const auto level = Number("water level");
    if (!level) return false;
    if (!ReadPointList(false)) return false;
    shared.waterResistivity = *resistivity;
    shared.waterLevel = *level;
    std::string unused;
    file.ReadNumber("closing number of the water block", unused);  // not used
    if (onBottom) shared.electrodesOnWaterBottom = true;
    return true;
  }

  bool Ends() {
    failure = file.Lead() + "the file ends in the description of the water";
    return false;
  }

  bool Read(bool separate) {
    if (data.elevations.Points().Length() > 2) shared.slopeDistances = true;
    std::optional<int> h = SeekFlag(0, 3, true);
    if (h && (*h == 1 || *h == 2)) {
      if (!ReadTopographyList(*h)) return false;
      h = SeekFlag(0, 1);
    } else {
      TakeElevations(separate);
    }
    if (separate) h = SeekFlag(0, 10);
    if (h && *h >= 1 && *h <= 10) SkipRegions(*h);
    h = SeekFlag(0, 5);
    if (!h || *h < 1) return true;
    if (*h == 1) return ReadWaterLayers();
    if (*h == 2 || *h == 3) return ReadWaterSurface(*h == 3);
    return true;
  }
};

}  // namespace

bool ReadSurroundings(Res2dInvCursor& file, const FileHead& head, const Prescan& scan, bool batch,
                      SharedState& shared, FileData& data, ReaderLog& log, std::string& failure) {
  Surroundings s{file, head, batch, shared, data, log, {}};
  const bool read = s.Read(scan.separate);
  if (!read) failure = s.failure;
  return read;
}

}  // namespace qv::res2dinv
