#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "numeric/polyline.h"

// The text files of the full-waveform window: the four Cole-Cole model sections as an XYZ
// table (with the cutting polygon as a ".bln" file), the calculated data of the data set,
// and the model as one row per node column ("Geosoft model").
namespace qv {

// The nodes of the model sections: x of every node column, the depth of every node
// [column][row] and the node values of resistivity, chargeability (as shown), time
// constant and exponent [column][row].
struct TDNodeTable {
  arofdoubleM X;
  ararofdoubleM Depth;
  std::array<ararofdoubleM, 4> Values;
};

struct TDExportFrame {
  // The cutting mask (x, z up) with z already reduced by the left-axis offset; nodes in it
  // are cut. Empty: nothing is cut.
  arofcomplexM CutPolygon;
  bool WriteOutOfCut = false;  // "Write points out of cut"
  double LeftAxisOffset = 0.0;
  // The geographic line; with two points or more the map position of x is the point at
  // (x - FirstX) / (LastX - FirstX) along it.
  std::vector<PlanPoint> GeoLine;
  double FirstX = 0.0;
  double LastX = 1.0;
};

// The node (column i, row j) lies in the cutting mask.
bool TDNodeIsCut(const TDNodeTable& nodes, const TDExportFrame& frame, int i, int j);

// The tab-separated XYZ table: "#X Z Rho Etha Tau C" (and "X,m Y,m" with a geographic
// line), one row per node, cut nodes left out unless WriteOutOfCut.
std::string TDModelXYZText(const TDNodeTable& nodes, const TDExportFrame& frame);

// The ".bln" of the cutting polygon: the point count followed by ",1", then per point
// x and z - offset in the 23-character form.
std::string TDCuttingBlnText(const arofcomplexM& polygon, double leftAxisOffset);

// "C1 C2 P1 P2 res channels 1-n", then per receiver the electrode positions ("* " for a
// missing electrode), the calculated resistance and every calculated channel value.
std::string TDCalculatedDataText(const Asource& sources);

// The node values of "Geosoft model" from the cell grids: the plain mean of the four
// cells around each node, indexes clamped (edge nodes repeat edge cells); of log10 values
// with logarithmic (resistivity, time constant).
ararofdoubleM TDNodeColumnValues(const ararofdoubleM& cells, bool logarithmic);

// The node-column table: per node column the line name, map x and y ("0" "0" without a
// geographic line), x, the elevations of its nodes and the node values of the four
// parameters ("*" for cut nodes), every item followed by a tab. Tabs and line ends in the
// line name become blanks.
std::string TDNodeColumnText(const TDNodeTable& nodes, const TDExportFrame& frame,
                             std::string_view lineName);

}  // namespace qv
