#pragma once

#include "numeric/arrays.h"

// The outline of the model section in the model frame (x along the profile, z down), as
// the cutting polygons and the ray cut trace it: the x nodes, the surface at each of
// them and the bottom line of the mesh.

namespace qv {

class ModelSectionData;

struct SectionOutline {
  arofdoubleM X;              // x nodes X[0..n]
  arofdoubleM T;              // surface z at each x node
  arofcomplexM B;             // bottom line: (X[i], z of the last node row at column i)
  double zTopMin = 1e20;      // highest surface point (smallest z); 1e20 without one
  double zBottomMax = -1e20;  // deepest bottom point

  // The section has as many surface values as x nodes, at least one node and a bottom.
  bool Usable() const {
    return !X.IsEmpty() && X.Length() == T.Length() && B.Length() == X.Length();
  }
  int n() const { return X.High(); }
  // Surface and bottom at any x, linear between the nodes, held beyond the ends.
  double SurfaceAt(double x) const;
  double BottomAt(double x) const;
};

// The outline of a model section; not Usable while its surface values do not match its
// x nodes or it has no depth nodes.
SectionOutline OutlineOfSection(const ModelSectionData& section);

}  // namespace qv
