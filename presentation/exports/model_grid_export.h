#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/polyline.h"

// The model as a grid table for the contouring program ("Grid file [*.dat]"): one line
// per mesh node with its coordinates and the node values of resistivity (and
// chargeability), the blanking outline of the plotted model beside it (".bln"), the
// electrodes ("<name>_elc.txt") and the contour levels of the contour view as level
// files ("<name>lin.lvl", and "<name>log.lvl" in resistivity mode).
namespace qv {

struct MainState;
class CuttingHost;
class ModelSectionData;
class PseudoSectionData;

struct ModelGridExport {
  arofdoubleM X;            // x nodes
  ararofdoubleM NodeDepth;  // [x node][z node]: depth of the node following the surface
  // Cell values [column][row]: resistivity always, chargeability (stored per cent) with
  // IP, whichever parameter the window shows.
  ararofdoubleM Resistivity;
  ararofdoubleM Chargeability;
  bool HasIP = false;
  double IPUnitFactor = 1.0;
  bool ResistivityMode = true;  // the contour levels are resistivities: a "log" file too
  // The depth axis' label shift with "Absolute coordinates" (else 0): every vertical
  // coordinate written is minus the depth minus this.
  double VerticalShift = 0.0;
  std::vector<PlanPoint> GeoCoords;  // the line on the map; two or more: "X,m", "Y,m"
  bool HasWater = false;             // a water level: "Zsb,m"
  // Nodes outside this kept area (model frame, z down) are left out; empty: none are.
  arofcomplexM KeptArea;
  // The mask form of the cutting polygon for the ".bln"; written only when set.
  bool WriteBlanking = false;
  arofcomplexM Blanking;
  // The electrodes: x and depth in the model frame, in list order.
  arofcomplexM Electrodes;
  // The contour view's levels in shown units, their fill colours (one per level, the
  // interval below it) and isoline colours (R + 256 G + 65536 B), and whether it draws
  // isolines.
  arofdoubleM Levels;
  arofintM FillColors;
  arofintM IsolineColors;
  bool Isolines = true;
};

// What the export takes from the window: the model section's mesh and both parameter
// grids by `ParamMode`, the menu states and the cutting polygon (kept area and mask),
// and the levels of the contour view.
// The nodes, node depths and cell grids of both parameters (each column by its
// parameter), the IP unit factor and the vertical shift; nothing of cutting or levels.
ModelGridExport ModelGridValuesOf(const MainState& state, const ModelSectionData& section);

ModelGridExport ModelGridExportOf(const MainState& state, const ModelSectionData& section,
                                  const PseudoSectionData& contour, CuttingHost& host);

// The table: header "#X", "Z", "log_Rho", "Rho" ("Etha", "X,m", "Y,m", "Zsb,m" when they
// apply) joined by tabs; then one line per node, x nodes outer, every field followed
// by a tab except the water depth, which ends the line.
std::string ModelGridTableText(const ModelGridExport& model);
// "x -shift-depth" per electrode.
std::string ElectrodeFileText(const ModelGridExport& model);
// "LVL2", the column line and one line per level; with `logarithmic` the decimal
// logarithm of each level.
std::string ModelLevelFileText(const ModelGridExport& model, bool logarithmic);

// The files beside a grid table `fileName` (its extension replaced).
std::string GridBlankingFileName(const std::string& fileName);
std::string GridElectrodeFileName(const std::string& fileName);
std::string GridLevelFileName(const std::string& fileName, bool logarithmic);

// Writes the table and the files beside it, each replacing what stood under its name
// (a file that cannot be written is named in a message). True when all were written.
bool ExportModelForSurfer(const std::string& fileName, const ModelGridExport& model);

}  // namespace qv
