/*
 * Turns a text table of shot-receiver times into the store's seismic survey. Lines are
 * lower-cased, the header is found, and usable rows become data while their distinct positions are
 * collected. Those positions are projected through the placement object, or else all data move by
 * one typed shift. Only then is the profile range applied, since it refers to placed coordinates.
 * Sorting makes the data of one shot adjacent, which the grouping loop relies on. The store is
 * written at the very end, so an earlier return leaves it untouched.
 */
#include "layered/first_arrival_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr double kSamePosition = 1e-8;
// Looser than kSamePosition, so a coordinate that was merged into a neighbour up to 1e-8 away
// still finds that neighbour's projected distance.
constexpr double kProjectedPosition = 1e-7;

struct Datum {
  double sx, rx, time, sz, rz;
};

bool Has(const std::string& text, const char* key) {
  return text.find(key) != std::string::npos;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

struct Columns {
  int sx = -1, rx = -1, sz = -1, rz = -1, time = -1;
};

// Matches by substring in the lower-cased header. For the four position columns the last match
// wins, for the time the first: "sx rx fb t0" gives time = 2.
Columns FindColumns(const std::string& header) {
  Columns c;
  const arofstrM fields = SplitToStrings(header, 0);
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    if (Has(f, "sx")) c.sx = i;
    if (Has(f, "rx")) c.rx = i;
    if (Has(f, "sz")) c.sz = i;
    if (Has(f, "rz")) c.rz = i;
    if (c.time < 0)
      for (const char* key : {"fb", "ftb", "ft", "t0", "obs"})
        if (Has(f, key)) c.time = i;
  }
  return c;
}

}  // namespace

std::optional<std::string> FirstArrivalPlacement::AskShift() {
  return platform::InputBox("Set horizontal shift,m", "", "0");
}

bool ReadFirstArrivalTable(const std::string& fileName, double xFrom, double xTo,
                           double depthExtent, RefractionStore& store,
                           FirstArrivalPlacement& placement) {
  std::ifstream file(fileName, std::ios::binary);
  std::stringstream bytes;
  if (file) bytes << file.rdbuf();
  if (!file || file.bad()) {
    platform::ShowMessage("The first-arrival file " + fileName + " could not be read.",
                          platform::MessageKind::Warning);
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(bytes, line);) {
    // The file is opened in binary mode, so the carriage return of a CR LF ending is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Lower(line));
  }
  std::size_t at = 0;
  while (at < lines.size() && !(Has(lines[at], "sx") && Has(lines[at], "rx"))) ++at;
  if (at >= lines.size()) return false;
  const Columns col = FindColumns(lines[at]);
  if (col.sx < 0 || col.rx < 0 || col.time < 0) return false;
  // Depth columns are not counted: with sx, rx, fb, sz in columns 0 to 3, needed is 2 and a line
  // of three fields is kept.
  const int needed = std::max({col.sx, col.rx, col.time});

  std::vector<PlanPoint> spread;
  std::vector<Datum> data;
  std::vector<double> positions;
  const auto addPosition = [&](double p) {
    if (p == NoValue) return;
    for (double q : positions)
      if (std::fabs(q - p) <= kSamePosition) return;
    positions.push_back(p);
  };
  for (++at; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (Has(line, "geocoord") || Has(line, "gcoord")) {
      const arofdoubleM v = SplitToDoubles(line, 0);
      // A later coordinate line replaces an earlier one, and an unpaired last number is ignored.
      spread.clear();
      for (int i = 0; i + 1 < v.Length(); i += 2) spread.push_back({v[i], v[i + 1]});
      continue;
    }
    const arofstrM fields = SplitToStrings(line, 0);
    if (fields.Length() <= needed) continue;
    const auto value = [&](int c) { return StrToValue(fields[c]); };
    // A depth column the line does not reach gives depth 0.
    const auto depth = [&](int c) {
      return c >= 0 && c < fields.Length() ? std::fabs(value(c)) : 0.0;
    };
    const Datum d{value(col.sx), value(col.rx), value(col.time), depth(col.sz), depth(col.rz)};
    if (d.sx == NoValue || d.rx == NoValue || d.sx == d.rx) continue;
    // The negated comparisons here and below also reject a NaN, which fails every ordering test.
    if (d.time == NoValue || !(d.time > 0)) continue;
    if (!(d.sz <= depthExtent) || !(d.rz <= depthExtent)) continue;
    data.push_back(d);
    addPosition(d.sx);
    addPosition(d.rx);
  }
  std::sort(positions.begin(), positions.end());

  bool projected = false;
  if (spread.size() >= 2 && !positions.empty()) {
    const double first = positions.front(), span = positions.back() - first;
    std::vector<PlanPoint> points;
    // Spreads the positions over the polyline in proportion: 0, 50 and 200 are passed as the
    // fractions 0, 0.25 and 1.
    for (double p : positions)
      points.push_back(PolylinePointAt(spread, span > 0 ? (p - first) / span : 0.0));
    const std::optional<std::vector<double>> along = placement.ProjectOnProfile(points);
    // One distance per position is required because moved() uses the index in positions to read
    // the answer.
    if (along && along->size() == positions.size()) {
      const auto moved = [&](double x) {
        for (std::size_t i = 0; i < positions.size(); ++i)
          if (std::fabs(positions[i] - x) <= kProjectedPosition) return (*along)[i];
        return x;
      };
      for (Datum& d : data) {
        d.sx = moved(d.sx);
        d.rx = moved(d.rx);
      }
      projected = true;
    }
  }
  if (!projected && !data.empty()) {
    const std::optional<std::string> answer = placement.AskShift();
    // A cancelled box, NoValue or a non-finite number leaves the data where they are.
    const double shift = answer ? StrToValue(*answer) : NoValue;
    if (shift != NoValue && std::isfinite(shift))
      for (Datum& d : data) {
        d.sx += shift;
        d.rx += shift;
      }
  }
  // A datum goes when either its shot or its receiver is outside; both limits are inclusive. The
  // minimum of three is counted after this.
  std::erase_if(data, [&](const Datum& d) {
    return !(d.sx >= xFrom && d.sx <= xTo && d.rx >= xFrom && d.rx <= xTo);
  });
  if (data.size() < 3) return false;
  // Shot position and depth come first so that each shot forms one run; full ties keep their file
  // order.
  std::stable_sort(data.begin(), data.end(), [](const Datum& a, const Datum& b) {
    if (a.sx != b.sx) return a.sx < b.sx;
    if (a.sz != b.sz) return a.sz < b.sz;
    if (a.rx != b.rx) return a.rx < b.rx;
    return a.rz < b.rz;
  });

  adatasurv survey;
  int index = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Datum& d = data[i];
    // Exact comparison suffices on sorted data: shots at 0, 0 and 10 with equal depth give two
    // shots, with two receivers and one.
    if (i == 0 || d.sx != data[i - 1].sx || d.sz != data[i - 1].sz) {
      aasource shot;
      shot.X = d.sx;
      shot.Depth = d.sz;
      survey.Append(shot);
    }
    aasource& shot = survey[survey.High()];
    shot.RecX.Append(d.rx);
    shot.RecDepth.Append(d.rz);
    shot.Observed.Append(d.time);
    // Every receiver array grows by one per datum and so stays parallel to RecX. Offset and RecZ
    // are not set here; BuildLayerData fills them.
    shot.Calculated.Append(NoValue);
    shot.DataIndex.Append(index++);
  }
  store.SeismicSurvey = survey;
  store.SeismicDataCount = index;
  return true;
}

}  // namespace qv
