/*
 * Stores boundary lines in a text file and reads them back, and turns isolines into map positions
 * and clipboard rows. Each boundary takes two lines of the file: its x and z numbers in pairs,
 * then the text of its look. The reader steps through the file two lines at a time, so a missing
 * or extra line would shift everything after it. It collects into a local list and hands this over
 * only when the whole file has been accepted.
 */
#include "mainwindow/apriori_boundaries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

// A ".bnd" file of a thousand lines of a thousand points is some 50 MB; anything larger
// is no boundary file and is not read into memory.
constexpr std::streamoff kLargestFile = 64 << 20;
// A number written by the program has 23 characters; a look some hundreds.
constexpr std::size_t kLongestNumberField = 64;
constexpr std::size_t kLongestLook = 64 << 10;

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// "nan", "inf" or "infinity" with an optional sign, in any case.
bool NamesNonFinite(std::string_view field) {
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) field.remove_prefix(1);
  std::string lower(field);
  // The cast matters because tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

// The numbers of one points line, as SplitToDoubles reads them; false with the reason
// for a field the line must not hold.
bool ReadNumberLine(std::string_view line, arofdoubleM& numbers, std::string& why) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlankOrTab(line[i])) ++i;
    std::size_t end = i;
    while (end < line.size() && !IsBlankOrTab(line[end])) ++end;
    const std::string_view field = line.substr(i, end - i);
    i = end;
    // Blanks at the end of a line leave an empty last field; the writer puts a space after each
    // number, so this is the normal case.
    if (field.empty()) continue;
    if (field.size() > kLongestNumberField) {
      why = "a field longer than " + std::to_string(kLongestNumberField) + " characters";
      return false;
    }
    if (NamesNonFinite(field)) {
      why = "a number that is not finite";
      return false;
    }
    // Text that is written like a number but reads as none (1e999) would shift the
    // pairs of x and z that follow.
    const bool numeric =
        std::all_of(field.begin(), field.end(),
                    [](char c) {
                      return std::string_view("0123456789+-.,eE").find(c) != std::string_view::npos;
                    }) &&
        std::any_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Only fields made of number characters with at least one digit are tested. Other text, such
    // as a word or a lone "-", is left to SplitToDoubles.
    if (numeric && SplitToDoubles(field, 0).IsEmpty()) {
      why = "a number out of range";
      return false;
    }
  }
  numbers = SplitToDoubles(line, 0);
  // NoValue stands for a missing value, so a coordinate equal to it is refused as well.
  for (const double v : numbers)
    if (!std::isfinite(v) || v == NoValue) {
      why = "a number out of range";
      return false;
    }
  return true;
}

std::string Located(const std::string& fileName, int line, const std::string& why) {
  return "The boundary file " + fileName + " cannot be read: line " + std::to_string(line) +
         " holds " + why + ".";
}

}  // namespace

// Lines with fewer than two points are dropped, so an index into the result need not match the
// index in lines.
ararofcomplexM GetBoundaryPoints(const DynArray<BoundaryLine>& lines) {
  ararofcomplexM out;
  for (const BoundaryLine& line : lines)
    if (line.points.Length() >= 2) out.Append(line.points.Clone());
  return out;
}

std::string BoundaryFileName(const std::string& chosen) {
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t dot = chosen.find_last_of('.');
  // A dot counts only behind the last slash: "a/b.txt" becomes "a/b.bnd", while "a.b/c" becomes
  // "a.b/c.bnd".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? chosen.substr(0, dot) : chosen) + ".bnd";
}

// Writes two lines even for a boundary without points or look, which keeps the pairing. seriesText
// must not contain a line break for the same reason.
std::string BoundaryFileText(const DynArray<BoundaryLine>& lines) {
  std::string text;
  for (const BoundaryLine& line : lines) {
    for (const complex& p : line.points) {
      text += DefaultRealText(p.re);
      text += ' ';
      text += DefaultRealText(p.im);
      text += ' ';
    }
    text += "\r\n";
    text += line.seriesText;
    text += "\r\n";
  }
  return text;
}

bool WriteBoundaryFile(const std::string& fileName, const DynArray<BoundaryLine>& lines) {
  return platform::WriteFileReplacing(fileName, BoundaryFileText(lines));
}

// On failure error names the reason and lines keeps its contents.
bool ReadBoundaryFile(const std::string& fileName, const BoundaryLookCheck& lookReadable,
                      DynArray<BoundaryLine>& lines, std::string& error) {
  // Binary mode keeps line ends as they are stored, so a '\r' is removed below and files with
  // either kind of line end can be read.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    error = "The boundary file " + fileName + " cannot be opened.";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the size cannot be found, which is refused with the same message.
  if (size < 0 || size > kLargestFile) {
    error = "The boundary file " + fileName + " is too large to be a boundary file.";
    return false;
  }
  in.seekg(0);
  std::vector<std::string> text;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.push_back(std::move(line));
  }

  DynArray<BoundaryLine> read;
  for (std::size_t k = 0; k < text.size(); k += 2) {
    const int numberLine = static_cast<int>(k) + 1;
    arofdoubleM numbers;
    std::string why;
    if (!ReadNumberLine(text[k], numbers, why)) {
      error = Located(fileName, numberLine, why);
      return false;
    }
    // Stands before the check for a missing look, so a blank line at the end of the file is no
    // error.
    if (numbers.Length() < 2) continue;  // with its look, if any
    if (k + 1 >= text.size()) {
      error = "The boundary file " + fileName + " ends after line " + std::to_string(numberLine) +
              ", before the look of its boundary.";
      return false;
    }
    const std::string& look = text[k + 1];
    if (look.size() > kLongestLook) {
      error = Located(fileName, numberLine + 1,
                      "a look longer than " + std::to_string(kLongestLook) + " characters");
      return false;
    }
    // An empty look is accepted without asking, and without a check function any look within the
    // length limit passes.
    if (!look.empty() && lookReadable && !lookReadable(look)) {
      error = Located(fileName, numberLine + 1, "a look the boundary line cannot take");
      return false;
    }
    BoundaryLine line;
    line.seriesText = look;
    // A last number without a partner is dropped: five numbers give two points.
    for (int i = 0; i + 1 < numbers.Length(); i += 2)
      line.points.Append(complex{numbers[i], numbers[i + 1]});
    read.Append(std::move(line));
  }
  lines = read;
  return true;
}

std::vector<PlanPoint> IsolineGeographicPoints(const arofcomplexM& polyline,
                                               const arofcomplexM& geoCoords,
                                               const arofdoubleM& xNodes) {
  std::vector<PlanPoint> out;
  if (geoCoords.Length() < 2 || xNodes.Length() < 2) return out;
  const double first = xNodes[0], span = xNodes[xNodes.High()] - first;
  // A single x position has no span to measure along.
  if (!(span != 0.0) || !std::isfinite(span)) return out;
  std::vector<PlanPoint> line;
  for (const complex& g : geoCoords) line.push_back({g.re, g.im});
  // The position is a fraction of the x range: with nodes from 0 to 100, x 25 is looked up at 0.25
  // of the line. Points outside the nodes give fractions below 0 or above 1; descending nodes work
  // too, as both differences change sign.
  for (const complex& p : polyline) out.push_back(PolylinePointAt(line, (p.re - first) / span));
  return out;
}

std::string IsolineClipboardText(const arofcomplexM& polyline, const std::vector<PlanPoint>& geo,
                                 double value, double valueFactor, double verticalOffset) {
  // Geographic columns need one position for each point; with any other count the rows have just
  // three columns.
  const bool withGeo = !geo.empty() && geo.size() == static_cast<std::size_t>(polyline.Length());
  std::string text;
  for (int i = 0; i < polyline.Length(); ++i) {
    // The vertical value is shifted first and then negated: 5 with an offset of 2 is written as
    // -7.
    std::vector<double> row = {polyline[i].re, -(polyline[i].im + verticalOffset),
                               value * valueFactor};
    if (withGeo) {
      row.push_back(geo[static_cast<std::size_t>(i)].x);
      row.push_back(geo[static_cast<std::size_t>(i)].y);
    }
    for (std::size_t k = 0; k < row.size(); ++k) {
      text += ValueToText(row[k], 15);
      text += k + 1 < row.size() ? "\t" : "\r\n";
    }
  }
  return text;
}

}  // namespace qv
