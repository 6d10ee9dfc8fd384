#pragma once

#include <atomic>
#include <cstdint>

#include "engine/fe_mesh.h"
#include "engine/sp_points.h"
#include "engine/survey_records.h"
#include "numeric/arrays.h"

namespace qv {

// What the calculation object gets from the main window before a run: the data set and
// electrodes it shares, and the model grids of the model section.
struct ResModelInput {
  // Data shared with the main window (references, never copies).
  Asource data;                  // the data set Sources
  elecarray electrodes;          // the electrode list Electrodes
  arofintM sourceElectrodes;     // electrodes used as current electrodes
  arofdoubleM linePositions;     // x positions handed over by the window
  arofintM linePositionColumns;  // mesh column of each line position, -1 none
  qv::spsources spsources;       // self-potential point sources

  // Model, from the model section. Grids are [column][row].
  arofdoubleM gridX;          // x of the vertical grid lines (columns + 1)
  arofdoubleM gridDepth;      // depths of the horizontal grid lines
  arofdoubleM gridTopo;       // surface height at each gridX line
  ararofdoubleM model;        // resistivity (ohm-m), or chargeability (%) with ipMode 1
  ararofdoubleM modelRes;     // resistivity grid used with ipMode 1
  ararofboolM cellFixed;      // cell keeps its value; self-potential source bodies
  ararofcomplexM cellBounds;  // lower (re) and upper (im) bound per cell
  double bgConductivity = 0.0;
  Points cellGroups;  // (value, group number) per model row
  // The model section's topography-flattening factor (0: every row follows the
  // surface; 1: the grid's deepest line is flat) and its mesh-deformation factor.
  double topoFlattening = 0.0;
  double meshDeformation = 0.0;
  // Reference model of the inversion [column][row]; empty when none is used.
  ararofdoubleM ReferenceModelGrid;
};

// The extended mesh of a forward run, its problem sizes and the water layer.
struct ResMeshState {
  // Mesh.
  arofdoubleM nodeX;      // x of every mesh column (gridX with side padding)
  arofdoubleM nodeDepth;  // relative depth of every mesh row (water rows negative)
  arofdoubleM nodeTopo;   // surface height at every mesh column
  std::int32_t columnCount = 0;
  std::int32_t rowCount = 0;
  std::int32_t padColumns = 0;  // side padding columns on each side
  std::int32_t padRows = 0;     // bottom padding rows
  double padGrowthX = 0.0;
  double padGrowthZ = 0.0;
  std::int32_t nodeCount = 0;
  std::int32_t elementCount = 0;
  double deepestSurface = 0.0;  // Tmax: the largest nodeTopo, the lowest surface point
  arnode nodes;
  artr elements;
  arsurfseg surfaceSegments;    // ground surface segments (secondary scheme, sloping ground)
  arofintM unplacedElectrodes;  // electrodes the last BuildMesh could not place
  Points nodeCells;             // grid (column, row) of every node, -1 outside the grid lines
  double strikeFactor = 1.0;    // cos of the strike angle; multiplies every mesh x
  double bcSourceX = 0.0;       // origin of the radial distances of the outer boundary
  double bcSourceZ = 0.0;


  // Problem sizes.
  std::int32_t receiverTotal = 0;  // receivers of all records
  std::int32_t dataRowCount = 0;   // data rows of the inversion (with the joint partner's)

  // Water layer.
  double waterLevel = NoValue;  // NoValue: no water layer
  double waterSurface = 0.0;
  double waterRes = 0.0;
  std::int32_t waterRows = 0;
};

// Options of the next forward run and what the last one left.
struct ResForwardState {
  // Forward options and results.
  std::int32_t ipMode = 0;  // 0 resistivity, 1 chargeability
  bool secondaryScheme = false;
  std::int32_t bCurrentFactor = 1;  // factor of the B potential in the difference
  bool fitResistance = false;       // misfits compare resistances
  bool geometryChanged = true;      // recompute the wavenumbers before the next mesh
  // An inversion runs: forward runs fire no events, count no progress, compute no RMS.
  bool busy = false;
  std::int32_t progressSteps = 0;
  std::int32_t currentSource = 0;  // electrode index being solved (main thread only)
  double lastRMS = 0.0;
  // Set by the window (a second press of the inversion button) while a run processes
  // messages; long stages test it between their steps.
  std::atomic<bool> stopRequest{false};
};

}  // namespace qv
