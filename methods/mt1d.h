#pragma once

// Each MT station of the profile as a one-dimensional layered earth under its position
// (the layered mode): the layers taken from the layered model, their place in the
// layered joint inversion's parameter vector, the apparent resistivity and phase of the
// impedance recursion and their exact derivatives.
//
// Units: resistivities in ohm-m, thicknesses in metres, angular frequencies in rad/s,
// phases in degrees. Responses go to the TM (index 0) calculated arrays.

#include <array>

#include "engine/mt_station.h"
#include "sections/model_section_types.h"

namespace qv {

// Where each layer's resistivity nodes and each internal boundary's nodes start in the
// joint parameter vector: all layers' nodes first, then the internal boundaries'.
struct MTLayerIndex {
  arofintM MTParamOffsets;     // per layer
  arofintM MTGeometryOffsets;  // per layer; entry i > 0 for the boundary on top of layer i
};

// The offsets, and every station's boundary segment and per-layer node pair with their
// interpolation weights.
MTLayerIndex BuildMTParamIndex(tstations& stations, const alayers& layers);

// Every station's LayerRho (ln-linear between a layer's nodes) and LayerThickness. The
// top of layer 0 is `topography` (x in re, z in im) when it holds nodes, else layer 0's
// own boundary. Where boundaries cross, the thickness is 0.
void BuildMTLayers(tstations& stations, const alayers& layers, const arofcomplexM& topography);

// The calculated apparent resistivity and phase of the station's layers at every
// frequency (rhoCalculated[0], phaseCalculated[0]). A station without layers is left.
void ComputeMTStation(tstations& stations, int station, const arofdoubleM& omegas);
void ComputeAllMTStations(tstations& stations, const arofdoubleM& omegas);

// Derivatives of the station's apparent resistivity and phase: out[0] one row per layer
// resistivity, out[1] one row per thickness; each row holds d(rho_a)/dp at every
// frequency, then d(phase)/dp at every frequency (per ohm-m and per metre).
void MTStationSensitivity(const tstations& stations, int station, const arofdoubleM& omegas,
                          std::array<ararofdoubleM, 2>& out);

}  // namespace qv
