/*
 * Moves values between polygons and a grid of cells by testing nine points per cell against the
 * polygon rings. One shared walk, ForEachSample, tells its caller which polygon took each point,
 * as an index into the list from NumberedPolygons, or -1 for the frame. On top of it, one function
 * averages polygon values into cells, one averages cells into polygons, and one gives each cell a
 * polygon number by vote. The list must be built from the model being sampled, because indexes and
 * numbers rest on its order.
 */
#include "modeltools/polygon_mesh_transfer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "modeltools/body_parameters.h"
#include "modeltools/polygon_geometry.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

constexpr int kSamples = 9;
// Samples count with b running fastest, so a = 2, b = 2 is (2 - 1) * 3 + (2 - 1) = 4.
constexpr int kCentreSample = 4;  // a = 2, b = 2

struct NumberedPolygon {
  int group;
  int polygon;
};

// Every polygon but the frame, in the order that numbers them (number = index + 1).
std::vector<NumberedPolygon> NumberedPolygons(const AllSpolygon& polygons) {
  // With two polygons in group 0 and three in group 1 the list has four entries: (0, 1) gets
  // number 1 and (1, 0) number 2.
  std::vector<NumberedPolygon> refs;
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i)
      if (g != 0 || i != 0) refs.push_back({g, i});
  return refs;
}

// Index into `refs` of the first polygon holding the point, -1 for none.
int PolygonAtPoint(const PolygonChartModel& model, const std::vector<NumberedPolygon>& refs,
                   const complex& point) {
  for (int k = 0; k < static_cast<int>(refs.size()); ++k)
    if (PointInNodeRing(point, model.polygons[refs[k].group][refs[k].polygon].ring, model.nodes))
      return k;
  return -1;
}

bool HasCells(const ModelSectionData& s) {
  // LastColumn and LastRow are indexes, and a cell needs the node on both sides: LastColumn 4
  // means five columns and six nodes. The length of each grid column is not tested here, which is
  // why the loops check j against it.
  return s.LastColumn >= 0 && s.LastRow >= 0 && s.XNodes.Length() >= s.LastColumn + 2 &&
         s.ZNodes.Length() >= s.LastRow + 2 && !s.ValueLayers.IsEmpty() &&
         s.ValueLayers[0].Length() >= s.LastColumn + 1;
}

// Calls f(sample index, polygon ref index or -1) for the nine samples of the cell.
template <class F>
void ForEachSample(const PolygonChartModel& model, const std::vector<NumberedPolygon>& refs,
                   const ModelSectionData& s, int column, int row, F&& f) {
  const double x0 = s.XNodes[column], dx = s.XNodes[column + 1] - x0;
  const double z0 = s.ZNodes[row], dz = s.ZNodes[row + 1] - z0;
  int k = 0;
  for (int a = 1; a <= 3; ++a) {
    // The quarter points stay off the cell's borders: a cell from 10 to 18 is sampled at 12, 14
    // and 16.
    const double x = x0 + dx * a / 4.0;
    for (int b = 1; b <= 3; ++b, ++k) {
      const double depth = z0 + dz * b / 4.0;
      // The topography is taken at the sample's own x, so samples of equal depth in one cell can
      // have different z.
      f(k, PolygonAtPoint(model, refs, complex{x, s.ZWithTopography(depth, x)}));
    }
  }
}

int ValueIndex(int paramMode) {
  return polyparam::Resistivity + (paramMode == 1 ? 1 : 0);
}

// The value a sample averages: its logarithm for resistivity; NoValue where there is
// none to take (unset, or a resistivity that is not positive).
double SampleValue(double v, bool logarithmic) {
  // The marker is tested first, so that it never enters a mean as if it were a number.
  if (v == NoValue || !std::isfinite(v)) return NoValue;
  if (!logarithmic) return v;
  return v > 0.0 ? std::log(v) : NoValue;
}

bool BoundSet(double v) {
  return v != NoValue && std::abs(v) != 123456789.0 && std::isfinite(v);
}

}  // namespace

void FillMeshFromPolygons(const PolygonChartModel& model, int paramMode,
                          ModelSectionData& section) {
  if (!HasCells(section) || model.polygons.IsEmpty() || model.polygons[0].IsEmpty()) return;
  const bool logarithmic = paramMode != 1;
  const int index = ValueIndex(paramMode);
  const double frame = BodyParamValue(model.polygons[0][0].params[index]);
  // The background goes through the same conversion as the polygons, since both are mixed in one
  // mean.
  const double background =
      SampleValue(frame != NoValue ? frame : section.HalfspaceValue, logarithmic);
  const std::vector<NumberedPolygon> refs = NumberedPolygons(model.polygons);
  // Converted once, in the order of refs, so a sample's index leads straight to its value.
  std::vector<double> polygonValues;
  for (const NumberedPolygon& r : refs)
    polygonValues.push_back(
        SampleValue(BodyParamValue(model.polygons[r.group][r.polygon].params[index]), logarithmic));

  ararofdoubleM& grid = section.ValueLayers[0];
  arofdoubleM samples(kSamples);
  for (int i = 0; i <= section.LastColumn; ++i)
    for (int j = 0; j <= section.LastRow && j < grid[i].Length(); ++j) {
      ForEachSample(model, refs, section, i, j, [&](int k, int p) {
        samples[k] = p < 0 ? background : polygonValues[static_cast<size_t>(p)];
      });
      const double mean = MeanValid(samples);
      if (mean == NoValue) continue;
      // The exponential undoes the logarithm: equal numbers of samples at 10 and 1000 give 100,
      // not 505.
      grid[i][j] = logarithmic ? std::exp(mean) : mean;
    }
}

void PolygonValuesFromMesh(PolygonChartModel& model, int paramMode,
                           const ModelSectionData& section) {
  if (!HasCells(section) || model.polygons.IsEmpty() || model.polygons[0].IsEmpty()) return;
  const bool logarithmic = paramMode != 1;
  const int index = ValueIndex(paramMode);
  const std::vector<NumberedPolygon> refs = NumberedPolygons(model.polygons);
  // Slot 0 the frame, slot k + 1 polygon refs[k].
  std::vector<double> sums(refs.size() + 1, 0.0);
  // The slots are shifted by one, so the index -1 of a sample outside the polygons falls into slot
  // 0.
  std::vector<int> counts(refs.size() + 1, 0);
  const ararofdoubleM& grid = section.ValueLayers[0];
  for (int i = 0; i <= section.LastColumn; ++i)
    for (int j = 0; j <= section.LastRow && j < grid[i].Length(); ++j) {
      const double v = SampleValue(grid[i][j], logarithmic);
      if (v == NoValue) continue;
      ForEachSample(model, refs, section, i, j, [&](int, int p) {
        // A cell weighs by its samples, not its area: with three of nine inside a polygon, its
        // value is added three times.
        sums[static_cast<size_t>(p + 1)] += v;
        ++counts[static_cast<size_t>(p + 1)];
      });
    }
  const auto store = [&](Polygon& polygon, size_t slot) {
    // The count is stored before the early return, so a polygon without samples shows 0 beside its
    // old value.
    polygon.params[polyparam::SampleCount] = std::int32_t{counts[slot]};
    if (counts[slot] == 0) return;
    const double mean = sums[slot] / counts[slot];
    polygon.params[index] = logarithmic ? std::exp(mean) : mean;
  };
  store(model.polygons[0][0], 0);
  for (size_t k = 0; k < refs.size(); ++k)
    store(model.polygons[refs[k].group][refs[k].polygon], k + 1);
}

PolygonRaster RasterizePolygonsToMesh(const PolygonChartModel& model, int paramMode,
                                      const ModelSectionData& section) {
  PolygonRaster raster;
  // The cell values are not used here, so only the nodes are checked and a section without value
  // layers will do.
  if (section.LastColumn < 0 || section.LastRow < 0 ||
      section.XNodes.Length() < section.LastColumn + 2 ||
      section.ZNodes.Length() < section.LastRow + 2)
    return raster;
  const int columns = section.LastColumn + 1, rows = section.LastRow + 1;
  raster.numbers = MakeMatrix<arofintM>(rows, columns);
  raster.bounds = MakeMatrix<arofcomplexM>(columns, rows);
  const std::vector<NumberedPolygon> refs = NumberedPolygons(model.polygons);

  // Each polygon's pair, gathered as the calculation object expects: a lower bound as is,
  // an upper bound the larger of it and the pair's.
  const int low = paramMode == 1 ? polyparam::PolarizabilityLow : polyparam::ResistivityLow;
  std::vector<complex> pairs;
  for (const NumberedPolygon& r : refs) {
    const aaa& p = model.polygons[r.group][r.polygon].params;
    complex pair{0.0, 0.0};
    // The upper bound's slot directly follows the lower one's.
    const double lower = BodyParamValue(p[low]), upper = BodyParamValue(p[low + 1]);
    if (BoundSet(lower)) pair.re = lower;
    if (BoundSet(upper)) pair.im = std::max(pair.im, upper);
    pairs.push_back(pair);
  }

  int numbers[kSamples];
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      ForEachSample(model, refs, section, i, j, [&](int k, int p) { numbers[k] = p + 1; });
      // The strict comparison keeps the first sampled of equal numbers, and the centre is checked
      // afterwards. With 1 and 2 four times each and 2 at the centre, the loop picks 1 and the
      // check turns it into 2.
      int best = numbers[kCentreSample], bestCount = 0;
      for (int k = 0; k < kSamples; ++k) {
        int count = 0;
        for (int m = 0; m < kSamples; ++m) count += numbers[m] == numbers[k];
        if (count > bestCount) best = numbers[k], bestCount = count;
      }
      int centreCount = 0;
      for (int m = 0; m < kSamples; ++m) centreCount += numbers[m] == numbers[kCentreSample];
      if (centreCount == bestCount) best = numbers[kCentreSample];
      raster.numbers[j][i] = best;
      if (best > 0) raster.bounds[i][j] = pairs[static_cast<size_t>(best - 1)];
      // This is the highest number that won a cell, so it can be below the number of polygons when
      // the last ones won none.
      raster.count = std::max(raster.count, best);
    }
  return raster;
}

}  // namespace qv
