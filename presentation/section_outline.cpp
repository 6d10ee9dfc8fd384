/*
 * Samples a model section's nodes into a surface line and a bottom line, from which depths at any
 * x are interpolated.
 */
#include "presentation/section_outline.h"

#include <algorithm>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

namespace qv {

double SectionOutline::SurfaceAt(double x) const {
  return InterpolateXY(X, T, x);
}

double SectionOutline::BottomAt(double x) const {
  return InterpolatePairs(B, x);
}

SectionOutline OutlineOfSection(const ModelSectionData& section) {
  SectionOutline o;
  o.X = CopyDoubles(section.XNodes);
  o.T = section.GetTopography();
  // Returning here leaves B empty, so its length cannot match a filled X and Usable stays false
  // for mismatched or depthless sections.
  if (o.X.IsEmpty() || o.X.Length() != o.T.Length() || section.ZNodes.IsEmpty()) return o;
  const int lastRow = section.ZNodes.High();
  o.B = arofcomplexM(o.X.Length());
  for (int i = 0; i < o.X.Length(); ++i) {
    o.B[i] = complex{o.X[i], section.NodeZ(i, lastRow)};
    o.zBottomMax = std::max(o.zBottomMax, o.B[i].im);
  }
  o.zTopMin = MinValid(o.T, 0);
  return o;
}

}  // namespace qv
