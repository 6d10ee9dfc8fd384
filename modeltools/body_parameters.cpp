/*
 * Moves a polygon's parameters to dialog texts and back. The Show functions multiply
 * polarizability by the unit factor and the writing functions divide by it, so both directions
 * must be given the same factor. Parameters are variants, read as numbers through BodyParamValue,
 * with NoValue for what cannot be read. Bounds travel separately from the values: StoreBodyBounds
 * checks them against the value text, not against the stored parameter.
 */
#include "modeltools/body_parameters.h"

#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

// Index of the lower bound. The bounds functions take the next index as the upper one, so the two
// parameters of a pair must stay adjacent.
int LowParam(BodyValue which) {
  switch (which) {
    case BodyValue::Resistivity:
      return polyparam::ResistivityLow;
    case BodyValue::Polarizability:
      return polyparam::PolarizabilityLow;
    case BodyValue::Density:
      return polyparam::DensityLow;
    default:
      return polyparam::SusceptibilityLow;
  }
}

std::string ValueText(const PolygonParam& value, double factor) {
  const double v = BodyParamValue(value);
  // NoValue is passed on unscaled, since a multiplied marker would no longer be recognised.
  return FormatValue(v == NoValue ? v : v * factor, 2, true);
}

std::string BoundText(const PolygonParam& value, double factor, bool magnitude) {
  if (std::holds_alternative<std::int32_t>(value) &&
      std::get<std::int32_t>(value) == kUnsetPolygonParam)
    return "*";
  const double v = BodyParamValue(value);
  // Tested before scaling for the same reason; this also catches an unset marker held as a real.
  if (v == NoValue || v == kUnsetPolygonParam) return "*";
  return FormatValue(magnitude ? std::abs(v * factor) : v * factor, 1, true);
}

}  // namespace

double BodyParamValue(const PolygonParam& value) {
  if (const double* d = std::get_if<double>(&value)) return *d;
  if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return *i;
  if (const std::string* s = std::get_if<std::string>(&value)) return StrToValue(*s);
  return NoValue;
}

std::string TrimmedCaption(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For "  a b " first is 2 and the last non-blank is at 4, so 3 characters remain and the inner
  // blank is kept.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

BodyParameterTexts ShowBodyParameters(const aaa& params, double ipUnitFactor) {
  BodyParameterTexts t;
  t.density = ValueText(params[polyparam::Density], 1);
  t.susceptibility = ValueText(params[polyparam::Susceptibility], 1);
  t.resistivity = ValueText(params[polyparam::Resistivity], 1);
  t.polarizability = ValueText(params[polyparam::Polarizability], ipUnitFactor);
  t.polarizabilityUnit = ipUnitFactor != 1 ? "mV/V" : "%";
  const double conductor = BodyParamValue(params[polyparam::ConductorType]);
  // Any readable number other than 0 counts as electronic.
  t.electronic = conductor != NoValue && conductor != 0;
  const double type = BodyParamValue(params[polyparam::CaptionType]);
  t.captionType = type == NoValue ? 0 : static_cast<int>(type);
  // The blank that stands for "no caption" is not shown: it would lead the typed text.
  if (const std::string* s = std::get_if<std::string>(&params[polyparam::Caption]))
    t.caption = TrimmedCaption(*s);
  return t;
}

bool ApplyBodyParameters(AllSpolygon& polygons, int group, int polygon,
                         const BodyParameterTexts& texts, double ipUnitFactor) {
  if (group < 0 || group >= polygons.Length() || polygon < 0 || polygon >= polygons[group].Length())
    return false;
  aaa& p = polygons[group][polygon].params;
  // Undoes the display factor: with a factor of 10, a typed 50 is stored as 5. A factor of 0
  // leaves the parameter alone instead of dividing by it.
  auto take = [&](const std::string& text, int index, double factor) {
    const double v = StrToValue(text);
    if (v != NoValue && factor != 0) p[index] = v / factor;
  };
  take(texts.resistivity, polyparam::Resistivity, 1);
  take(texts.density, polyparam::Density, 1);
  take(texts.susceptibility, polyparam::Susceptibility, 1);
  take(texts.polarizability, polyparam::Polarizability, ipUnitFactor);
  if (texts.electronic)
    p[polyparam::ConductorType] = std::int32_t{kUnsetPolygonParam};
  else
    p[polyparam::ConductorType] = std::int32_t{0};
  p[polyparam::CaptionType] = std::int32_t{texts.captionType};
  const std::string caption = TrimmedCaption(texts.caption);
  // ShowBodyParameters trims this blank away again, so an empty caption survives the round trip.
  p[polyparam::Caption] = caption.empty() ? std::string(" ") : caption;
  const aaa edited = p;
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      // Polygon (0, 0) is the frame. It is skipped as a target here, but can still be the polygon
      // being edited.
      if (g == 0 && i == 0) continue;
      aaa& q = polygons[g][i].params;
      if (texts.copyColor) q[polyparam::FillColor] = edited[polyparam::FillColor];
      if (texts.copyPen) q[polyparam::Pen] = edited[polyparam::Pen];
      if (texts.copyPattern) q[polyparam::Brush] = edited[polyparam::Brush];
      if (texts.copyGradient) q[polyparam::Gradient] = edited[polyparam::Gradient];
      if (texts.copyCaptionType) q[polyparam::CaptionType] = edited[polyparam::CaptionType];
    }
  return true;
}

BoundsTexts ShowBodyBounds(const aaa& params, BodyValue which, double ipUnitFactor) {
  const bool polarizability = which == BodyValue::Polarizability;
  // These two are shown without sign, so a stored bound of -20 reads 20.
  const bool magnitude = which == BodyValue::Resistivity || polarizability;
  const double factor = polarizability ? ipUnitFactor : 1;
  const int low = LowParam(which);
  return BoundsTexts{BoundText(params[low], factor, magnitude),
                     BoundText(params[low + 1], factor, magnitude)};
}

bool StoreBodyBounds(aaa& params, BodyValue which, const std::string& valueText,
                     const BoundsTexts& texts, bool accepted, double ipUnitFactor) {
  if (!accepted) return false;
  const double value = StrToValue(valueText);
  const double minimum = StrToValue(texts.minimum);
  const double maximum = StrToValue(texts.maximum);
  // The comparison uses the displayed scale, before any division, and its negated form refuses NaN
  // too. With a factor of 10, value 50 in 20..80 passes and 2 and 8 are stored.
  if (value == NoValue || !(minimum <= value && value <= maximum)) return false;
  const double factor = which == BodyValue::Polarizability && ipUnitFactor != 0 ? ipUnitFactor : 1;
  auto bound = [&](double v) -> PolygonParam {
    if (v == NoValue) return std::int32_t{kUnsetPolygonParam};
    return v / factor;
  };
  const int low = LowParam(which);
  params[low] = bound(minimum);
  params[low + 1] = bound(maximum);
  return true;
}

}  // namespace qv
