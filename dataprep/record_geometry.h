#pragma once

#include <cstdint>

#include "engine/survey_records.h"

// The derived geometry of one receiver record: geometric factor, array kind, data
// position, spacing, dipole lengths and the pseudo-positions of its potential
// electrodes. Every electrode index outside the electrode list counts as absent, so a
// record that points nowhere gets no-value positions instead of a crash.

namespace qv {

struct MainState;

// Array-kind codes of a receiver record (the displays compare the absolute value).
namespace arraykind {
inline constexpr std::int32_t Undefined = 0;
inline constexpr std::int32_t PoleDipoleF = 1;
inline constexpr std::int32_t PoleDipoleR = 2;
inline constexpr std::int32_t DipoleDipoleF = 3;
inline constexpr std::int32_t DipoleDipoleR = 4;
inline constexpr std::int32_t Symmetric = 5;
inline constexpr std::int32_t Gradient = 6;
inline constexpr std::int32_t PolePoleF = 8;
inline constexpr std::int32_t PolePoleR = 9;
}  // namespace arraykind

// Distance between two electrodes: NoValue when either is absent or remote; along the
// surface when both lie on it, else from along-surface positions and depths.
double ElectrodeDistance(const elecarray& electrodes, int i, int j);

// The signed line coordinate that decides the forward or reverse variant of an array:
// NoValue for an absent or remote electrode; the along-surface position s with a water
// level; else sign(s) * sqrt(s^2 + z^2), which places surface and borehole electrodes on
// one line.
double PseudoPosition(const elecarray& electrodes, int e, double waterLevel);

// Computes the record's geometric factor, array kind, pseudo-x, second position,
// spacing, dipole lengths and receiver pair; on the way completes the observed value
// pair, makes the resistance positive by exchanging M and N where the sign asks for it,
// and converts apparent resistivities the file gave for flat ground (only on the pass of
// the data set construction, PrepSettings::FreshRecords).
void UpdateRecordGeometry(MainState& state, int source, int receiver);

// A source that mixes symmetric and gradient receivers has all its symmetric ones made
// gradient; then every receiver dipole length above 0.1 (of the receivers with M and
// N) is rounded to a multiple of half the smallest such length, when that is below
// 10000.
void setsymmgrad(Asource& sources);

}  // namespace qv
