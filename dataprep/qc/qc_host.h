#pragma once

// What the quality-control module asks of the main window: the working state, the
// parameter-mode switch around the module's run, the redraws after it, and showing a
// picked reading as the current record (with its decay curve). Tests fake it.

namespace qv {

struct MainState;

// Every call is answered by the main window.
class QcHost {
 public:
  virtual ~QcHost() = default;
  virtual MainState& State() = 0;
  // The main window's resistivity and polarisability buttons.
  virtual void SwitchToResistivity() = 0;
  virtual void SwitchToPolarizability() = 0;
  // The two data panes are drawn anew (not only refilled) next time.
  virtual void MarkDataPanesForRebuild() = 0;
  virtual void DrawData(bool observed) = 0;
  // The reading becomes the current record and its decay curve is drawn.
  virtual void ShowRecord(int source, int receiver) = 0;
};

}  // namespace qv
