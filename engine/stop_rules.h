#pragma once

#include <string>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

// The ends of an inversion run that has no iteration limit set ("UseIterNumb" off), for
// the program's own inversion and both console engines: an RMS target that cannot be
// reached would otherwise keep it going until stopped. Such a run ends when its misfit
// no longer falls (a fall of less than kStallFall percent in kStallIterations iterations
// in a row: a rise counts as no fall), and at the latest after kIterationCap iterations.
// Each end leaves its reason for the status bar.
namespace qv {

inline constexpr int kIterationCap = 100;
inline constexpr double kStallFall = 0.1;  // percent of the misfit before the iteration
inline constexpr int kStallIterations = 3;

class StallWatch {
 public:
  // The misfit before and after an iteration (before NoValue: the first one, which
  // counts as a fall). True once the misfit fell by less than kStallFall percent in
  // kStallIterations iterations in a row.
  bool Stalled(double before, double after) {
    const bool fell =
        before == NoValue || !(before > 0.0) || (before - after) / before * 100.0 >= kStallFall;
    flat_ = fell ? 0 : flat_ + 1;
    return flat_ >= kStallIterations;
  }

 private:
  int flat_ = 0;
};

// Every status text of such an end begins so (the window keeps it after the run).
inline constexpr const char* kStopNotePrefix = "Stopped ";

// The status texts of the two ends.
inline std::string StalledNote(int iteration) {
  return "Stopped after iteration " + std::to_string(iteration) +
         ": the misfit no longer falls (no iteration limit is set)";
}
inline std::string CapNote() {
  return "Stopped after " + std::to_string(kIterationCap) +
         " iterations (no iteration limit is set)";
}

// A run that its iteration limit ended while the misfit still fell by this many percent
// an iteration says so: more iterations would fit the data closer.
inline constexpr double kStillFalling = 2.0;
inline std::string LimitNote(int limit, double lastFall) {
  return "Stopped at the iteration limit (" + std::to_string(limit) +
         ") while the misfit still falls (" + FormatValue(lastFall, 1, false) +
         " % in the last iteration)";
}

}  // namespace qv
