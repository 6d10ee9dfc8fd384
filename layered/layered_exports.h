#pragma once

#include <string>
#include <vector>

#include "platform/dxf/dxf_writer.h"
#include "presentation/exports/model_dxf.h"

// The layered model written out: a text grid of sample points with their values, a
// blanking file with every layer's outline, and a DXF drawing of outlines, value labels
// and axes. Every z written includes the section's left-axis offset; the text files
// write elevations -(z + offset). Reals in the text files are 23-character scientific
// numbers.
namespace qv {

class LayeredModelForm;

// Header "X   Z   log_Rho  Rho " (then "Eta " with IP data, "V " with seismic data);
// for every layer and every mesh cell the 15 sample points inside the layer's outline,
// one line each. False after a message naming the file when it cannot be written or the
// model is unusable.
bool ExportLayeredModelGrid(const LayeredModelForm& form, const std::string& fileName);

// Per layer its outline point count plus one, then the points "x,-(z + offset)" and the
// first point again. The last layer closes at the left axis' maximum.
bool ExportLayerBoundaries(const LayeredModelForm& form, const std::string& fileName);

// What the DXF drawing takes from the main window: the two axes as Getaxparams reads
// them (label values in drawing order, the z of the horizontal axis line, the x of the
// vertical one), the left axis' range and "Draw labels".
struct LayersDxfAxes {
  std::vector<double> XLabels;
  std::vector<double> ZLabels;
  double XAxisZ = 0.0;
  double ZAxisX = 0.0;
  double LeftMinimum = 0.0;
  double LeftMaximum = 10.0;
  bool DrawLabels = false;
  int Kind = 0;  // the parameter kind the labels show
};

// The drawing with its layers "axises", "0" (outlines) and "labels" in that order.
platform::dxf::Drawing LayersDxfDrawing(const LayeredModelForm& form, const LayersDxfAxes& axes,
                                        const DxfScales& scales);

// The tail of a label list that runs one way (the labels of the last drawing pass).
std::vector<double> FinalMonotoneRun(const std::vector<double>& values);

}  // namespace qv
