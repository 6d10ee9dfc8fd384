#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The models of the iterations of the last in-process inversion, for the main window's
// iteration viewer. The inversion driver rebuilds it in every run.
namespace qv {

// One iteration's model: a copy of a parameter grid as the model section shows it
// ([column][row]) and the RMS that belongs to it.
struct iterrec {
  ararofdoubleM grid;
  double rms = 0.0;
  // The iteration's update was rejected as runaway (mean |update| above the limit): the
  // grid is the model the iteration started from.
  bool updateRejected = false;
};
using ariterrec = DynArray<iterrec>;

struct alliter {
  // List 0: the inverted parameter of the main method (resistivity or IP); list 1: the
  // model of the cross-gradient second method.
  ariterrec lists[2];
  std::int32_t paramMode = 0;  // 0 resistivity, 1 IP
  std::int32_t partner = -1;   // PartnerKind of the run, -1 without coupling
};

}  // namespace qv
