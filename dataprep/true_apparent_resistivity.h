#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// "Calculate true app.res": the apparent resistivity of a record becomes the resistivity
// of the homogeneous ground that, modelled on the current mesh and surface, gives the
// record's resistance. The response of a few homogeneous trial grounds is tabulated per
// record and the measured resistance is interpolated in it.

namespace qv {

// The decimal logarithms of the trial resistivities: 0 and 3 on dry ground; around the
// water resistivity w (log10) 14 trials from w - 2.3 to w + 8.05 under water.
arofdoubleM TrialLogs(double waterLevel, double waterResistivity);

// The resistivity whose modelled ln |resistance| is x, from one record's responses q
// (ln |R| per trial) and the trial logarithms L: linear between the two trials around
// x on dry ground (extrapolated beyond both ends), an Akima spline through all trials
// under water, where x above the last trial gives NoValue. NoValue too when a response
// is not finite or the responses do not grow with the trial resistivity.
double TrueAppRes(const arofdoubleM& q, const arofdoubleM& L, bool water, double x);

// The trial runs, done by the window: set every model cell to rho and run the forward
// calculation (false: stopped or failed), and put the model back with its forward run.
class TrialForward {
 public:
  virtual ~TrialForward() = default;
  virtual bool RunHomogeneous(double rho) = 0;
  virtual void RestoreModel() = 0;
};

// The whole operation on the data set. The model is put back on every path (also when a
// trial stops or throws). Without water each record with a calculated resistance also
// takes the numerical geometric factor calculated apparent value / calculated
// resistance. False, and the data set's apparent values unchanged, when a trial did
// not finish.
bool CalculateTrueApparentResistivity(Asource& data, TrialForward& runner, double waterLevel,
                                      double waterResistivity);

}  // namespace qv
