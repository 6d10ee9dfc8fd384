/*
 * Turns a polygon's parameters into the label drawn on the chart, and topography elevations into
 * depths. Parameters are variants, so each one shown passes through a converter, to a number or to
 * text, whatever type its slot holds. An unset slot gives NoValue as a number and an empty string
 * as text.
 */
#include "modeltools/polygon_labels.h"

#include <algorithm>

#include "modeltools/polygon_geometry.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

double AsReal(const PolygonParam& p) {
  if (std::holds_alternative<double>(p)) return std::get<double>(p);
  if (std::holds_alternative<std::int32_t>(p)) return std::get<std::int32_t>(p);
  // True counts as -1, the same form the model file uses for a true flag.
  if (std::holds_alternative<bool>(p)) return std::get<bool>(p) ? -1.0 : 0.0;
  if (std::holds_alternative<std::string>(p)) return StrToValue(std::get<std::string>(p));
  return NoValue;
}

std::string AsText(const PolygonParam& p) {
  if (std::holds_alternative<std::string>(p)) return std::get<std::string>(p);
  if (std::holds_alternative<std::monostate>(p)) return {};
  return FormatValue(AsReal(p), 2, true);
}

}  // namespace

std::string PolygonLabelText(const aaa& params, bool showParameters,
                             const PolygonLabelSurveys& surveys) {
  if (!showParameters) return AsText(params[polyparam::Caption]);
  // The fallback type 0 has no case of its own, so it ends in the default branch as one blank.
  switch (PolygonParamAsInt(params[polyparam::CaptionType], 0)) {
    case 1:
      return FormatValue(AsReal(params[polyparam::Resistivity]), 1, true);
    case 2: {
      std::string text = FormatValue(AsReal(params[polyparam::Resistivity]), 0, true);
      if (surveys.hasIP)
        text += ", " + FormatValue(AsReal(params[polyparam::Polarizability]) * surveys.ipUnitFactor,
                                   0, true);
      if (surveys.gravity) text += ", " + FormatValue(AsReal(params[polyparam::Density]), 1, true);
      if (surveys.magnetics)
        text += ", " + FormatValue(AsReal(params[polyparam::Susceptibility]), 1, true);
      return text;
    }
    case 3:
      return AsText(params[polyparam::Caption]);
    default:
      return " ";
  }
}

arofcomplexM TopographyDepths(const arofcomplexM& points) {
  arofcomplexM depths = points.Clone();
  if (depths.Length() < 2) return depths;
  double highest = depths[0].im;
  // Only the second coordinate changes: elevations 120, 150 and 130 have their highest point at
  // 150 and become depths 30, 0 and 20.
  for (const complex& p : depths) highest = std::max(highest, p.im);
  for (complex& p : depths) p.im = highest - p.im;
  return depths;
}

}  // namespace qv
