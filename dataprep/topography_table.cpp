/*
 * Fills and converts the text cells of the topography table. Each command parses the cells to
 * numbers, works on those and writes formatted text back, with NoValue marking a cell that holds
 * no number. The paste and the filling of empty coordinates first collect their known points in
 * row order and then visit the rows again; both search for the first point at or beyond a row's x,
 * so they count on ascending positions.
 */
#include "dataprep/topography_table.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "numeric/utm.h"

namespace qv {

namespace {

constexpr int kX = 1, kZ = 2, kGeoX = 3, kGeoY = 4;
// The projection's band of latitudes; longitudes span the whole circle once.
constexpr double kMaxLongitude = 180.0, kMinLatitude = -80.0, kMaxLatitude = 84.0;

struct TablePoint {
  double x;
  double v[3];  // elevation, X, Y
};

// The value at x held constant beyond the points: the first point not below x, linear
// from the point before it; equal positions give the earlier point's value.
double HeldValue(const std::vector<TablePoint>& points, int k, double x) {
  const auto first =
      std::find_if(points.begin(), points.end(), [x](const TablePoint& p) { return p.x >= x; });
  if (first == points.begin()) return points.front().v[k];
  if (first == points.end()) return points.back().v[k];
  const TablePoint& a = *(first - 1);
  const TablePoint& b = *first;
  // A neighbour without a value makes the result absent, as blending NoValue into the line would
  // give a false number; CellValue then leaves the cell empty. Between (0, 10) and (10, 20), x = 4
  // gives 10 + 4 * 10 / 10 = 14.
  if (a.v[k] == NoValue || b.v[k] == NoValue) return NoValue;
  if (b.x == a.x) return a.v[k];
  return a.v[k] + (x - a.x) * (b.v[k] - a.v[k]) / (b.x - a.x);
}

// Linear through two points (the earlier one's value when they share a position).
double LineValue(double xa, double va, double xb, double vb, double x) {
  if (xb == xa) return va;
  return va + (x - xa) * (vb - va) / (xb - xa);
}

std::string CellValue(double v, int decimals) {
  return v == NoValue || !std::isfinite(v) ? std::string() : FormatValue(v, decimals, true);
}

}  // namespace

bool TopographyCellAccepted(std::string_view text) {
  return StrToValue(text) != NoValue;
}

void PasteWithOwnPositions(TopographyTable& table, int columns, int row,
                           const std::vector<std::vector<std::string>>& pasted) {
  // The untouched copy is needed because the elevations are cleared below, before it is known
  // which rows stay as they were. Clearing them first also means that old elevations do not count
  // as points: only rows that receive one from the paste do.
  const TopographyTable before = table;
  std::vector<std::array<std::string, 5>>& rows = table.Rows;
  std::vector<double> notedX(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    notedX[i] = StrToValue(rows[i][kX]);
    rows[i][kZ].clear();
  }

  // The grid as the paste leaves it, with the pasted rows that reach beyond it.
  std::vector<std::array<std::string, 5>> laid = rows;
  // A width of 3 takes x and elevation from the paste; a width of 5 takes X and Y too.
  const int width = std::clamp(columns, kZ + 1, kGeoY + 1);
  for (std::size_t j = 0; row >= 0 && j < pasted.size(); ++j) {
    const std::size_t r = static_cast<std::size_t>(row) + j;
    if (r >= laid.size()) laid.resize(r + 1);
    for (std::size_t k = 0; k < pasted[j].size() && kX + static_cast<int>(k) < width; ++k)
      laid[r][kX + k] = pasted[j][k];
  }
  std::vector<TablePoint> points;
  for (const auto& r : laid) {
    const double x = StrToValue(r[kX]), z = StrToValue(r[kZ]);
    if (x != NoValue && z != NoValue)
      points.push_back({x, {z, StrToValue(r[kGeoX]), StrToValue(r[kGeoY])}});
  }

  const bool geo = width > kGeoX;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (notedX[i] == NoValue) {
      rows[i] = before.Rows[i];
      continue;
    }
    // The laid row carries the pasted x, so the row's own noted position is put back over it.
    rows[i] = laid[i];
    rows[i][kX] = FormatValue(notedX[i], 0, true);
    rows[i][kZ].clear();
    if (points.size() < 3) continue;
    rows[i][kZ] = CellValue(HeldValue(points, 0, notedX[i]), 1);
    if (!geo) continue;
    rows[i][kGeoX] = CellValue(HeldValue(points, 1, notedX[i]), 1);
    rows[i][kGeoY] = CellValue(HeldValue(points, 2, notedX[i]), 1);
  }
}

void InterpolateEmptyGeo(TopographyTable& table) {
  std::vector<TablePoint> known;
  std::vector<bool> isKnown(table.Rows.size(), false);
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const auto& r = table.Rows[i];
    const double x = StrToValue(r[kX]), gx = StrToValue(r[kGeoX]), gy = StrToValue(r[kGeoY]);
    if (x == NoValue || gx == NoValue || gy == NoValue) continue;
    known.push_back({x, {0.0, gx, gy}});
    isKnown[i] = true;
  }
  if (known.size() < 2) return;
  const std::size_t n = known.size();
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const double x = StrToValue(table.Rows[i][kX]);
    if (isKnown[i] || x == NoValue) continue;
    const auto first =
        std::find_if(known.begin(), known.end(), [x](const TablePoint& p) { return p.x >= x; });
    // Moving b into 1 .. n - 1 makes the end pairs serve for extrapolation. With known x of 0 and
    // 10 and X of 100 and 200, a row at 15 finds no point, b goes from 2 to 1, and the line gives
    // 250.
    std::size_t b = static_cast<std::size_t>(first - known.begin());
    if (b == 0) b = 1;
    if (b >= n) b = n - 1;
    const TablePoint& p = known[b - 1];
    const TablePoint& q = known[b];
    table.Rows[i][kGeoX] = FormatValue(LineValue(p.x, p.v[1], q.x, q.v[1], x), 1, true);
    table.Rows[i][kGeoY] = FormatValue(LineValue(p.x, p.v[2], q.x, q.v[2], x), 1, true);
  }
}

double ReadDegrees(std::string_view text) {
  if (text.find(':') == std::string_view::npos) return StrToValue(text);
  std::string blanks(text);
  std::replace(blanks.begin(), blanks.end(), ':', ' ');
  const arofdoubleM parts = SplitToDoubles(blanks, 0);
  if (parts.Length() < 3) return NoValue;
  // The size is built without the sign, which is read from the text, since a parsed -0 would lose
  // it: "-0:30:0" gives 0 + 30 / 60 = 0.5 and then -0.5.
  const double value = std::abs(parts[0]) + parts[1] / 60.0 + parts[2] / 3600.0;
  const std::size_t start = text.find_first_not_of(" \t");
  const bool negative = start != std::string_view::npos && text[start] == '-';
  return negative ? -value : value;
}

void ConvertLonLatToUtm(TopographyTable& table, std::int32_t& utmZone) {
  for (auto& r : table.Rows) {
    const double longitude = ReadDegrees(r[kGeoX]), latitude = ReadDegrees(r[kGeoY]);
    if (longitude == NoValue || latitude == NoValue) continue;
    // The negated comparisons also refuse NaN. Rows converted earlier hold metres far beyond 180,
    // so a second run passes over them.
    if (!(std::abs(longitude) <= kMaxLongitude) || !(latitude >= kMinLatitude) ||
        !(latitude <= kMaxLatitude))
      continue;
    const UtmPosition p = LatLonToUTM(longitude, latitude);
    if (!std::isfinite(p.easting) || !std::isfinite(p.northing) || p.zone == 0) continue;
    utmZone = p.zone;
    r[kGeoX] = FormatValue(p.easting, 1, true);
    r[kGeoY] = FormatValue(p.northing, 1, true);
  }
}

}  // namespace qv
