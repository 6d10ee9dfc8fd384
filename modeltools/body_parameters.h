#pragma once

#include <string>

#include "state/polygon_records.h"

// What the "Body parameters" dialog shows of one polygon and how it writes back: the
// four physical values with their inversion bounds, the self-potential conductor type,
// the caption, and the style items it can copy to every other polygon.
namespace qv {

// The four values the dialog edits, in the order of its edits.
enum class BodyValue { Resistivity, Polarizability, Density, Susceptibility };

struct BodyParameterTexts {
  std::string resistivity, polarizability, density, susceptibility;
  std::string polarizabilityUnit;  // "%" or "mV/V"
  bool electronic = false;
  int captionType = 0;
  std::string caption;
  // Copy to all polygons but the frame: colour, pen, pattern, gradient, caption type.
  bool copyColor = false, copyPen = false, copyPattern = false, copyGradient = false,
       copyCaptionType = false;
};

// A parameter as a real: reals, integers and number texts; NoValue otherwise.
double BodyParamValue(const PolygonParam& value);

// A caption without its leading and trailing blanks (a caption of blanks only: empty).
std::string TrimmedCaption(const std::string& text);

// The dialog's texts of a polygon; the caption is shown without its surrounding blanks.
BodyParameterTexts ShowBodyParameters(const aaa& params, double ipUnitFactor);
// Writes the texts into polygon (group, polygon) and copies the ticked items to every
// polygon except the frame. A value text that is no number keeps its parameter; the
// caption is taken without its surrounding blanks, and an empty one becomes " ". Indices outside
// the model change nothing (false).
bool ApplyBodyParameters(AllSpolygon& polygons, int group, int polygon,
                         const BodyParameterTexts& texts, double ipUnitFactor);

// The "Set minmax values" texts for a value's bounds.
struct BoundsTexts {
  std::string minimum, maximum;
};
BoundsTexts ShowBodyBounds(const aaa& params, BodyValue which, double ipUnitFactor);
// Stores the bounds when the dialog closed with OK and the value shown in the body
// dialog (`valueText`) lies within minimum..maximum; a bound that is no number becomes
// unset. False, with nothing stored, otherwise.
bool StoreBodyBounds(aaa& params, BodyValue which, const std::string& valueText,
                     const BoundsTexts& texts, bool accepted, double ipUnitFactor);

}  // namespace qv
