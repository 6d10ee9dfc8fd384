#pragma once

#include <string>

#include "numeric/arrays.h"
#include "presentation/mod2d_model.h"

// Writing the MOD2D model file: the text of a model, the model of the section, and the
// file written whole or not at all.

namespace qv {

struct MainState;
class ModelSectionData;
class CuttingHost;

// Lines ended by CR LF: the header, the mesh, the cutting line (when it has at least
// three points), then per parameter its name, log flag, colour range and the value,
// lower-limit, upper-limit and fixed-flag blocks, one line per cell column. Node and
// cell values in the 23-character long form, each followed by a blank.
std::string Mod2dText(const Mod2dModel& model);

// The name with the part behind the last "." of its file name replaced by "mod2d"; a
// name without one gets ".mod2d" appended.
std::string Mod2dFileName(const std::string& fileName);

// Savemodeltextformat: the text under Mod2dFileName(fileName), replacing a file there
// only once the whole text is written; false (the message shown) when it cannot be.
bool Savemodeltextformat(const std::string& fileName, const Mod2dModel& model);

// What the file takes from beyond the section.
struct Mod2dFrame {
  arofcomplexM GeoCoords;
  bool HasIP = false;
  double RhoScaleMin = 0.0, RhoScaleMax = 0.0;
  double EtaScaleMin = 0.0, EtaScaleMax = 0.0;
  double TopoShift = 0.0;
  // The cutting polygon in the mask form of GetCuttingPolygon (the kept area, then six
  // points of the frame; z upwards).
  arofcomplexM CuttingMask;
};

// The kept area of a mask: the mask without its six frame points, each z reduced by
// topoShift; empty when fewer than three points remain.
arofcomplexM CuttingLineOfMask(const arofcomplexM& mask, double topoShift);

// The model the section holds, with resistivity as its working grid: parameter 1
// "rho" from the values shown and the cell limits, with IP parameter 2 "eta" from the
// stored grid and its limits; the fixed flags shared.
Mod2dModel Mod2dModelOfSection(const ModelSectionData& section, const Mod2dFrame& frame);

// The frame from the working state: geographic coordinates, IP, the colour ranges (the
// section's own for the parameter it shows), the depth axis' offset and the cutting
// polygon.
Mod2dFrame Mod2dFrameOfState(const MainState& state, const ModelSectionData& section,
                             CuttingHost& cutting);

}  // namespace qv
