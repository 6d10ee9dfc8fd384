/*
 * Reads a text file of gravity and magnetic readings and turns it into survey points. ReadGMFile
 * maps the header words to row elements and then takes the lines in order: keywords change the
 * running defaults or append a settings record, and a data row fills the columns the file lacks
 * from the defaults in force at that moment, so the order of lines matters. The outcome waits in
 * GMImportTables until StoreGMRows sorts the rows and writes them into a survey. A failure of the
 * whole file gives -1 and an error text, while trouble in single rows is collected as notes.
 */
#include "methods/gm_file.h"

#include <algorithm>
#include <cmath>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Lower(std::string_view text) {
  std::string s(text);
  // Only the letters A to Z change; other bytes, such as those of UTF-8 characters, stay as they
  // are.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Rounds halves to the even neighbour (the default floating-point rounding).
double RoundEven(double v) {
  return std::nearbyint(v);
}
// The same as an integer; outside the integer range (a damaged field) 0.
std::int32_t RoundToInt(double v) {
  const double r = RoundEven(v);
  // A NaN fails the comparison as well and gives 0. Halves go to the even side: 2.5 becomes 2 and
  // 3.5 becomes 4.
  return std::fabs(r) < 2147483647.0 ? static_cast<std::int32_t>(r) : 0;
}

std::string Where(const std::string& fileName, int line) {
  return "\"" + fileName + "\", line " + std::to_string(line);
}

// The header's columns by row element (-1 where the file has none).
struct HeaderColumns {
  std::array<int, gmrow::Count> column;
  HeaderColumns() { column.fill(-1); }
};

HeaderColumns ClassifyHeader(std::string_view headerLine) {
  HeaderColumns h;
  const arofstrM words = SplitToStrings(Lower(headerLine), 0);
  for (int i = 0; i < words.Length(); ++i) {
    const std::string& w = words[i];
    auto is = [&](std::initializer_list<const char*> names) {
      return std::any_of(names.begin(), names.end(), [&](const char* n) { return w == n; });
    };
    auto take = [&](int element, bool match) {
      if (!match) return;
      // A later word overwrites an earlier one of the same role: with the header "pos mag mg" the
      // magnetic values come from column 2.
      h.column[element] = i;
    };
    take(gmrow::Line, Contains(w, "prof") || w == "line");
    take(gmrow::X, Contains(w, "xpos") || w == "x");
    take(gmrow::Station, Contains(w, "pick") || is({"station", "number"}));
    take(gmrow::Y, Contains(w, "ypos") || w == "y");
    take(gmrow::Z, Contains(w, "zpos") || w == "z");
    take(gmrow::GravHeight, Contains(w, "gheight") || w == "galt");
    take(gmrow::MagHeight, Contains(w, "mheight") || w == "malt");
    take(gmrow::Pos, is({"linepos", "pos", "prpos"}));
    take(gmrow::Mag, is({"mag", "mg"}));
    take(gmrow::Grav, is({"grav", "gr"}));
    take(gmrow::GravWeight, is({"grav_w", "gr_w"}));
    take(gmrow::MagWeight, is({"mag_w", "mg_w"}));
    take(gmrow::GravComponent, is({"gcomp", "gcomponent"}));
    take(gmrow::MagComponent, is({"mcomp", "mcomponent"}));
  }
  return h;
}

// The defaults that keyword lines set for the rows after them.
struct RowDefaults {
  // These values hold until a keyword line changes them; the bases start at 1, everything else at
  // 0.
  double gravHeight = 0.0, magHeight = 0.0;
  double gravComponent = 0.0, magComponent = 0.0;
  double gravHeightType = 0.0, magHeightType = 0.0;
  double gravLevel = 0.0, magLevel = 0.0;
  double gravBase = 1.0, magBase = 1.0;
};

// Applies the keyword tests of one line; true when one of them matched.
bool ApplyKeywords(const std::string& line, RowDefaults& d, DynArray<econrec>& settings) {
  // Each keyword is looked for anywhere in the line, and apart from the borehole and level pairs
  // the tests are independent, so one line can set several defaults.
  bool any = false;
  auto has = [&](const char* k) {
    const bool found = Contains(line, k);
    any = any || found;
    return found;
  };
  auto value = [&](const char* k) { return HeaderValue(line, k); };
  auto record = [&](int index, double v) {
    econrec r;
    // An index of -1 sets no value and is used for a record that carries only coordinates.
    if (index >= 0) r.Settings[index] = v;
    // The pointer returned below leads into this array, so it must be used before the next Append,
    // which may move the elements.
    settings.Append(r);
    return &settings[settings.High()];
  };
  if (has("geocoord")) {
    std::string numbers = line;
    std::replace(numbers.begin(), numbers.end(), '=', ' ');
    std::replace(numbers.begin(), numbers.end(), ':', ' ');
    record(-1, 0.0)->Coords = SplitToComplexes(numbers, 0);
  }
  if (has("inclin")) record(0, value("inclin"));
  if (has("declin")) record(1, value("declin"));
  if (has("field")) record(2, value("field"));
  if (has("azim")) record(3, value("azim"));
  if (has("gheight")) d.gravHeight = value("gheight");
  if (has("mheight")) d.magHeight = value("mheight");
  if (has("gtypeh")) d.gravHeightType = value("gtypeh");
  if (has("mtypeh")) d.magHeightType = value("mtypeh");
  if (has("gbase")) d.gravBase = value("gbase");
  if (has("mbase")) d.magBase = value("mbase");
  // A borehole value takes precedence: when both words are in the line, the level is ignored.
  if (has("gborehole"))
    d.gravLevel = value("gborehole");
  else if (has("glevel"))
    d.gravLevel = value("glevel");
  if (has("mborehole"))
    d.magLevel = value("mborehole");
  else if (has("mlevel"))
    d.magLevel = value("mlevel");
  if (has("gcomp")) d.gravComponent = value("gcomp");
  if (has("mcomp")) d.magComponent = value("mcomp");
  return any;
}

}  // namespace

double HeaderValue(std::string_view line, std::string_view keyword) {
  std::string copy(line);
  // Turned into blanks so that "gbase=5", "gbase: 5" and "gbase 5" all split into the keyword and
  // its value.
  std::replace(copy.begin(), copy.end(), '=', ' ');
  std::replace(copy.begin(), copy.end(), ':', ' ');
  const arofstrM words = SplitToStrings(copy, 0);
  double result = NoValue;
  // The value is the word after the one containing the keyword: "inclination: 65 declination: 5"
  // gives 65 for "inclin" and 5 for "declin". The last match wins, and a keyword at the very end
  // of the line gives no value.
  for (int i = 0; i + 1 < words.Length(); ++i)
    if (Contains(words[i], keyword)) result = StrToValue(words[i + 1]);
  return result;
}

int ReadGMFile(const std::string& fileName, GMImportTables& tables, std::string& error) {
  // Emptied first, so nothing from an earlier import remains, even when this one fails.
  tables = GMImportTables();
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    error = "Cannot read \"" + fileName + "\".";
    return -1;
  }
  if (lines->empty()) {
    error = "\"" + fileName + "\" is empty.";
    return -1;
  }
  const HeaderColumns h = ClassifyHeader((*lines)[0]);
  if (h.column[gmrow::Pos] < 0) {
    error = Where(fileName, 1) + ": the header names no position column (pos, prpos or linepos).";
    return -1;
  }
  if (h.column[gmrow::Grav] < 0 && h.column[gmrow::Mag] < 0) {
    error = Where(fileName, 1) + ": the header names no gravity (grav) or magnetic (mag) column.";
    return -1;
  }
  int widest = 0;
  // The highest named column decides, not the number of names: "x pos note mag" needs 4 fields,
  // while "pos mag note" needs only 2 because nothing reads the last one.
  for (const int c : h.column) widest = std::max(widest, c + 1);

  RowDefaults d;
  for (int i = 1; i < static_cast<int>(lines->size()); ++i) {
    const std::string& line = (*lines)[i];
    // The line with "topo" is still handled like the others; the loop ends after it, and what
    // follows is not read as data.
    const bool last = Contains(line, "topo");
    // Runs before the row is built, so a keyword on a data line already applies to that same row.
    const bool keyword = ApplyKeywords(line, d, tables.GMLineSettings);
    const arofstrM words = SplitToStrings(line, 0);
    if (!words.IsEmpty()) {
      // A row holds every column the header names. (Counting the header's matches
      // instead would miss columns past that count, and a word that names two roles
      // would ask for a column the file does not have.)
      if (words.Length() < widest) {
        // Keyword lines and the topography line are often shorter than a row, so they are passed
        // over without a note.
        if (!keyword && !last)
          tables.Notes.push_back(Where(fileName, i + 1) + ": the row has " +
                                 std::to_string(words.Length()) + " fields, the header " +
                                 std::to_string(widest) + "; left out.");
      } else {
        std::array<double, gmrow::Count> row;
        row.fill(NoValue);
        for (int e = 0; e < gmrow::Count; ++e) {
          if (h.column[e] < 0) continue;
          const std::string& word = words[h.column[e]];
          row[e] = StrToValue(word);
          // "*" and "-" are the accepted marks for a missing value. A bad position gets no note
          // here because the position test below reports it.
          if (row[e] == NoValue && word != "*" && word != "-" && !keyword && e != gmrow::Pos)
            tables.Notes.push_back(Where(fileName, i + 1) + ": \"" + word +
                                   "\" is not a number; read as no value.");
        }
        // Fills only what the file has no column for; a "*" in an existing column stays without a
        // value and does not take the default.
        auto fill = [&](int e, double v) {
          if (h.column[e] < 0) row[e] = v;
        };
        fill(gmrow::Line, 0.0);
        fill(gmrow::GravHeight, d.gravHeight);
        fill(gmrow::MagHeight, d.magHeight);
        fill(gmrow::GravComponent, d.gravComponent);
        fill(gmrow::MagComponent, d.magComponent);
        fill(gmrow::GravWeight, 1.0);
        fill(gmrow::MagWeight, 1.0);
        // ClassifyHeader assigns no column to these six elements, so they come from the keyword
        // defaults alone.
        row[gmrow::GravLevel] = d.gravLevel;
        row[gmrow::MagLevel] = d.magLevel;
        row[gmrow::GravHeightType] = d.gravHeightType;
        row[gmrow::MagHeightType] = d.magHeightType;
        row[gmrow::GravBase] = d.gravBase;
        row[gmrow::MagBase] = d.magBase;
        // A row without a position has no place on the line.
        if (row[gmrow::Pos] == NoValue) {
          if (!keyword) tables.Notes.push_back(Where(fileName, i + 1) + ": no position; left out.");
        } else {
          tables.GMImportRows.Append(row);
          DynArray<econrec>& s = tables.GMLineSettings;
          if (!s.IsEmpty() && s[s.High()].Line == kUnboundLine) s[s.High()].Line = row[gmrow::Line];
        }
      }
    }
    if (last) break;
  }
  // The notes gathered so far stay in the tables and can explain why the rows were left out.
  if (tables.GMImportRows.Length() < 2) {
    error = "\"" + fileName + "\": fewer than two data rows.";
    return -1;
  }
  return 0;
}

void StoreGMRows(bool append, const GMImportTables& tables, survey& target) {
  std::vector<std::array<double, gmrow::Count>> rows = tables.GMImportRows.ToVector();
  // Rows are ordered by line, then station, then position. Without a station column every row
  // holds the same NoValue there, so the position decides; full ties keep their file order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a[gmrow::Line] != b[gmrow::Line]) return a[gmrow::Line] < b[gmrow::Line];
    if (a[gmrow::Station] != b[gmrow::Station]) return a[gmrow::Station] < b[gmrow::Station];
    return a[gmrow::Pos] < b[gmrow::Pos];
  });

  arofdoubleM& settings = target.GMFieldSettings;
  for (const econrec& r : tables.GMLineSettings) {
    if (r.Line == kUnboundLine) continue;
    // Limited both by the target's length and by index 15. Records are applied in order, so a
    // later one replaces an earlier value, and an entry without a value leaves the setting alone.
    for (int j = 0; j <= std::min(settings.High(), 15); ++j)
      if (r.Settings[j] != NoValue) settings[j] = r.Settings[j];
  }

  if (target.GMPoints.IsEmpty()) target.GravitySurvey = target.MagneticSurvey = false;
  // The new rows go after the existing points when appending; the sort above covers the new rows
  // only and does not merge the two sets.
  DynArray<obs> points = append ? target.GMPoints.Clone() : DynArray<obs>();
  for (const auto& row : rows) {
    obs p;
    p.X = row[gmrow::X];
    p.Y = row[gmrow::Y];
    p.Z = row[gmrow::Z];
    p.Pos = row[gmrow::Pos];
    // Reached when a height column holds no number or a height keyword had no value. A file that
    // never mentions heights arrives here with 0 from RowDefaults and keeps it.
    p.GravHeight = row[gmrow::GravHeight] == NoValue ? 0.1 : row[gmrow::GravHeight];
    p.MagHeight = row[gmrow::MagHeight] == NoValue ? 2.0 : row[gmrow::MagHeight];
    p.GravObs = p.GravObsRaw = row[gmrow::Grav];
    p.MagObs = p.MagObsRaw = row[gmrow::Mag];
    p.GravCalc = p.MagCalc = NoValue;  // not computed yet
    p.GravWeight = row[gmrow::GravWeight];
    p.MagWeight = row[gmrow::MagWeight];
    p.GravComponent = RoundToInt(row[gmrow::GravComponent]);
    p.MagComponent = RoundToInt(row[gmrow::MagComponent]);
    p.GravHeightType = RoundToInt(row[gmrow::GravHeightType]);
    p.MagHeightType = RoundToInt(row[gmrow::MagHeightType]);
    // The bases stay floating-point, so the integer limit of RoundToInt does not apply to them.
    p.GravBase = RoundEven(row[gmrow::GravBase]);
    p.MagBase = RoundEven(row[gmrow::MagBase]);
    p.Line = row[gmrow::Line];
    // Tested on the stored height, after a missing one was replaced; a negative height marks a
    // reading below the surface.
    p.GravBelowSurface = p.GravHeight < 0;
    p.MagBelowSurface = p.MagHeight < 0;
    points.Append(p);
    // One reading with a value is enough to raise the flag; a column holding nothing but missing
    // values does not raise it.
    if (row[gmrow::Grav] != NoValue) target.GravitySurvey = true;
    if (row[gmrow::Mag] != NoValue) target.MagneticSurvey = true;
  }
  // Assigned once all rows are converted, so the loop never works on the survey's own array.
  target.GMPoints = points;
}

}  // namespace qv
