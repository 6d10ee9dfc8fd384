/*
 * Writes a polygon model as a block of text lines and reads such a block back. Saving can keep
 * lines of the existing file ahead of the block. Reading looks for the header line, takes the unit
 * factor from it, then walks the rest with a cursor that knows its line number and holds the error
 * text. Data is found by its position alone, so a change to the order of lines or fields has to be
 * made in both the writer and the reader.
 */
#include "modeltools/polygon_model_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {
namespace {

// Takes the place of blanks inside a caption, because blanks separate the fields of a parameter
// line.
constexpr char kCaptionBlank = '\xA6';

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ShortValue(double value, int decimals) {
  return FormatValue(value, decimals, true);
}

// A decimal integer field: optional "-", digits, in the integer range.
bool ParseIntField(const std::string& field, std::int32_t& value) {
  if (field.empty()) return false;
  std::size_t i = field[0] == '-' || field[0] == '+' ? 1 : 0;
  if (i == field.size()) return false;
  long long v = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    v = v * 10 + (field[i] - '0');
    // Checked at every digit, so v cannot overflow however long the field is. The limit is one
    // above the largest integer to let -2147483648 through; the same digits without a minus are
    // refused below.
    if (v > 2147483648LL) return false;
  }
  if (field[0] == '-') v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::string ParamItem(const PolygonParam& value, int index) {
  if (std::holds_alternative<double>(value)) return ShortValue(std::get<double>(value), 2);
  if (std::holds_alternative<std::int32_t>(value))
    return std::to_string(std::get<std::int32_t>(value));
  if (std::holds_alternative<bool>(value)) return std::get<bool>(value) ? "-1" : "0";
  // The reader accepts only an integer in this field, so a type held as text is written as its
  // number.
  if (index == polyparam::CaptionType && std::holds_alternative<std::string>(value))
    return std::to_string(PolygonParamAsInt(value, 0));
  if (std::holds_alternative<std::string>(value)) {
    const std::string& text = std::get<std::string>(value);
    // An empty field would shift all later ones by a place, so "*" holds the position.
    return text.empty() ? std::string("*") : text;
  }
  return "*";
}

}  // namespace

std::string PolygonParamsToText(aaa params) {
  PolygonParam& caption = params[polyparam::Caption];
  // The parameters are a copy, so the caller's caption is not touched. An unset caption is written
  // as one blank and therefore reads back as a blank, not as the default.
  if (std::holds_alternative<std::monostate>(caption)) {
    caption = std::string(1, kCaptionBlank);
  } else if (std::holds_alternative<std::string>(caption)) {
    std::string text = std::get<std::string>(caption);
    std::replace(text.begin(), text.end(), ' ', kCaptionBlank);
    caption = text;
  }
  std::string line;
  for (int i = 0; i < 40; ++i) {
    line += ParamItem(params[i], i);
    line += ' ';
  }
  return line;
}

bool PolygonParamsFromText(aaa& target, const aaa& defaults, std::string_view text,
                           std::string& error) {
  const arofstrM fields = SplitToStrings(text, 0);
  // Fields 0 to 14 are indexed below without further tests, which is what this minimum covers.
  if (fields.Length() < 15) {
    error = "the polygon parameters line has " + std::to_string(fields.Length()) +
            " fields, at least 15 are needed";
    return false;
  }
  // Fields that are "*" or not read at all (5, 6, 9 and 15 to 19) keep their defaults. The target
  // is assigned only at the end, so a bad field leaves it as it was.
  aaa result = defaults;
  for (int i : {0, 4, 8}) {
    if (fields[i] == "*") continue;
    std::int32_t v = 0;
    if (!ParseIntField(fields[i], v)) {
      error = "field " + std::to_string(i) + " of the polygon parameters (\"" + fields[i] +
              "\") is no integer";
      return false;
    }
    result[i] = v;
  }
  for (int i : {1, 2, 3})
    if (fields[i] != "*") result[i] = fields[i];
  if (fields[7] != "*") {
    std::string caption = fields[7];
    std::replace(caption.begin(), caption.end(), kCaptionBlank, ' ');
    result[7] = caption;
  }
  for (int i = 10; i <= 14; ++i)
    if (fields[i] != "*") result[i] = StrToValue(fields[i]);
  // Here "*" means unset and replaces the default, unlike in the fields before. A line of 25
  // fields sets 20 to 24, and the rest keep their defaults.
  for (int i = 20; i <= std::min(39, fields.High()); ++i)
    result[i] = fields[i] == "*" ? NoValue : StrToValue(fields[i]);
  target = result;
  return true;
}

std::vector<std::string> PolygonModelBlockLines(const PolygonChartModel& model,
                                                std::string_view programName) {
  std::vector<std::string> out;
  out.push_back(std::string(kPolygonBlockHeader) + " " + std::string(programName) + " units:m");
  out.push_back(DefaultRealText(model.h1) + " " + DefaultRealText(model.h2));
  out.push_back(DefaultRealText(model.box.left) + " " + DefaultRealText(model.box.right) + " " +
                DefaultRealText(model.box.top) + " " + DefaultRealText(model.box.bottom));
  out.push_back(std::to_string(model.useTopography ? 1 : 0) + " " +
                std::to_string(model.topographyDepths.Length()));
  std::string topo;
  for (const complex& p : model.topographyDepths)
    topo += DefaultRealText(p.re) + " " + DefaultRealText(p.im) + " ";
  // Written even when there are no points, since the reader steps over exactly two topography
  // lines.
  out.push_back(topo);
  out.push_back(std::to_string(model.nodes.Length()));
  for (const Tnode& n : model.nodes)
    out.push_back(DefaultRealText(n.x) + " " + DefaultRealText(n.z) + " " +
                  std::to_string(n.fixed ? 1 : 0) + " " + std::to_string(n.nodeClass) + " " +
                  std::to_string(n.kind));
  out.push_back(std::to_string(model.polygons.Length()));
  for (const SPolygon& group : model.polygons) {
    out.push_back(std::to_string(group.Length()));
    for (const Polygon& p : group) {
      out.push_back(PolygonParamsToText(p.params));
      std::string ring;
      for (std::int32_t i : p.ring) ring += std::to_string(i) + " ";
      out.push_back(ring);
    }
  }
  out.push_back(std::to_string(model.modelLines.Length()));
  for (const line& l : model.modelLines) {
    std::string points;
    for (const complex& p : l.points) {
      if (!points.empty()) points += ' ';
      points += ShortValue(p.re, 0) + " " + ShortValue(p.im, 0);
    }
    // Each model line takes four text lines, empty ones included; the reader's limit on their
    // count relies on this.
    out.push_back(points);
    std::string values;
    for (double v : l.values) {
      if (!values.empty()) values += ' ';
      values += ShortValue(v, 0);
    }
    out.push_back(values);
    out.push_back(l.name);
    out.push_back(l.styleText);
  }
  out.push_back(kPolygonBlockEnd);
  return out;
}

bool SavePolygonModelFile(const PolygonChartModel& model, const std::string& fileName, int keep,
                          std::string_view programName, std::string& error) {
  std::string content;
  if (keep != 0) {
    std::vector<std::string> old;
    // A file that cannot be read counts as having no lines to keep.
    if (auto read = ReadTextLines(fileName)) old = std::move(*read);
    const std::size_t count = keep < 0 ? old.size() : static_cast<std::size_t>(keep);
    for (std::size_t i = 0; i < count; ++i) {
      if (i < old.size()) content += old[i];
      content += "\r\n";
    }
  }
  for (const std::string& l : PolygonModelBlockLines(model, programName)) content += l + "\r\n";
  error = platform::ReplaceFileContents(fileName, content);
  if (!error.empty()) error = "The file " + fileName + " could not be written: " + error + ".";
  return error.empty();
}

namespace {

// Walks the block line by line and names the line of a fault.
class BlockCursor {
 public:
  // The lines and the file name are held by reference, so both must outlive the cursor.
  BlockCursor(const std::vector<std::string>& lines, std::size_t next, const std::string& file)
      : lines_(lines), next_(next), file_(file) {}
  bool AtEnd() const { return next_ >= lines_.size(); }
  // The minimum keeps the unsigned subtraction from wrapping around.
  std::size_t Remaining() const { return lines_.size() - std::min(next_, lines_.size()); }
  // The next line, or false (with the error) when the file ends.
  bool Next(std::string& out, const char* what) {
    if (AtEnd()) return Fail(lines_.size() + 1, std::string("the file ends before ") + what);
    // After the step, next_ is the one-based number of the line just returned, which is why
    // FailHere can use it as it stands.
    out = lines_[next_++];
    return true;
  }
  // Returns false in every case, so a caller can store the error and leave in one statement.
  bool Fail(std::size_t lineNumber, const std::string& reason) {
    error =
        "The polygon file " + file_ + ", line " + std::to_string(lineNumber) + ": " + reason + ".";
    return false;
  }
  bool FailHere(const std::string& reason) { return Fail(next_, reason); }
  std::string error;

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_;
  const std::string& file_;
};

// A count line: a non-negative integer no larger than `limit` (what the rest of the file
// can hold).
bool ReadCount(BlockCursor& c, const char* what, std::size_t limit, int& count) {
  std::string text;
  if (!c.Next(text, what)) return false;
  const arofintM v = SplitToInts(text, 0);
  if (v.IsEmpty() || v[0] < 0) return c.FailHere(std::string("no count of ") + what);
  // Tested before the caller sizes an array, so a damaged count cannot ask for huge memory. A
  // count that passes but is still too high ends in the error of Next.
  if (static_cast<std::size_t>(v[0]) > limit)
    return c.FailHere(std::string("the count of ") + what + " (" + std::to_string(v[0]) +
                      ") is more than the file holds");
  count = v[0];
  return true;
}

// Fills r.model step by step and leaves it half filled on failure; the caller then discards it.
// The factor and fromSibling must be set beforehand.
bool ReadBlock(BlockCursor& c, const PolygonReadOptions& options, PolygonReadResult& r) {
  PolygonChartModel& m = r.model;
  std::string text;
  if (!c.Next(text, "the header values")) return false;
  const arofdoubleM h = SplitToDoubles(text, 0);
  if (h.IsEmpty()) return c.FailHere("no header value");
  m.h1 = h[0];
  m.h2 = h.Length() > 1 ? h[1] : 0.0;

  if (!c.Next(text, "the model box")) return false;
  const arofdoubleM b = SplitToDoubles(text, 0);
  if (b.Length() < 4) return c.FailHere("the model box needs four numbers");
  const double f = r.factor;
  double s = 0.0;
  if (options.askShift) {
    const std::string prompt =
        "Imported min/max: " + ShortValue(b[0] * f, 0) + "/" + ShortValue(b[1] * f, 0);
    const double v = StrToValue(options.askShift(prompt));
    s = v == NoValue ? 0.0 : v;
  }
  r.shift = s;
  // The factor comes first and the shift is added to x only, so the shift is in the program's own
  // unit: 2 with factor 1000 and shift 50 gives 2050.
  m.box = ModelBox{b[0] * f + s, b[1] * f + s, b[2] * f, b[3] * f};

  // Both lines are stepped over without being stored.
  if (!c.Next(text, "the topography line") || !c.Next(text, "the topography points")) return false;

  int nodeCount = 0;
  if (!ReadCount(c, "nodes", c.Remaining(), nodeCount)) return false;
  m.nodes.SetLength(nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    if (!c.Next(text, "the nodes")) return false;
    const arofdoubleM v = SplitToDoubles(text, 0);
    if (v.Length() < 5) return c.FailHere("a node needs five numbers");
    Tnode& n = m.nodes[i];
    n.x = v[0] * f + s;
    n.z = v[1] * f;
    n.fixed = std::abs(v[2]) >= 0.5 ? 1 : 0;  // rounded to a nonzero integer
    // Clamping first keeps the rounded number within 32 bits, whatever the file says.
    n.nodeClass = static_cast<std::int32_t>(std::lround(std::clamp(v[3], -1e9, 1e9)));
    n.kind = static_cast<std::int32_t>(std::lround(std::clamp(v[4], -1e9, 1e9)));
    if (n.kind < 0 || n.kind > 6) return c.FailHere("a node kind must be 0 to 6");
  }

  int groupCount = 0;
  if (!ReadCount(c, "polygon groups", c.Remaining(), groupCount)) return false;
  if (groupCount < 1) return c.FailHere("the model frame is missing");
  m.polygons.SetLength(groupCount);
  for (int g = 0; g < groupCount; ++g) {
    int polygonCount = 0;
    // A polygon takes two lines, parameters and ring, so at most half the remaining lines can be
    // polygons.
    if (!ReadCount(c, "polygons", c.Remaining() / 2, polygonCount)) return false;
    // Only group 0 must have a polygon, its first being the frame; other groups may be empty.
    if (g == 0 && polygonCount < 1) return c.FailHere("the model frame is missing");
    m.polygons[g].SetLength(polygonCount);
    for (int p = 0; p < polygonCount; ++p) {
      Polygon& poly = m.polygons[g][p];
      if (!c.Next(text, "the polygon parameters")) return false;
      std::string reason;
      if (!PolygonParamsFromText(poly.params, options.defaults, text, reason))
        return c.FailHere(reason);
      if (r.fromSibling) {
        std::swap(poly.params[10], poly.params[12]);
        std::swap(poly.params[11], poly.params[13]);
        // After the swap these slots may hold a default of another type, so anything but a double
        // is turned into one, by way of an integer.
        for (int k : {10, 11})
          if (!std::holds_alternative<double>(poly.params[k]))
            poly.params[k] = static_cast<double>(PolygonParamAsInt(poly.params[k], 0));
      }
      if (!c.Next(text, "the polygon ring")) return false;
      poly.ring = SplitToInts(text, 0);
      if (poly.ring.Length() < 3) return c.FailHere("a polygon ring needs three nodes");
      // Rings are used as indexes into the nodes, so the nodes have to be read before any polygon.
      for (std::int32_t k : poly.ring)
        if (k < 0 || k >= nodeCount)
          return c.FailHere("the ring names node " + std::to_string(k) + " of " +
                            std::to_string(nodeCount));
    }
  }
  const arofintM& frame = m.polygons[0][0].ring;
  // FitPolygonsToBox counts on a frame that passes nodes 0 and 3.
  if (nodeCount < 4 || std::find(frame.begin(), frame.end(), 0) == frame.end() ||
      std::find(frame.begin(), frame.end(), 3) == frame.end())
    return c.FailHere("the model frame does not run through the box corners");

  // A block cut off after its polygons still loads, without model lines.
  int lineCount = 0;
  // At the end of the file the count stays 0 and the read succeeds.
  if (!c.AtEnd() && !ReadCount(c, "model lines", c.Remaining() / 4, lineCount)) return false;
  m.modelLines.SetLength(lineCount);
  for (int i = 0; i < lineCount; ++i) {
    line& l = m.modelLines[i];
    if (!c.Next(text, "the model line points")) return false;
    l.points = SplitToComplexes(text, 0);
    for (complex& p : l.points) p = complex{p.re * f + s, p.im * f};
    if (!c.Next(text, "the model line values")) return false;
    l.values = SplitToDoubles(text, 0);
    if (!c.Next(text, "the model line name") || !c.Next(l.styleText, "the model line style"))
      return false;
    l.name = text;
  }
  return true;
}

}  // namespace

PolygonReadResult ReadPolygonModelLines(const std::vector<std::string>& fileLines,
                                        const std::string& fileName,
                                        const PolygonReadOptions& options) {
  PolygonReadResult r;
  std::size_t header = 0;
  while (header < fileLines.size() &&
         fileLines[header].find(kPolygonBlockHeader) == std::string::npos)
    ++header;
  // Covers both a missing header and one that is the last line; either way `found` stays off and
  // there is no error.
  if (header + 1 >= fileLines.size()) return r;
  r.found = true;
  const std::string head = Lower(fileLines[header]);
  const bool kilometreProgram = Lower(options.programName).find("mt") != std::string::npos;
  // Coordinates are brought to the program's own unit: 1.5 in a kilometre file becomes 1500, and
  // below, 250 in a metre file becomes 0.25. A header without a unit leaves the factor alone.
  if (!kilometreProgram &&
      (head.find("units:km") != std::string::npos || head.find("units: km") != std::string::npos))
    r.factor = 1000.0;
  if (kilometreProgram &&
      (head.find("units:m") != std::string::npos || head.find("units: m") != std::string::npos))
    r.factor = 0.001;
  r.fromSibling = head.find("istelor") != std::string::npos;
  BlockCursor cursor(fileLines, header + 1, fileName);
  if (!ReadBlock(cursor, options, r)) {
    r.error = cursor.error;
    // The half-read model is dropped while `found` stays on, which tells a damaged block from an
    // absent one.
    r.model = PolygonChartModel{};
  }
  return r;
}

PolygonReadResult ReadPolygonModelFile(const std::string& fileName,
                                       const PolygonReadOptions& options) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    PolygonReadResult r;
    // Set although nothing was read, so that the caller reports the error instead of taking the
    // file for one without a block.
    r.found = true;
    r.error = "The polygon file " + fileName + " could not be read.";
    return r;
  }
  return ReadPolygonModelLines(*lines, fileName, options);
}

}  // namespace qv
