#pragma once

#include "dataprep/qc/qc_state.h"

// The geometry of each point-table row and the groupings of the rows into curves: the
// positions of the four electrodes along the line, the orientation of pole arrays, the
// plotted x, the offsets, the geometric factor from the electrode distances, the group
// indexes and, once per table, the "Shifted" factors that move each source or receiver
// curve to the average level. The data set's records keep their own geometry.

namespace qv {

// NoValue for index -1, an index outside the list or a remote electrode; otherwise the
// along-surface position, on a borehole survey sqrt(s^2 + z^2) with z the depth.
double ElectrodePosition(const QcGeometryInput& in, int electrode);

// The index of the first entry within `tolerance` of (a, b) in both components (strictly
// less); otherwise (a, b) is appended. A tolerance of 0 never matches.
int FindOrAddPair(QcGroupList& list, double a, double b, double tolerance);

// Fills columns 8, 9, 11 to 17 and 26 to 28 of one row, may exchange A with B and M with
// N (a first electrode that is remote or missing) and re-derives the pole array codes.
void ComputeRowGeometry(QcState& qc, const QcGeometryInput& in, QcRow& row);

// The factors that move each group's curve (source groups: groupColumn 9, receiver
// groups: 13) to the level mean of the other groups, 1 where too few levels overlap.
std::vector<double> ComputeShiftFactors(const QcState& qc, int groupColumn, int groupCount);

}  // namespace qv
