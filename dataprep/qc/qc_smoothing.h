#pragma once

#include <string>
#include <vector>

#include "dataprep/qc/qc_state.h"
#include "dataprep/smoothing/pseudosection_smoothing.h"

// The smoothing commands of the quality-control module. They change the point table only;
// the data set receives the result through "Appl&&exit".

namespace qv {

struct MainState;

// Three-point smoothing along each level, within each array kind; with selectedOnly only
// the marked rows. Adds no undo step itself.
void QcLevelSmoothing(QcState& qc, const MainState& state, bool selectedOnly);

// Whether the two-dimensional smoothing applies: a resistivity data kind, every electrode
// on the surface and every potential electrode on the crossline of its source.
bool TwoDSmoothingApplies(const QcState& qc, const MainState& state);

// One run of the two-dimensional smoothing: BeginProcessing, any number of
// PreviewProcessing calls, EndProcessing.
class QcProcessingRun {
 public:
  void BeginProcessing(QcState& qc, MainState& state);
  void PreviewProcessing(QcState& qc, MainState& state, bool useInversionWeights, double smoothness,
                         const SmoothingProgress& progress = {});
  void EndProcessing(QcState& qc, MainState& state, bool keep);

  // One per flat record: 1 / (|L(o) - L(c)| + 0.01); 0 where the apparent resistivity
  // is not positive (such readings take no part), NoValue where o or c is missing.
  std::vector<double> ProcessingWeights;

 private:
  // False when the table does not match the data set (nothing is changed then).
  bool active_ = false;
  std::vector<double> rho_, res_, tableRho_, tableRes_;
  bool showCalculated_ = false;
};

// Streamer data: one surface through ln rho_a over level 1/|K/2pi| and position; writes
// rho_a, R and the weight of the rows. Records with a missing or coincident electrode, or
// a rho_a that is not positive, take no part.
void QcStreamerSmoothing(QcState& qc, const MainState& state,
                         const SmoothingProgress& progress = {});

}  // namespace qv
