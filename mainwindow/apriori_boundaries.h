#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/polyline.h"
#include "state/boundary_state.h"

// The a-priori boundary lines outside the window: the points the calculation and the
// engine task take, the ".bnd" file, and the isoline table the contour view puts on the
// clipboard.
namespace qv {

// The points (x, z) of every line with at least two points, in the order of the lines.
ararofcomplexM GetBoundaryPoints(const DynArray<BoundaryLine>& lines);

// ---- The ".bnd" file: two text lines per boundary, its points (x and z of each, in the
// 23-character real format, each followed by a blank; empty without points) and its
// look (the chart's series-appearance text; empty for the look of a new line), each
// ending in CR LF.

// The chosen name with its extension replaced by ".bnd" (added when it has none).
std::string BoundaryFileName(const std::string& chosen);
std::string BoundaryFileText(const DynArray<BoundaryLine>& lines);
// Writes every line, lines with no or one point included; false (after the message) when
// the file cannot be written.
bool WriteBoundaryFile(const std::string& fileName, const DynArray<BoundaryLine>& lines);

// Whether a look text can be applied to a boundary line's series (the chart's reader).
using BoundaryLookCheck = std::function<bool(std::string_view look)>;
// Reads the lines of a ".bnd" file: number lines of fewer than two numbers are passed
// over with their look; an odd last number is ignored. `lines` is replaced only after
// the whole file was read; otherwise it stays as it was and `error` names the file, the
// line and the reason (numbers that are not finite, an overlong field or look, a look
// the chart cannot read, a file that ends before the look of a line).
bool ReadBoundaryFile(const std::string& fileName, const BoundaryLookCheck& lookReadable,
                      DynArray<BoundaryLine>& lines, std::string& error);

// ---- The isoline on the clipboard

// The geographic point of every polyline point: PolylinePointAt on the survey line's
// geographic points at the point's relative position between the first and the last x
// node. None with fewer than two geographic points or without an x span.
std::vector<PlanPoint> IsolineGeographicPoints(const arofcomplexM& polyline,
                                               const arofcomplexM& geoCoords,
                                               const arofdoubleM& xNodes);
// One row per point: x, -(z + verticalOffset), value * valueFactor and, with geographic
// points, their X and Y, separated by tabs; each row ends in CR LF. Numbers in the
// shortest general form of up to 15 significant digits.
std::string IsolineClipboardText(const arofcomplexM& polyline, const std::vector<PlanPoint>& geo,
                                 double value, double valueFactor, double verticalOffset);

}  // namespace qv
