#pragma once

#include "numeric/arrays.h"

// Where the data sit in depth: every record's pseudo-depth (the depth at which a thin
// layer influences the record most) and the "Smart" data position (the horizontal
// position where the record is most sensitive at that depth). Distances are horizontal;
// remote electrodes take part with their stored positions.

namespace qv {

struct MainState;
class PrepareHost;

// Sensitivity of one current-potential electrode pair at horizontal distance r to a thin
// layer at depth z > 0.
double LayerSensitivity(double r, double z);
// The record's sum LS(AM) - LS(AN) - LS(BM) + LS(BN) over its existing pairs, the pair
// distances taken with the record's crossline coordinates.
double RecordLayerSensitivity(const MainState& state, int source, int receiver, double z);
// Sensitivity of a pair with its electrodes at 0 and L on the line to a point at
// horizontal position u and depth z.
double PointPairSensitivity(double z, double u, double length);
// The record's point sensitivity at (x, z) over its existing pairs, on the along-surface
// positions.
double RecordPointSensitivity(const MainState& state, int source, int receiver, double x, double z);

// The range of the pseudo-depths: the 5 % and 95 % quantiles widened by 10 %; NoValue
// for both with fewer than three records that have a pseudo-depth.
struct PseudoDepthRange {
  double zmin = NoValue;
  double zmax = NoValue;
};

// Gives every record with a geometric factor its pseudo-depth (the first local maximum
// of its squared layer sensitivity on 100 depths between a quarter of its shortest and
// its longest pair distance); the others get NoValue. A data set without any geometric
// factor keeps its pseudo-depths. The range is returned and kept in the state's lists
// for the mesh constructor and the displays.
PseudoDepthRange ComputePseudoDepths(MainState& state);

// Moves every record with a pseudo-depth to the horizontal position between its outer
// electrodes where its sensitivity, averaged over its receiver dipole, peaks at that
// depth.
void ComputeSmartDataX(MainState& state);

// "Smart" (X-position): the smart data position becomes the rule of three-electrode
// records, the positions are recomputed and both data panes redrawn. The records are
// not reclassified.
void SetSmartDataX(MainState& state, PrepareHost& host);

}  // namespace qv
