/*
 * Turns a model section, a layered model or readings grouped by data level into a table of text
 * cells and saves it as a workbook or delimited text. Each fill clears the one shared table and
 * builds it anew, and each export fills before it saves, so the table afterwards still shows what
 * was written. Numbers become text during the fill, and the writer gets the same comma setting so
 * that it can turn them back into number cells. The level table is the exception: it is filled
 * with points and saved with the comma setting off.
 */
#include "dataio/sheet_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dataio/text_filters.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "numeric/polyline.h"

namespace qv {

namespace {

// The order must match the index into SheetLayer::Values, since the same k picks the heading and
// the value; index 1 is the one scaled by IPUnitFactor.
constexpr const char* kParameterNames[LayeredParameterCount] = {"Resistivity", "Polarizability",
                                                                "Velocity", "Gravity", "Magnetic"};

// An index outside the array gives NoValue, so arrays shorter than the node list leave gaps
// instead of being read past their end.
double At(const arofdoubleM& values, int i) {
  return i >= 0 && i < values.Length() ? values[i] : NoValue;
}

std::vector<PlanPoint> PlanLine(const arofcomplexM& geo) {
  std::vector<PlanPoint> line;
  for (const complex& p : geo) line.push_back({p.re, p.im});
  return line;
}

}  // namespace

Texptoexel::Texptoexel() : DecimalComma(ProgramDecimalSeparator() == ',') {}

std::string Texptoexel::FormatForSheet(int decimals, bool relative, double value) const {
  std::string text = FormatValue(value, decimals, relative);
  if (DecimalComma) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text[point] = ',';
  }
  return text;
}

// The x nodes run from column 2, with headings in column 1. Without map coordinates the elevation
// stands in row 2 and the values start in row 3; with them X and Y take rows 2 and 3 and push
// these to rows 4 and 5.
void Texptoexel::FillModelGrid(const SheetModel& m) {
  SheetTable& t = AdvStringGrid1;
  t.Clear();
  const arofdoubleM& xs = m.XNodes;
  t.Set(1, 1, "Dist");
  for (int i = 0; i < xs.Length(); ++i) t.Set(2 + i, 1, FormatForSheet(2, true, xs[i]));
  int elevationRow = 2;
  if (m.GeoCoords.Length() >= 2 && xs.Length() >= 1) {
    const std::vector<PlanPoint> line = PlanLine(m.GeoCoords);
    const double span = xs[xs.High()] - xs[0];
    t.Set(1, 2, "X");
    t.Set(1, 3, "Y");
    for (int i = 0; i < xs.Length(); ++i) {
      // A node's share of the section length is used as its share of the map line: with nodes from
      // 10 to 50, x = 20 gives 0.25. A section of zero length uses 0 for every node.
      const PlanPoint p = PolylinePointAt(line, span != 0.0 ? (xs[i] - xs[0]) / span : 0.0);
      t.Set(2 + i, 2, FormatForSheet(2, true, p.x));
      t.Set(2 + i, 3, FormatForSheet(2, true, p.y));
    }
    elevationRow = 4;
  }
  t.Set(1, elevationRow, "Elev");
  for (int i = 0; i < xs.Length(); ++i) {
    const double surface = At(m.SurfaceDepth, i);
    // NoValue bypasses the arithmetic, because shifted and scaled it would look like a real
    // elevation. A surface of 2 with offset -10 and scale -1 shows as 8.
    t.Set(2 + i, elevationRow,
          FormatForSheet(2, true,
                         surface == NoValue ? NoValue : (surface + m.AxisOffset) * m.AxisScale));
  }
  const double factor = m.IPShown ? m.IPUnitFactor : 1.0;
  // A row stands for the cell between two depth nodes and shows the deeper index of the two, so n
  // nodes give n - 1 rows.
  for (int k = 0; k + 1 < m.ZNodes.Length(); ++k) {
    const int r = elevationRow + 1 + k;
    t.Set(0, r, "Z" + std::to_string(k + 1));
    t.Set(1, r, FormatForSheet(2, true, m.ZNodes[k + 1]));
    for (int j = 0; j < m.Values.Length() && j + 1 < xs.Length(); ++j) {
      const double v = At(m.Values[j], k);
      t.Set(2 + j, r, FormatForSheet(2, true, v == NoValue ? NoValue : v * factor));
    }
  }
}

bool Texptoexel::ExportModelGrid(const std::string& fileName, int format, const SheetModel& model) {
  // Tested before the fill, so an unknown format leaves the table of the last export as it was.
  if (format != 1 && format != 2) return false;
  FillModelGrid(model);
  if (format == 1)
    return SaveSheetWorkbook(AdvStringGrid1, ChangeExtension(fileName, ".xlsx"), DecimalComma);
  // A comma would split every number written with a decimal comma.
  return SaveSheetText(AdvStringGrid1, ChangeExtension(fileName, ".txt"), DecimalComma ? ';' : ',');
}

void Texptoexel::FillLayeredModel(const SheetLayeredModel& m) {
  SheetTable& t = AdvStringGrid1;
  t.Clear();
  t.Set(0, 0, "#");
  t.Set(1, 0, "X");
  t.Set(2, 0, "Z");
  t.Set(3, 0, "lay");
  for (int k = 0; k < LayeredParameterCount; ++k) t.Set(4 + k, 0, kParameterNames[k]);
  const arofdoubleM& xs = m.XNodes;
  // The x range below needs a first and a last node; without nodes the table keeps its headings
  // only.
  if (xs.IsEmpty()) return;

  arofcomplexM surface;
  bool topography = false;
  for (int i = 0; i < xs.Length(); ++i) {
    const double z = At(m.SurfaceDepth, i);
    surface.Append({xs[i], z == NoValue ? 0.0 : z});
    topography = topography || surface[i].im != surface[0].im;
  }
  std::vector<double> surfaceX;
  // An x within 0.00001 of one already kept is dropped, so a model node that coincides with a
  // boundary node does not give a second row.
  auto addX = [&](double x) {
    for (const double v : surfaceX)
      if (std::fabs(v - x) < 0.00001) return;
    surfaceX.push_back(x);
  };
  const arofcomplexM firstBoundary = m.Layers.Length() > 1 ? m.Layers[1].Boundary : arofcomplexM();
  for (const complex& p : firstBoundary) addX(p.re);
  if (topography)
    for (const double x : xs) addX(x);
  std::sort(surfaceX.begin(), surfaceX.end());

  const double x0 = xs[0], x1 = xs[xs.High()];
  int row = 1;
  auto writeRow = [&](int layer, double x, double z) {
    t.Set(0, row, std::to_string(row));
    t.Set(1, row, FormatForSheet(1, true, x));
    t.Set(2, row, FormatForSheet(1, true, z));
    t.Set(3, row, std::to_string(layer + 1));
    for (int k = 0; k < LayeredParameterCount; ++k) {
      const arofdoubleM& values = m.Layers[layer].Values[k];
      const int n = values.Length();
      if (n == 0) continue;
      // The values are spread evenly over the section: five values from 0 to 100 stand at 0, 25,
      // 50, 75 and 100. A single value holds for the whole layer and needs no interpolation.
      arofdoubleM positions(n);
      for (int j = 0; j < n; ++j)
        positions[j] = n == 1 ? (x0 + x1) / 2.0 : x0 + std::fabs(x1 - x0) * j / (n - 1);
      double v = n == 1 ? values[0] : InterpolateXY(positions, values, x);
      if (k == 1) v *= m.IPUnitFactor;
      t.Set(4 + k, row, FormatForSheet(1, true, v));
    }
    ++row;
  };
  for (int i = 0; i < m.Layers.Length(); ++i) {
    if (i == 0) {
      // The first layer starts at the surface, so it has its own x positions. The sign is turned
      // here: a depth of 3 with offset 0 is written as -3.
      for (const double x : surfaceX)
        writeRow(0, x, -(InterpolatePairs(surface, x) + m.AxisOffset));
      continue;
    }
    const arofcomplexM& boundary = m.Layers[i].Boundary;
    // Nodes are paired by index, with x from the first boundary and the depth from this one, so
    // the shorter of the two sets the number of rows.
    for (int j = 0; j < firstBoundary.Length() && j < boundary.Length(); ++j)
      writeRow(i, firstBoundary[j].re, -(m.AxisOffset + boundary[j].im));
  }
}

bool Texptoexel::ExportLayeredModel(const std::string& fileName, const SheetLayeredModel& model) {
  FillLayeredModel(model);
  return SaveSheetWorkbook(AdvStringGrid1, ChangeExtension(fileName, ".xlsx"), DecimalComma);
}

// Readings are grouped first, then each level gets a block of three rows: level 0 takes rows 2 to
// 4, level 1 rows 5 to 7. A level without readings still keeps its block.
void Texptoexel::FillDataLevels(const SheetDataLevels& d) {
  SheetTable& t = AdvStringGrid1;
  t.Clear();
  std::vector<std::vector<std::pair<double, double>>> levels(
      static_cast<std::size_t>(std::max(d.Levels.Length(), 0)));
  for (const source& s : d.Sources)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      const int level = s.receivers[r].coefficientLevel;
      // A level index that points nowhere leaves the reading out.
      if (level < 0 || level >= d.Levels.Length()) continue;
      levels[static_cast<std::size_t>(level)].push_back({s.receivers[r].pseudoX, At(s.appObs, r)});
    }
  // Data-level numbers are written with a point whatever the separator.
  for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
    auto& points = levels[static_cast<std::size_t>(i)];
    // Stable, so readings at the same x stay in the order of their sources.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int r = 2 + 3 * i;
    t.Set(1, r, "Level (K, 1/m) ");
    t.Set(2, r, FormatValue(d.Levels[i], 0, true));
    t.Set(1, r + 1, "X, m");
    t.Set(1, r + 2, d.ParamMode == 1 ? "app.pol" : "app.res");
    for (int j = 0; j < static_cast<int>(points.size()); ++j) {
      t.Set(2 + j, r + 1, FormatValue(points[static_cast<std::size_t>(j)].first, 0, true));
      t.Set(2 + j, r + 2, FormatValue(points[static_cast<std::size_t>(j)].second, 0, true));
    }
  }
}

bool Texptoexel::ExportDataLevels(const std::string& fileName, const SheetDataLevels& data) {
  FillDataLevels(data);
  // The data-level numbers carry a point, never a comma.
  return SaveSheetWorkbook(AdvStringGrid1, ChangeExtension(fileName, ".xlsx"), false);
}

}  // namespace qv
