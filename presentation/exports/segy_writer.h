#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/polyline.h"

// The model section as a SEG-Y file ("Export model to SEG-Y"): one trace per vertical
// line through the model (at the first x node, the cell midpoints and the last x
// node), one 4-byte IEEE sample per depth step, each the value of the model cell at
// that depth. The layout is SEG-Y's (3600-byte file header, 240-byte trace headers),
// but every number is little-endian and only the fields below are written; every other
// byte is zero:
//   file header   3212 traces (2 bytes), 3216 step in mm (4 bytes), 3220 samples per
//                 trace (2), 3224 sample format 5 (2), 3254 measurement system 0 (2);
//   trace header  8 trace number from 1 (4), 68 and 70 scalars 1 (2 each), 80 X (4),
//                 84 Y (4), 114 samples (2), 116 step in mm (4).
namespace qv {

class ModelSectionData;

struct SegyOptions {
  double Step = 0.1;           // depth step between samples, metres
  bool Logarithms = false;     // samples are decimal logarithms of the cell values
  bool XYCoordinates = false;  // trace coordinates from the line on the map
};

struct SegyModel {
  arofdoubleM X;  // x nodes
  // [level][trace]: the mesh coordinate of each z level at each trace position, minus
  // the depth axis' label shift.
  ararofdoubleM LevelZ;
  arofdoubleM TraceX;   // the trace positions
  ararofdoubleM Cells;  // the shown parameter's cell values [column][row]
  std::vector<PlanPoint> GeoCoords;
};

// The trace positions of x nodes x[0..n-1]: x[0], the n - 1 cell midpoints, x[n-1].
arofdoubleM SegyTracePositions(const arofdoubleM& x);

// The model section's mesh at the trace positions, with `shift` the depth axis' label
// shift, and the parameter it shows (`paramMode`).
SegyModel SegyModelOf(const ModelSectionData& section, int paramMode, double shift,
                      const arofcomplexM& geoCoords);

// The file's bytes; empty, with the reason in `error`, when the step is not a positive
// number of at least a millimetre or the sample or trace count does not fit the
// header's 16-bit fields.
std::string SegyFileBytes(const SegyModel& model, const SegyOptions& options, std::string& error);

// Writes the file (replacing one of that name). False, after a message, when the step
// or the counts cannot be written or the file cannot be written.
bool WriteSegyFile(const std::string& fileName, const SegyModel& model, const SegyOptions& options);

}  // namespace qv
