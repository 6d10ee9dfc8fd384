#pragma once

#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The model of the main window's model section as plain data: what a project keeps of
// the section, field by field, so that the project file and the scripts work without a
// window. The window hands its section's fields over before a save and gives them back
// after a project was read (mainwindow/model_section_transfer.h). The reference
// elevation and the offset of the depth axis are the line frame's
// (LineFrame::TopographyShift, LineFrame::VerticalLabelShift).

namespace qv {

struct ModelSectionState {
  alayers Layers;            // the layered model shown over the cells
  arofdoubleM XNodes;        // ascending
  arofdoubleM ZNodes;        // depth below the surface, ascending
  arofdoubleM SurfaceDepth;  // per x node: depth of the surface below the reference
  double HalfspaceValue = 1.0;
  bool HasTopography = false;  // the mesh follows a topography
  arofdoubleM TopoX;           // the topography points the mesh was draped under
  arofdoubleM TopoZ;
  double TopoDecay = 1.0;     // "Topo coefficient", 0 to 5
  ararofdoubleM Values;       // [column][row] of the active parameter
  ararofdoubleM OtherValues;  // [column][row] of the other parameter
  ararofboolM Fixed;          // [column][row]: locked for the inversion
  arofboolM XNodeFixed;       // per x node: an electrode node
  ararofcomplexM Bounds;      // per cell (lower, upper) of the active parameter
  ararofcomplexM OtherBounds;
  complex ScaleLimits{0.0, 0.0};  // (minimum, maximum) of the colour scale
  // The range every cell value is clamped to: 1e-6 .. 1e9 for resistivity, 0 .. 100
  // for polarizability.
  complex AllowedRange{1e-6, 1e9};
  double MaxSurfaceDepth = 0.0;
};

}  // namespace qv
