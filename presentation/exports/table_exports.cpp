/*
 * Builds the text of several table exports: observed readings, the model by node columns, data for
 * a 3D program and potential differences, and saves most of them through WriteFileReplacing. The
 * text builders work on the values they are given, and the functions that write files add checks
 * and messages. Positions along the profile become map positions in two ways: by the share of the
 * x range along the line, or, for the 3D data, by interpolating between vertices that carry their
 * own distance. That second way needs the vertices sorted by distance, which ExportDataTo3D takes
 * care of.
 */
#include "presentation/exports/table_exports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "engine/mesh_point_location.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/cutting_polygon.h"
#include "presentation/node_grids.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr const char* kEnd = "\r\n";

std::vector<PlanPoint> PlanPoints(const arofcomplexM& points) {
  std::vector<PlanPoint> plan;
  for (const complex& p : points) plan.push_back({p.re, p.im});
  return plan;
}

double At(const arofdoubleM& values, int i) {
  // Lists may be shorter than the receiver count; a missing entry then reads as no value instead
  // of running past the end.
  return i >= 0 && i < values.Length() ? values[i] : NoValue;
}

// The observed apparent resistivity and polarisability of receiver r, whichever
// parameter the working slots hold.
double ObservedResistivity(const source& s, int r, int paramMode) {
  // With paramMode 0 appObs holds the resistivity and appObsAlt the polarisability; in any other
  // mode the two are swapped.
  return At(paramMode == 0 ? s.appObs : s.appObsAlt, r);
}
double ObservedPolarisability(const source& s, int r, int paramMode) {
  return At(paramMode == 0 ? s.appObsAlt : s.appObs, r);
}
double ObservedResistance(const source& s, int r, int paramMode) {
  // The resistance follows the same swap, so it too must be chosen by mode.
  return At(paramMode == 0 ? s.resObs : s.resObsAlt, r);
}

// Relative position of x over the mesh's x range (0 when the range is empty).
double Fraction(const arofdoubleM& xNodes, double x) {
  if (xNodes.Length() < 2) return 0.0;
  const double first = xNodes[0], last = xNodes[xNodes.Length() - 1];
  // Over the range 10 to 70, x = 25 gives 0.25. The result is not clamped: x outside the range
  // gives less than 0 or more than 1.
  return last != first ? (x - first) / (last - first) : 0.0;
}

// z is a depth growing downward, in the frame of KeptArea, so callers pass the node depth before
// its sign is turned for output.
bool InsideKept(const ModelGridExport& m, double x, double z) {
  if (m.KeptArea.IsEmpty()) return true;
  std::vector<double> xs, zs;
  for (const complex& p : m.KeptArea) {
    xs.push_back(p.re);
    zs.push_back(p.im);
  }
  return PointInPolygon(x, z, std::span<const double>(xs), std::span<const double>(zs));
}

std::optional<std::string> ReadWhole(const std::string& fileName) {
  std::error_code ec;
  // No value means there is no such file to read; an existing empty file gives an empty string,
  // and QtvFileText treats the two differently.
  if (!std::filesystem::is_regular_file(fileName, ec)) return std::nullopt;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line break adds no empty line, but blank lines inside the text are kept, so rewriting
  // preserves them.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ContainsTopo(std::string line) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which non-ASCII text can give.
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line.find("topo") != std::string::npos;
}

}  // namespace

std::string PseudoGridText(const MainState& st, const arofdoubleM& xNodes, int* records) {
  if (records) *records = 0;
  const bool geo = st.raw.GeoCoords.Length() >= 2;
  const bool water = st.raw.WaterLevel != NoValue;
  const bool ip = st.raw.HasIP;
  const int mode = st.view.ParamMode;
  std::string text = "#dist\tsp\tpsz\t";
  // The optional columns depend on the same flags here and in the rows below; change both together
  // or the header no longer matches the data.
  if (geo) text += "X\tY\t";
  if (water) text += "water_height\twater_rho\t";
  text += "app.res\t";
  if (ip) text += "app.pol\t";
  text += kEnd;
  const std::vector<PlanPoint> line = PlanPoints(st.raw.GeoCoords);
  const arofdoubleM& levels = st.lists.SpacingLevels;
  const arofcomplexM& profile = st.water.WaterResistivityProfile;
  for (const source& s : st.data.Sources)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      const double rho = ObservedResistivity(s, r, mode);
      if (rho == NoValue) continue;
      // Only readings that get a line are counted, so SavePseudoGrid can refuse a table that would
      // hold just the header.
      if (records) ++*records;
      const grpar& g = s.receivers[r];
      const double x = g.pseudoX;
      // Ground is the topography height at the reading; the pseudo-depth is subtracted from it, so
      // ground 120 and depth 15 give 105.
      const double ground = InterpolatePairs(st.raw.TopoPoints, x);
      text +=
          FormatValue(x, 1, true) + "\t" + FormatValue(At(levels, g.spacingLevel), 1, true) + "\t" +
          FormatValue(g.pseudoDepth == NoValue ? NoValue : ground - g.pseudoDepth, 1, true) + "\t";
      if (geo) {
        const PlanPoint p = PolylinePointAt(line, Fraction(xNodes, x));
        text += FormatValue(p.x, 1, true) + "\t" + FormatValue(p.y, 1, true) + "\t";
      }
      if (water) {
        // Ground at -3.5 gives a water height of 3.5; ground at or above zero gives 0.
        const double height = ground < 0 ? -ground : 0.0;
        // A profile needs two points to be interpolated; with fewer, the single water resistivity
        // serves the whole line.
        const double waterRho =
            profile.Length() >= 2 ? InterpolatePairs(profile, x) : st.water.WaterResistivity;
        text += FormatValue(height, 2, true) + "\t" + FormatValue(waterRho, 1, true) + "\t";
      }
      text += FormatValue(rho, 2, true) + "\t";
      if (ip) text += FormatValue(ObservedPolarisability(s, r, mode), 2, true) + "\t";
      text += kEnd;
    }
  return text;
}

bool SavePseudoGrid(const std::string& fileName, const MainState& st, const arofdoubleM& xNodes) {
  int records = 0;
  const std::string text = PseudoGridText(st, xNodes, &records);
  if (records == 0) {
    platform::ShowMessage(
        "No reading has an observed apparent resistivity; " + fileName + " was not written.",
        platform::MessageKind::Warning);
    return false;
  }
  return platform::WriteFileReplacing(fileName, text);
}

std::string GeosoftModelText(const ModelGridExport& m, const std::string& lineName) {
  std::string name = lineName;
  // A tab or line break in the name would shift the columns or split the row.
  for (char& c : name)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  const int nx = m.X.Length();
  // The layer count comes from the first node column and is 0 when the depths do not match the x
  // nodes; the header then has no numbered columns.
  const int nz = nx > 0 && m.NodeDepth.Length() == nx ? m.NodeDepth[0].Length() : 0;
  std::string text = "profile\tX\tY\tPicket\t";
  for (int k = 1; k <= nz; ++k) text += "Z" + std::to_string(k) + "\t";
  for (int k = 1; k <= nz; ++k) text += "Rho" + std::to_string(k) + "\t";
  if (m.HasIP)
    for (int k = 1; k <= nz; ++k) text += "Eta" + std::to_string(k) + "\t";
  text += kEnd;
  // Cell grids have one column and one row less than the nodes. When the mesh or the resistivity
  // does not fit, the header alone is returned.
  if (nx < 2 || nz < 2 || !GridHasShape(m.Resistivity, nx - 1, nz - 1)) return text;
  // The cell values are brought to the nodes, because the rows below index them by the same node
  // numbers as the depths.
  const ararofdoubleM rho = CellsToNodesUnweighted(m.Resistivity, true);
  const bool eta = m.HasIP && GridHasShape(m.Chargeability, nx - 1, nz - 1);
  const ararofdoubleM etha = eta ? CellsToNodesUnweighted(m.Chargeability, false) : ararofdoubleM();
  const bool geo = m.GeoCoords.size() >= 2;
  for (int i = 0; i < nx; ++i) {
    const double x = m.X[i];
    std::string line = name + "\t";
    if (geo) {
      const PlanPoint p = PolylinePointAt(m.GeoCoords, Fraction(m.X, x));
      line += DefaultRealText(p.x) + "\t" + DefaultRealText(p.y) + "\t";
    } else {
      line += "0\t0\t";
    }
    line += DefaultRealText(x) + "\t";
    for (int k = 0; k < nz; ++k)
      line += DefaultRealText(-m.NodeDepth[i][k] - m.VerticalShift) + "\t";
    // The no-value test comes before the unit factor, since a scaled mark would no longer be
    // recognised. Nodes outside the kept area also become a star, so the row keeps its full number
    // of fields.
    auto value = [&](const ararofdoubleM& grid, int k, double factor) {
      const double v = grid[i][k];
      if (!InsideKept(m, x, m.NodeDepth[i][k]) || v == NoValue) return std::string("*");
      return DefaultRealText(v * factor);
    };
    for (int k = 0; k < nz; ++k) line += value(rho, k, 1.0) + "\t";
    // The header announced Eta columns whenever HasIP is set, so a chargeability grid of the wrong
    // shape still fills them with stars.
    if (m.HasIP)
      for (int k = 0; k < nz; ++k)
        line += (eta ? value(etha, k, m.IPUnitFactor) : std::string("*")) + "\t";
    text += line + kEnd;
  }
  return text;
}

ModelGridExport GeosoftModelOf(const MainState& st, const ModelSectionData& section,
                               CuttingHost& host) {
  ModelGridExport m = ModelGridValuesOf(st, section);
  m.GeoCoords = PlanPoints(st.raw.GeoCoords);
  // With the tick set KeptArea stays empty, which InsideKept takes as keeping all nodes.
  if (!st.kept.display.ticks.writepointsoutofcut1) m.KeptArea = Getintpol(st, section, host, false);
  return m;
}

bool ExportGeosoftModel(const std::string& fileName, const ModelGridExport& model,
                        const std::string& lineName) {
  return platform::WriteFileReplacing(fileName, GeosoftModelText(model, lineName));
}

std::vector<LineVertex> LineGeometryOf(const arofcomplexM& geo, double xFirst, double xLast) {
  double length = 0.0;
  for (int i = 1; i < geo.Length(); ++i)
    length += std::hypot(geo[i].re - geo[i - 1].re, geo[i].im - geo[i - 1].im);
  // Written as a negated comparison, the test also rejects a length that is not a number; the
  // division below needs a positive one.
  if (geo.Length() < 2 || !(length > 0)) return {};
  std::vector<LineVertex> vertices;
  double d = 0.0;
  for (int i = 0; i < geo.Length(); ++i) {
    // Map distances are stretched to the x range. Points (0,0), (3,4), (3,14) have length 15; over
    // x from 0 to 30 they get the distances 0, 10 and 30.
    if (i > 0)
      d += (xLast - xFirst) * std::hypot(geo[i].re - geo[i - 1].re, geo[i].im - geo[i - 1].im) /
           length;
    vertices.push_back({d + xFirst, geo[i].re, geo[i].im});
  }
  return vertices;
}

PlanPoint MapPositionAt(const std::vector<LineVertex>& v, double x) {
  if (v.empty()) return {};
  if (v.size() == 1) return {v[0].X, v[0].Y};
  // Positions beyond the ends extend the nearest segment in a straight line. With vertices at
  // distances 0 and 10 and X of 0 and 20, x = 12 gives t = 1.2 and X = 24.
  size_t seg = 0;  // the segment used: first below the line, last above it
  if (x >= v.back().d) {
    seg = v.size() - 2;
  } else if (x > v.front().d) {
    for (size_t i = 0; i + 1 < v.size(); ++i)
      if (v[i].d <= x && x <= v[i + 1].d) seg = i;
  }
  const LineVertex& a = v[seg];
  const LineVertex& b = v[seg + 1];
  // Two vertices at one distance would divide by zero; the first of them is used instead.
  const double t = b.d != a.d ? (x - a.d) / (b.d - a.d) : 0.0;
  return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

std::string QtvDataLines(const MainState& st, const std::vector<LineVertex>& vertices) {
  const elecarray& electrodes = st.data.Electrodes;
  auto electrode = [&](std::int32_t index) {
    // An absent electrode fills its three fields with stars, so a line still has 4 * 3 + 2 = 14
    // fields, as the header in QtvFileText lists.
    if (index < 0 || index >= electrodes.Length()) return std::string("* * * ");
    const elecrec& e = electrodes[index];
    const PlanPoint p = MapPositionAt(vertices, e.x);
    return DefaultRealText(p.x) + " " + DefaultRealText(p.y) + " " + DefaultRealText(e.zModel) +
           " ";
  };
  const int mode = st.view.ParamMode;
  std::string text;
  for (const source& s : st.data.Sources)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      const std::int32_t m = r < s.mIndex.Length() ? s.mIndex[r] : NoElectrode;
      const std::int32_t n = r < s.nIndex.Length() ? s.nIndex[r] : NoElectrode;
      text += electrode(s.aIndex) + electrode(s.bIndex) + electrode(m) + electrode(n);
      // The resistance and the polarisability of the record, whichever slot holds them.
      const double res = ObservedResistance(s, r, mode);
      text += FormatValue(res, 2, true);
      text += st.raw.HasIP ? " " + FormatValue(ObservedPolarisability(s, r, mode), 2, true)
                           : std::string("  *");
      text += kEnd;
    }
  return text;
}

std::string QtvTopographyLines(const MainState& st, const std::vector<LineVertex>& vertices) {
  std::string text;
  for (const complex& t : st.raw.TopoPoints) {
    const PlanPoint p = MapPositionAt(vertices, t.re);
    text += DefaultRealText(p.x) + " " + DefaultRealText(p.y) + " " + DefaultRealText(t.im) + kEnd;
  }
  return text;
}

// New data goes in before the topography marker and new topography after the old. A file with
// header, D1, topo, T1 becomes header, D1, D2, topo, T1, T2, so repeated exports add up. The
// marker line itself is written anew, and without one the whole old text counts as data.
std::string QtvFileText(const std::optional<std::string>& existing, const std::string& data,
                        const std::string& topography) {
  std::string head, tail;
  if (existing) {
    bool afterTopo = false;
    for (const std::string& line : SplitLines(*existing)) {
      if (afterTopo) {
        tail += line + kEnd;
      } else if (ContainsTopo(line)) {
        afterTopo = true;
      } else {
        head += line + kEnd;
      }
    }
  } else {
    head = std::string("c1x c1y x1z c2x c2y c2z p1x p1y p1z p2x p2y p2z res eta_a") + kEnd;
  }
  return head + data + "topo" + kEnd + tail + topography;
}

bool ExportDataTo3D(const std::string& fileName, MainState& st, const arofdoubleM& xNodes,
                    const LineGeometryEditor& editGeometry) {
  if (xNodes.Length() < 2) return false;
  const double xFirst = xNodes[0], xLast = xNodes[xNodes.Length() - 1];
  // Without map coordinates the line is laid straight along X at Y = 0. This is stored in the
  // state, not just used for the export.
  if (st.raw.GeoCoords.IsEmpty()) {
    st.raw.GeoCoords.Append(complex{xFirst, 0.0});
    st.raw.GeoCoords.Append(complex{xLast, 0.0});
  }
  std::vector<LineVertex> vertices = LineGeometryOf(st.raw.GeoCoords, xFirst, xLast);
  if (vertices.empty()) {
    platform::ShowMessage(
        "The line on the map has no length: nothing was exported to " + fileName + ".",
        platform::MessageKind::Error);
    return false;
  }
  if (editGeometry) vertices = editGeometry(vertices);
  // The editor may hand back fewer vertices; below two the export ends without a message, before
  // the edited line is stored.
  if (vertices.size() < 2) return false;
  // MapPositionAt takes the first and last vertex as the ends of the range, so the edited
  // distances must ascend. Sorting also brings equal distances side by side for the check below.
  std::stable_sort(vertices.begin(), vertices.end(),
                   [](const LineVertex& a, const LineVertex& b) { return a.d < b.d; });
  // The edited line is stored before that check and stays in the state even when the export is
  // refused. Only X and Y are kept; the distances are not.
  st.raw.GeoCoords = arofcomplexM();
  for (const LineVertex& v : vertices) st.raw.GeoCoords.Append(complex{v.X, v.Y});
  for (size_t i = 1; i < vertices.size(); ++i)
    if (vertices[i].d == vertices[i - 1].d) {
      platform::ShowMessage(
          "Two points of the line geometry lie at one distance: nothing was "
          "exported to " +
              fileName + ".",
          platform::MessageKind::Error);
      return false;
    }
  // The old contents are read completely while the arguments are built, before the file is
  // replaced.
  return platform::WriteFileReplacing(fileName,
                                      QtvFileText(ReadWhole(fileName), QtvDataLines(st, vertices),
                                                  QtvTopographyLines(st, vertices)));
}

std::string GwkText(const SPPointList& points, const arofcomplexM& geo, const arofdoubleM& xNodes,
                    const arofdoubleM& surface, double shift) {
  std::string text = std::string("p1x p1z p2x p2z dV") + kEnd;
  if (!geo.IsEmpty()) {
    text += "geocoord";
    for (const complex& p : geo)
      text += " " + FormatValue(p.re, 2, true) + " " + FormatValue(p.im, 2, true);
    text += kEnd;
  }
  // The surface is used only when it has a value for every x node; otherwise the ground is taken
  // as 0 and the shift alone remains.
  const bool hasSurface = xNodes.Length() > 0 && surface.Length() >= xNodes.Length();
  auto depth = [&](double x) {
    // The depth is turned into a height: a surface value of 2 with a shift of 3 is written as -5.
    return -((hasSurface ? InterpolateXY(xNodes, surface, x) : 0.0) + shift);
  };
  for (const sppoint& p : points)
    text += DefaultRealText(p.mX) + " " + DefaultRealText(depth(p.mX)) + " " +
            DefaultRealText(p.nX) + " " + DefaultRealText(depth(p.nX)) + " " +
            DefaultRealText(p.observed) + kEnd;
  return text;
}

}  // namespace qv
