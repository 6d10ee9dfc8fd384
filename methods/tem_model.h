#pragma once

// The response of each TEM station of the profile for its own layered model: the
// kernel's complex output turned into what is compared with the data (time-domain
// microvolts combined over the receivers by the station's mode, or frequency-domain
// moduli and phases), and the linear zone of the signed logarithmic scale the
// inversions compare time-domain data in.

#include <string>

#include "engine/tem/tem_response.h"
#include "engine/tem/tem_station.h"
#include "methods/tem_files.h"
#include "sections/model_section_types.h"

namespace qv::tem {

// Where each layer's parameter nodes and each internal boundary's nodes start in the
// joint parameter vector: all layers' nodes first, then the boundaries'.
struct TEMLayerIndex {
  arofintM TEMParamOffsets;     // per layer
  arofintM TEMGeometryOffsets;  // per layer; entry i > 0 for the boundary on top of layer i
};

// The offsets, and every station's boundary segment and per-layer node pair with their
// interpolation weights (ModelColumn, NextColumn, ColumnWeight, ColumnWeight2,
// LayerColumns, LayerWeights).
TEMLayerIndex BuildTEMParamIndex(TEMData& data, const alayers& layers);
// Every station's Resistivities (ln-linear between a layer's nodes) and Thicknesses
// from the layered model's resistivities and boundaries.
void BuildTEMLayers(TEMData& data, const alayers& layers);

// The linear-zone parameter for the observed time-domain data of all stations.
double EstimateTEMLinearZone(const TEMData& data);
// In the time domain sets TEMLinearZone from EstimateTEMLinearZone.
void UpdateTEMDataRange(const TEMData& data, TEMModelSettings& settings);

}  // namespace qv::tem
