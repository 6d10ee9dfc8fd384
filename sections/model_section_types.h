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

// One layer of the layered model: its upper boundary and its parameter values. The
// blocks the section only copies belong to the layered-model module.
struct layer {
  std::int32_t FirstWord = 0;  // the layered-model module's; copied as it is
  // Per parameter kind: values at evenly spaced points from XMin to XMax (one value
  // stands for the whole layer), and their locks for the inversion.
  std::array<arofdoubleM, LayerParameterKinds> Values;
  std::array<arofboolM, LayerParameterKinds> ValueFixed;
  std::array<std::uint8_t, 96> LimitBlock{};  // the layered-model module's limits
  // Nodes of the upper boundary: x in re, section depth in im. All layers of a model
  // have the same node count.
  arofcomplexM Boundary;
  arofboolM BoundaryFixed;
  std::int32_t SecondWord = 0;  // copied as they are
  std::int32_t ThirdWord = 0;
  std::array<std::uint8_t, 16> LastBlock{};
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
