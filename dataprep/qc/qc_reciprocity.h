#pragma once

#include <string>
#include <vector>

#include "dataprep/qc/qc_state.h"

// Reciprocity errors of the point table: exchanging the current and the potential
// electrodes leaves the transfer resistance unchanged, so a reciprocal pair (or, for a
// pole source, a four-reading combination) estimates the error of its readings.

namespace qv {

struct QcReciprocityResult {
  // Per row, percent; 0 for rows in no combination.
  std::vector<double> errors;
  // "Average error x%, n points"; empty when no row has an error.
  std::string status;
};

// Rows whose resistance is missing or 0 take part in no combination. Rows are looked
// up by their electrode pairs, so the search is linear in the table size up to sorting.
QcReciprocityResult ComputeReciprocityErrors(const QcTable& table);

// Recomputes qc.ReciprocityErrors and sets the colour range 0 .. 20 %; the status text.
std::string ApplyReciprocityErrors(QcState& qc);

}  // namespace qv
