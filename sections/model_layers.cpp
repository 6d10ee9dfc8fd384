/*
 * Copies layers for separate editing: each layer is first assigned whole, then its value, lock and
 * boundary arrays are replaced by copies; the assignment must come first, since it overwrites
 * them.
 */
#include "numeric/array_helpers.h"
#include "sections/model_section_types.h"

namespace qv {

alayers CopyLayers(const alayers& source) {
  alayers copy(source.Length());
  for (int i = 0; i < source.Length(); ++i) {
    const layer& from = source[i];
    layer& to = copy[i];
    to = from;  // the plain fields and blocks
    for (int k = 0; k < LayerParameterKinds; ++k) {
      to.Values[k] = CopyDoubles(from.Values[k]);
      to.ValueFixed[k] = CopyBools(from.ValueFixed[k]);
    }
    to.Boundary = CopyComplexes(from.Boundary);
    to.BoundaryFixed = CopyBools(from.BoundaryFixed);
  }
  return copy;
}

}  // namespace qv
