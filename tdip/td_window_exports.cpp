/*
 * Turns a model's node table, the cutting polygon and the calculated data into plain text, and
 * averages cell values onto nodes. The two node exports share the cutting test, the map lookup and
 * the elevation conversion, so they place a node alike. They differ at cut nodes: TDModelXYZText
 * can drop the line, while TDNodeColumnText keeps the column's record and masks the values.
 */
#include "tdip/td_window_exports.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "numeric/point_in_polygon.h"

namespace qv {

namespace {

std::string F(double v) {
  return FormatValue(v, 1, true);
}
std::string S(double v) {
  return DefaultRealText(v);
}

bool HasMap(const TDExportFrame& frame) {
  return frame.GeoLine.size() >= 2;
}

PlanPoint MapPoint(const TDExportFrame& frame, double x) {
  const double span = frame.LastX - frame.FirstX;
  // The position becomes a fraction of the profile: with FirstX 10 and LastX 110, x = 35 gives
  // 0.25. A zero span uses 0 instead of dividing by zero.
  return PolylinePointAt(frame.GeoLine, span != 0.0 ? (x - frame.FirstX) / span : 0.0);
}

double At(const ararofdoubleM& grid, int i, int j) {
  // Grids may have missing or shorter columns; such lookups yield NoValue instead of reading past
  // the end.
  return i >= 0 && i < grid.Length() && j >= 0 && j < grid[i].Length() ? grid[i][j] : NoValue;
}

// The elevation written for a node depth (0 - ... keeps -0 out of the file).
double Elevation(double depth, double offset) {
  return 0.0 - depth - offset;
}

int RowCount(const TDNodeTable& nodes) {
  // The first column sets the row count for the whole table.
  return nodes.Depth.IsEmpty() ? 0 : nodes.Depth[0].Length();
}

}  // namespace

bool TDNodeIsCut(const TDNodeTable& nodes, const TDExportFrame& frame, int i, int j) {
  if (frame.CutPolygon.IsEmpty()) return false;
  const double z = Elevation(At(nodes.Depth, i, j), frame.LeftAxisOffset);
  // Only the depth lookup is bounds-checked, so i must be a valid index into nodes.X.
  return PointInPolygon(complex{nodes.X[i], z}, frame.CutPolygon);
}

std::string TDModelXYZText(const TDNodeTable& nodes, const TDExportFrame& frame) {
  const bool map = HasMap(frame);
  std::string out = "#X\tZ\tRho\tEtha\tTau\tC";
  if (map) out += "\tX,m\tY,m";
  out += "\n";
  const int rows = RowCount(nodes);
  for (int i = 0; i < nodes.X.Length() && i < nodes.Depth.Length(); ++i)
    for (int j = 0; j < rows; ++j) {
      if (!frame.WriteOutOfCut && TDNodeIsCut(nodes, frame, i, j)) continue;
      const double x = nodes.X[i];
      out += F(x) + "\t" + F(Elevation(At(nodes.Depth, i, j), frame.LeftAxisOffset));
      for (const ararofdoubleM& values : nodes.Values) out += "\t" + F(At(values, i, j));
      if (map) {
        const PlanPoint p = MapPoint(frame, x);
        out += "\t" + F(p.x) + "\t" + F(p.y);
      }
      out += "\n";
    }
  return out;
}

std::string TDCuttingBlnText(const arofcomplexM& polygon, double leftAxisOffset) {
  std::string out = std::to_string(polygon.Length()) + ",1\n";
  for (const complex& p : polygon) out += S(p.re) + " " + S(p.im - leftAxisOffset) + "\n";
  return out;
}

std::string TDCalculatedDataText(const Asource& sources) {
  std::string out = "C1 C2 P1 P2 res channels 1-n\n";
  auto position = [](std::int32_t index, double x) {
    // A missing electrode still fills its column with "*", so the fields after it keep their
    // places.
    return index == NoElectrode ? std::string("* ") : S(x) + " ";
  };
  for (const source& s : sources) {
    const int receivers = std::min(s.receivers.Length(), s.appObs.Length());
    for (int j = 0; j < receivers; ++j) {
      out += position(s.aIndex, s.aX) + position(s.bIndex, s.bX);
      out += position(j < s.mIndex.Length() ? s.mIndex[j] : NoElectrode,
                      j < s.mX.Length() ? s.mX[j] : 0.0);
      out += position(j < s.nIndex.Length() ? s.nIndex[j] : NoElectrode,
                      j < s.nX.Length() ? s.nX[j] : 0.0);
      out += S(j < s.dvCalc.Length() ? s.dvCalc[j] : NoValue) + " ";
      for (double v : s.receivers[j].channelsCalc) out += S(v) + " ";
      out += "\n";
    }
  }
  return out;
}

ararofdoubleM TDNodeColumnValues(const ararofdoubleM& cells, bool logarithmic) {
  const int columns = cells.Length();
  const int rows = columns > 0 ? cells[0].Length() : 0;
  if (columns == 0 || rows == 0) return {};
  ararofdoubleM nodes = MakeMatrix<arofdoubleM>(columns + 1, rows + 1);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) {
      double sum = 0.0;
      // A node takes the mean of the four cells around it. At the border, clamping repeats the
      // nearest cells, so the divisor stays 4: an edge node between cells of 10 and 1000 sums the
      // logarithms 1 + 1 + 3 + 3 = 8, and 10^(8/4) gives 100.
      for (int c : {i - 1, i})
        for (int r : {j - 1, j}) {
          const double v = At(cells, std::clamp(c, 0, columns - 1), std::clamp(r, 0, rows - 1));
          sum += logarithmic ? std::log10(v) : v;
        }
      nodes[i][j] = logarithmic ? std::pow(10.0, sum / 4.0) : sum / 4.0;
    }
  return nodes;
}

std::string TDNodeColumnText(const TDNodeTable& nodes, const TDExportFrame& frame,
                             std::string_view lineName) {
  std::string name(lineName);
  // A tab or line break inside the name would split the record, so each becomes a space.
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  const int rows = RowCount(nodes);
  std::string out = "profile\tX\tY\tPicket\t";
  // Columns are grouped by quantity, Z1 Z2 Rho1 Rho2 and so on for two rows. The values below
  // match these headings only if nodes.Values holds its grids in the same order.
  for (const char* item : {"Z", "Rho", "Eta", "Tau", "C"})
    for (int j = 1; j <= rows; ++j) out += item + std::to_string(j) + "\t";
  out += "\n";
  for (int i = 0; i < nodes.X.Length() && i < nodes.Depth.Length(); ++i) {
    const double x = nodes.X[i];
    out += name + "\t";
    if (HasMap(frame)) {
      const PlanPoint p = MapPoint(frame, x);
      out += S(p.x) + "\t" + S(p.y) + "\t";
    } else {
      out += "0\t0\t";
    }
    out += S(x) + "\t";
    for (int j = 0; j < rows; ++j)
      out += S(Elevation(At(nodes.Depth, i, j), frame.LeftAxisOffset)) + "\t";
    // A cut node is written as "*" rather than skipped, because a value's place in the line tells
    // its row.
    for (const ararofdoubleM& values : nodes.Values)
      for (int j = 0; j < rows; ++j)
        out += (TDNodeIsCut(nodes, frame, i, j) ? std::string("*") : S(At(values, i, j))) + "\t";
    out += "\n";
  }
  return out;
}

}  // namespace qv
