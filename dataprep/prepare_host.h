#pragma once

#include "numeric/arrays.h"

// What the data preparation asks of the main window beyond the plain working state:
// values of the calculation object and the redraw of the data panes. The window
// implements it; every call has a do-nothing default, so tests and headless callers
// fake only what they look at.

namespace qv {

class PrepareHost {
 public:
  virtual ~PrepareHost() = default;

  // The calculation object's copy of the water level (handed over before each run);
  // NoValue when it models no water.
  virtual double EngineWaterLevel() const { return NoValue; }

  // Marks both data pseudosection panes for a full rebuild at their next drawing.
  virtual void MarkDataPanesForRebuild() {}
  // Redraws the observed (true) or the calculated (false) data pane.
  virtual void DrawData(bool observed) {}
};

}  // namespace qv
