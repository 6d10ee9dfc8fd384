#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dataprep/smoothing/pseudosection_smoothing.h"
#include "engine/survey_records.h"

// Two-dimensional smoothing of a surface line: every four-electrode reading is split into
// pole-pole apparent resistivities, one parameter per (current, partner) pair with a pair
// and its reciprocal sharing one, fitted in their logarithms by iteratively reweighted,
// regularised least squares. Constraint rows tie each parameter to neighbouring pairs.

namespace qv {

// One entry of a sparse row.
struct SmoothingEntry {
  double coefficient = 0.0;
  int parameter = 0;
};
struct ConstraintRow {
  double weight = 0.0;
  std::vector<SmoothingEntry> entries;
};

// A partner electrode of a current electrode and its pole-pole parameter.
struct SmoothingPartner {
  int electrode = -1;
  double position = 0.0;  // along the ground
  int parameter = -1;
  double offset = 0.0;    // 2 pi (partner - current position)
  double distance = 0.0;  // 2 pi times the distance between the two electrodes
};
struct SmoothingCurrent {
  int electrode = -1;
  double position = 0.0;
  std::vector<SmoothingPartner> partners;  // by position
};

// An interpolation point of a neighbour search: current entry, partner position, weight.
struct NeighbourPoint {
  int current = 0;
  int partner = 0;
  double weight = 0.0;
};
struct NeighbourSearch {
  bool found = false;
  std::vector<NeighbourPoint> points;
  double q = 0.0;
};

// The three neighbour searches round the pair (current entry c, partner position j);
// s is the typical electrode spacing.
NeighbourSearch CurrentNeighbourPoints(const std::vector<SmoothingCurrent>& list, int c, int j,
                                       double s);
NeighbourSearch SameOffsetPoints(const std::vector<SmoothingCurrent>& list, int c, int j, double s);
NeighbourSearch ReciprocalPoints(const std::vector<SmoothingCurrent>& list, int c, int j, double s);

// Appends the constraint rows of the new pair (c0, j0) to `rows`, with smoothness lambda.
// Rows whose weight would be infinite (two equal distances) are left out; at most 26 rows.
void AddConstraintRows(const std::vector<SmoothingCurrent>& list, int c0, int j0, double s,
                       double lambda, std::vector<ConstraintRow>& rows);

// Replaces the resistance and apparent resistivity of the valid readings (resistance
// neither missing nor 0) by the smooth model's prediction. `inversionWeights`, one per
// flat record, are used when useInversionWeights is set. Returns false (and changes
// nothing) with fewer than four distinct electrode positions. Never writes a value that
// is not finite.
bool testprocessing(Asource& sources, const elecarray& electrodes, bool useInversionWeights,
                    const std::vector<double>& inversionWeights, double smoothness,
                    const SmoothingProgress& progress = {});

// The smoothness of a track-bar position 0 .. 20: 0.05 * 400^(p / 20).
double SmoothnessOfTrackBar(int position);

}  // namespace qv
