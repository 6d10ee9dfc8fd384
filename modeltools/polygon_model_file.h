#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modeltools/polygon_geometry.h"
#include "state/polygon_records.h"

// The polygon model as a text block: the whole of a ".plg" file, and the tail of a
// ".sec" file behind its picture lines. The block opens with a line holding
// "VeskPolyModelDescription2.0" and closes with "EndPolyModelDescription2.0"; lines end
// with CR LF; texts are written byte for byte.
//
// Reading never touches a model in use: the block is read into a new PolygonChartModel and
// every count, ring index and the frame are checked first, so a damaged file gives a
// message naming the file and the line and leaves the caller's model as it was.
namespace qv {

// What the block holds of a polygon chart.
struct PolygonChartModel {
  double h1 = 0.0;  // two header values carried for the file only
  double h2 = 0.0;
  ModelBox box;
  bool useTopography = false;
  arofcomplexM topographyDepths;  // (x, depth below the highest point)
  Tnodes nodes;
  AllSpolygon polygons;
  lines modelLines;
};

inline constexpr const char* kPolygonBlockHeader = "VeskPolyModelDescription2.0";
inline constexpr const char* kPolygonBlockEnd = "EndPolyModelDescription2.0";

// The 40 parameters as one line, each item followed by a blank. Unassigned items are
// "*", reals short values with 2 decimals, integers (and parameter 8 unless it is a
// real) decimal, booleans -1 or 0, texts as they are (an empty text as "*"). In the
// caption every blank becomes byte 166 (an unassigned caption is byte 166 alone) so
// that it stays one field.
std::string PolygonParamsToText(aaa params);

// Reads a parameters line over a copy of `defaults` into `target`. Fields 0, 4 and 8
// are integers, 1 to 3 texts, 7 the caption (byte 166 back to blanks), 10 to 14 numbers
// ("*" keeps the default there), 20 to 39 numbers ("*" is the no-value mark); the others
// keep the default. False with `error` set when the line has fewer than 15 fields or an
// integer field is no integer; `target` is then unchanged.
bool PolygonParamsFromText(aaa& target, const aaa& defaults, std::string_view text,
                           std::string& error);

// The block's lines (without line ends) for the model; `programName` goes into the
// header line.
std::vector<std::string> PolygonModelBlockLines(const PolygonChartModel& model,
                                                std::string_view programName);

// Writes the block to `fileName`, behind lines kept from the file that is there:
// keep = -1 all of them, keep = n >= 1 exactly n (empty lines past its end), 0 none.
// The file is replaced only when the new content is complete; on failure the old file
// stays and `error` says why.
bool SavePolygonModelFile(const PolygonChartModel& model, const std::string& fileName, int keep,
                          std::string_view programName, std::string& error);

// How the reader treats a block.
struct PolygonReadOptions {
  // The running program's executable name: one holding "mt" works in kilometres.
  std::string programName;
  // Asked for the horizontal shift with the caption "Set horizontal shift" and this
  // prompt; the answer is read as a number (no answer, or no number, is 0). Unset: 0.
  std::function<std::string(const std::string& prompt)> askShift;
  aaa defaults = EditorDefaultPolygonParams();
};

// What was read: the model with units and shift applied (nodes, polygons, lines, the
// imported box left', right', bottom'; the topography lines are read but not kept).
struct PolygonReadResult {
  bool found = false;  // a header with something behind it
  std::string error;   // not empty: the block is damaged (file and line named)
  PolygonChartModel model;
  double factor = 1.0;
  double shift = 0.0;
  bool fromSibling = false;  // parameters 10/12 and 11/13 were swapped
};

PolygonReadResult ReadPolygonModelLines(const std::vector<std::string>& fileLines,
                                        const std::string& fileName,
                                        const PolygonReadOptions& options);
PolygonReadResult ReadPolygonModelFile(const std::string& fileName,
                                       const PolygonReadOptions& options);

}  // namespace qv
