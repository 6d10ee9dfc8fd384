#pragma once

#include "numeric/arrays.h"

// The whole-model operations of "Model smooth/raster": a blocky summary or repeated
// neighbour smoothing of the upper rows, after an optional principal-component filter.
namespace qv {

struct ModelOperation {
  bool Blocks = false;      // "Blocks", else "Smooth"
  int Factor = 20;          // class count ("Contrast factor%") or smoothing passes
  int Layer = 0;            // start layer of the blocks, end layer of the smoothing
  bool PcmFilter = false;   // "PCM filter"
  bool Resistivity = true;  // logarithmic blocks and filter
  int ScaleMode = 1;        // smoothing scale: 0 linear, 1 log, 2 signed log
  double Zone = 0.0;        // the signed logarithm's linear zone
};

// The preview of `op` on source ([column][row]). False, with preview unchanged, when
// the source's valid values have no spread.
bool RecomputeModelPreview(const ararofdoubleM& source, const ModelOperation& op,
                           ararofdoubleM& preview);

}  // namespace qv
