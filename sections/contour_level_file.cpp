/*
 * Writes contour levels as level-file text and reads level or colour files back. ReadLevelsFile
 * picks the parser by extension, loads the lines and passes them to ReadLvl or ReadClr, which feed
 * a LevelCollector level by level. The collector checks order and count, remembers the first
 * problem, and its Finish replaces the caller's set only if a level was accepted. Bad lines
 * therefore do not stop the reading; they are reported beside the result.
 */
#include "sections/contour_level_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <vector>

#include "numeric/number_text.h"
#include "sections/contour_level_text.h"

namespace qv {
namespace {

// A level file of a thousand levels is some 100 kB; anything far larger is no level
// file and is not read into memory.
constexpr std::streamoff kLargestFile = 4 << 20;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory name, so "a.lvl/data" has no extension.
  // Otherwise the result includes the dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(name.substr(dot));
}

// The lines of the file without their ends (LF or CR LF); false with the reason when
// it cannot be read.
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines, std::string& why) {
  // Binary mode keeps the CR of a CR LF ending, which is removed from each line below.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    why = "the file cannot be opened";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The size is measured by seeking to the end, hence the seek back to the start before the lines
  // are read.
  if (size > kLargestFile) {
    why = "the file is too large for a level file";
    return false;
  }
  in.seekg(0);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool Blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](unsigned char c) { return c == ' ' || c == '\t'; });
}

// Printable text of a field for a message: bytes that are no printable character
// become "?", and a long field is cut.
std::string Quoted(std::string_view field) {
  std::string text;
  for (unsigned char c : field.substr(0, 40)) text.push_back(c >= 32 && c < 127 ? char(c) : '?');
  if (field.size() > 40) text += "...";
  return "\"" + text + "\"";
}

// Matches part of a name, so "fgcolor" finds the column "ffgcolor". The header must already be in
// lower case; the fallback serves when no column matches.
int ColumnOf(const arofstrM& header, std::string_view name, int fallback) {
  for (int i = 0; i < header.Length(); ++i)
    if (header[i].find(name) != std::string::npos) return i;
  return fallback;
}

// Collects the levels of one file and the first problem met.
class LevelCollector {
 public:
  explicit LevelCollector(const std::string& fileName) : fileName_(fileName) {}

  // False (and the line named) when the level cannot follow the ones before.
  bool Add(int lineNumber, double value, std::int32_t isoline, std::int32_t interval,
           bool visible) {
    if (value == NoValue || !std::isfinite(value)) return Refuse(lineNumber, "no level value");
    // Only a drop is refused; a level equal to the one before it is accepted.
    if (!levels_.empty() && value < levels_.back())
      return Refuse(lineNumber, "the level lies below the one before it");
    if (static_cast<int>(levels_.size()) >= LevelFileLevelLimit)
      return Refuse(lineNumber, "more than " + std::to_string(LevelFileLevelLimit) + " levels");
    // The four lists grow together and keep equal lengths, which Finish relies on when it builds
    // the set.
    levels_.push_back(value);
    isolines_.push_back(isoline);
    intervals_.push_back(interval);
    visible_.push_back(visible);
    return true;
  }

  // A line that is read with a stand-in for one of its fields.
  void Note(int lineNumber, const std::string& reason) { Remember(lineNumber, reason); }

  // Counts the line as left out, which Note does not. It returns false so that Add can pass the
  // refusal straight on.
  bool Refuse(int lineNumber, const std::string& reason) {
    ++leftOut_;
    Remember(lineNumber, reason);
    return false;
  }

  // Three outcomes: no level gives ok false and leaves target alone; levels with a problem give ok
  // true and a message as well; otherwise the message stays empty.
  LevelFileReading Finish(ContourLevelSet& target) const {
    LevelFileReading result;
    if (levels_.empty()) {
      result.problem = fileName_ + ": no contour level could be read" +
                       (firstProblem_.empty() ? std::string(".") : " (" + firstProblem_ + ").");
      return result;
    }
    if (!firstProblem_.empty()) {
      result.problem = fileName_ + ", " + firstProblem_;
      if (leftOut_ > 0) result.problem += "; " + std::to_string(leftOut_) + " line(s) left out";
      result.problem += ".";
    }
    ContourLevelSet read;
    read.Levels = arofdoubleM::FromVector(levels_);
    read.IsolineColors = arofintM::FromVector(isolines_);
    std::vector<std::int32_t> intervals = intervals_;
    // back() is valid because intervals_ is as long as levels_, which is not empty here. Two
    // levels thus give three interval colours.
    intervals.push_back(intervals.back());
    read.IntervalColors = arofintM::FromVector(intervals);
    read.LevelVisible = arofboolM(static_cast<int>(visible_.size()));
    for (size_t i = 0; i < visible_.size(); ++i)
      read.LevelVisible[static_cast<int>(i)] = visible_[i];
    // Assigned only once the whole set is built, so the caller does not see a partly read one.
    target = read;
    result.ok = true;
    return result;
  }

 private:
  void Remember(int lineNumber, const std::string& reason) {
    if (firstProblem_.empty()) firstProblem_ = "line " + std::to_string(lineNumber) + ": " + reason;
  }

  std::string fileName_;
  std::vector<double> levels_;
  std::vector<std::int32_t> isolines_, intervals_;
  std::vector<bool> visible_;
  std::string firstProblem_;
  int leftOut_ = 0;
};

void ReadLvl(const std::vector<std::string>& lines, double valueFactor, LevelCollector& out) {
  // Only the first three letters count, in either case, so "LVL2" and "lvl3" both pass.
  if (lines.empty() || Lower(lines[0]).rfind("lvl", 0) != 0) {
    out.Refuse(1, "the file does not begin with \"LVL\"");
    return;
  }
  // The second line names the columns. The fallbacks 5, 2 and 3 are the positions that
  // LevelsFileText writes.
  const arofstrM header = lines.size() > 1 ? SplitToStrings(Lower(lines[1]), 0) : arofstrM();
  const int fillColumn = ColumnOf(header, "fgcolor", 5);
  const int lineColumn = ColumnOf(header, "lcolor", 2);
  const int styleColumn = ColumnOf(header, "lstyle", 3);
  // Levels start on the third line; the reported number is the index plus one.
  for (size_t i = 2; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i) + 1;
    if (Blank(lines[i])) continue;
    // Quoted fields stay whole, so a colour such as "R0 G0 B255" takes one column and the later
    // columns keep their positions.
    const arofstrM fields = SplitQuoted(lines[i]);
    if (fields.IsEmpty()) continue;  // nothing but quotes
    const double value = StrToValue(fields[0]);
    // A colour that cannot be read is drawn black; the level itself is kept.
    auto colorOf = [&](int column) -> std::int32_t {
      if (column >= fields.Length()) {
        out.Note(lineNumber,
                 "colour column " + std::to_string(column + 1) + " missing, taken as black");
        return 0;
      }
      if (const auto color = ColorFromText(fields[column])) return *color;
      out.Note(lineNumber, "unknown colour " + Quoted(fields[column]) + ", taken as black");
      return 0;
    };
    // Refused before the colours are looked at, so the line is reported for its missing value and
    // the no-value mark is not divided.
    if (value == NoValue) {
      out.Refuse(lineNumber, "no level value in front (" + Quoted(fields[0]) + ")");
      continue;
    }
    const bool visible =
        styleColumn >= fields.Length() || Lower(fields[styleColumn]) != "invisible";
    // Dividing undoes the multiplication in LevelsFileText. The colours are evaluated before Add
    // runs, so a colour problem is remembered ahead of a refusal of the same line.
    out.Add(lineNumber, value / valueFactor, colorOf(lineColumn), colorOf(fillColumn), visible);
  }
}

std::int32_t Channel(double v) {
  // Tested before the cast, as a NaN has no integer value. Others are clamped and rounded: 300
  // becomes 255 and 127.5 becomes 128.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(v, 0.0, 255.0)));
}

void ReadClr(const std::vector<std::string>& lines, LevelCollector& out) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const arofdoubleM v = SplitToDoubles(lines[i], 0);
    // Lines with fewer than four numbers are passed over without a message or a count.
    if (v.Length() < 4) continue;  // the colour map's header and blank lines
    // The value is taken as it stands, the isoline is black and visible, and red goes into the
    // lowest byte.
    out.Add(static_cast<int>(i) + 1, v[0], 0,
            Channel(v[1]) + 256 * Channel(v[2]) + 65536 * Channel(v[3]), true);
  }
}

}  // namespace

std::string LevelsFileText(const arofdoubleM& levels, const arofintM& intervalColors,
                           const arofintM& isolineColors, const arofboolM& levelVisible,
                           double valueFactor) {
  std::string text = "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n";
  for (int i = 0; i < levels.Length(); ++i) {
    const std::int32_t isoline = i < isolineColors.Length() ? isolineColors[i] : 0;
    const std::int32_t interval = i < intervalColors.Length() ? intervalColors[i] : 0;
    // A list shorter than the levels is allowed: the index tests here supply black or visible for
    // the rest.
    const bool visible = i >= levelVisible.Length() || levelVisible[i];
    text += DefaultRealText(levels[i] * valueFactor);
    // The column order must agree with the fallback positions in ReadLvl: value, flag, isoline
    // colour, style, width, interval colour.
    text += i == 0 ? " 1 " : " 0 ";
    text += LevelFileColorText(isoline);
    text += visible ? " \"Solid\" 0 " : " \"Invisible\" 0 ";
    text += LevelFileColorText(interval);
    text += " \"Black\" \"Solid\" 1 1 1\n";
  }
  return text;
}

LevelFileReading ReadLevelsFile(const std::string& fileName, double valueFactor,
                                ContourLevelSet& levels) {
  const std::string ext = LowerExtension(fileName);
  // A part of the extension is enough, so ".lvl2" is read as a level file; if both marks occur,
  // the level format wins.
  const bool lvl = ext.find("lvl") != std::string::npos;
  const bool clr = ext.find("clr") != std::string::npos;
  LevelFileReading result;
  if (!lvl && !clr) {
    result.problem = fileName + ": not a level (.lvl) or colour (.clr) file.";
    return result;
  }
  std::vector<std::string> lines;
  std::string why;
  if (!ReadLines(fileName, lines, why)) {
    result.problem = fileName + ": " + why + ".";
    return result;
  }
  // ReadLvl divides by the factor, so zero or a non-finite one is replaced by 1.
  if (valueFactor == 0 || !std::isfinite(valueFactor)) valueFactor = 1.0;
  LevelCollector collector(fileName);
  if (lvl) {
    ReadLvl(lines, valueFactor, collector);
  } else {
    ReadClr(lines, collector);
  }
  return collector.Finish(levels);
}

}  // namespace qv
