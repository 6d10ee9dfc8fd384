/*
 * Samples the polygon model at regular points inside the mesh cells and writes one text line per
 * point. Depths are first draped on the topography, and the draped point is what the polygon
 * lookup receives.
 */
#include "presentation/exports/polygon_grid_export.h"

#include <algorithm>

#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "sections/model_section_data.h"

namespace qv {

std::string PolygonGridText(const PolygonGridSampling& s) {
  std::string text = "x z rho eta grav mag\r\n";
  if (!s.section) return text;
  const ModelSectionData& m = *s.section;
  // The shown cell grid gives the columns and rows, bounded by the mesh it lies on.
  const int columns =
      m.ValueLayers.IsEmpty() ? 0 : std::min(m.ValueLayers[0].Length(), m.XNodes.Length() - 1);
  for (int i = 0; i < columns; ++i) {
    const int rows = std::min(m.ValueLayers[0][i].Length(), m.ZNodes.Length() - 1);
    for (int j = 0; j < rows; ++j)
      for (int p = 1; p <= 5; ++p)
        for (int q = 0; q <= 4; ++q) {
          // For a cell from 0 to 6 the samples lie at x 1, 2, 3, 4, 5 and at depths 0, 1, 2, 3, 4.
          const double x = m.XNodes[i] + p * (m.XNodes[i + 1] - m.XNodes[i]) / 6;
          const double depth = m.ZNodes[j] + q * (m.ZNodes[j + 1] - m.ZNodes[j]) / 6;
          const double zm = m.ZWithTopography(depth, x);
          // A missing lookup function is treated like a point outside the polygons.
          const PolygonSampleValues v =
              (s.polygonAt ? s.polygonAt(x, zm) : std::nullopt).value_or(s.background);
          // The no-value mark in eta is passed on unscaled, as multiplying it would turn it into
          // an ordinary number.
          text += DefaultRealText(x) + " " + DefaultRealText(-(zm + s.verticalShift)) + " " +
                  ValueToText(v.rho, 15) + " " +
                  ValueToText(v.eta == NoValue ? NoValue : v.eta * s.ipUnitFactor, 15) + " " +
                  FormatValue(v.grav, 2, true) + " " + FormatValue(v.mag, 2, true) + "\r\n";
        }
  }
  return text;
}

bool SAvePoltogrid(const std::string& fileName, const PolygonGridSampling& sampling) {
  return platform::WriteFileReplacing(fileName, PolygonGridText(sampling));
}

}  // namespace qv
