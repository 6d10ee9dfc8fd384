#pragma once

#include <array>
#include <cstdint>

#include "numeric/arrays.h"

// Plain types kept by the model section beside its grids: the layered (boundary) model
// that subsystem 10 builds and the section shows, and the cells picked up for moving.
namespace qv {

// Vertices of a free-form selection, in cell coordinates (x = column, y = row).
using pointarray = Points;

// Parameter kinds a layer carries values for ("Resistivity", "Polarizability",
// "Velocity", "Gravity", "Magnetic" and one spare).
inline constexpr int LayerParameterKinds = 6;

// One layer of the layered model: its upper boundary, its parameter values and their
// limits. The layered-model module (layered/) builds and checks them.
struct layer {
  std::int32_t ParNodeCount = 0;  // parameter nodes per kind
  // Per parameter kind: values at evenly spaced points from XMin to XMax (one value
  // stands for the whole layer), and their locks for the inversion.
  std::array<arofdoubleM, LayerParameterKinds> Values;
  std::array<arofboolM, LayerParameterKinds> ValueFixed;
  // Per parameter kind the (min, max) limits of the layer's value: re min, im max.
  std::array<complex, LayerParameterKinds> ParLimits{};
  // Nodes of the upper boundary: x in re, section depth in im. All layers of a model
  // have the same node count.
  arofcomplexM Boundary;
  arofboolM BoundaryFixed;
  double Thickness = 0.0;  // nominal thickness as built
  // Limits of the boundary under this layer, in the settings grid's unit (depth below
  // the surface, or thickness).
  double BoundaryMin = 0.0;
  double BoundaryMax = 0.0;
};

// The layers, index 0 the top layer.
using alayers = DynArray<layer>;

// A deep copy: every array of every layer is copied, plain fields as they are.
alayers CopyLayers(const alayers& source);

// A selected cell picked up for moving, with its value.
struct LiftedCell {
  std::int32_t Column = 0;
  std::int32_t Row = 0;
  double Value = 0.0;
};
using LiftedCellArray = DynArray<LiftedCell>;

}  // namespace qv
