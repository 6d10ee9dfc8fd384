#pragma once

#include <vector>

#include "numeric/arrays.h"

// "Long line inversion": the line is cut into windows three window thirds long that
// advance by one third; each window's model, electrodes and data are inverted on their
// own and blended into the model of the whole line. No window: the model section and
// the inversion command are reached through LongLineHost.
namespace qv {

struct MainState;

// The part of the model section a window cuts: x nodes and surface per node, the grids
// [column][row] of the active and the other parameter, per-cell limits, fixed cells.
struct LineModel {
  arofdoubleM XNodes;
  arofdoubleM Surface;
  ararofdoubleM Values;
  ararofdoubleM Other;  // empty without IP
  ararofcomplexM Bounds;
  ararofboolM Fixed;
};

// One window: start s, end e, end of the first third t, first and last column Q, R.
struct LineWindow {
  double s = 0, e = 0, t = 0;
  int Q = 0, R = 0;
};

// Window k of a line with x nodes `x` and window third W.
LineWindow WindowAt(const arofdoubleM& x, double W, int k);
// Every window the inversion runs through (at least one).
std::vector<LineWindow> PlanWindows(const arofdoubleM& x, double W);
// The last column whose midpoint lies below v (`from` counts as the lowest; -1 none).
int LastColumnBelow(const arofdoubleM& x, double v);

class LongLineHost {
 public:
  virtual ~LongLineHost() = default;
  virtual LineModel FullModel() = 0;
  // Puts a model into the section (the window's or the full line's) and shows it.
  virtual void ShowModel(const LineModel& model) = 0;
  // The inversion command on the window now in the state and the section; the result
  // grid comes back in `window.Values`. False when the run failed.
  virtual bool InvertWindow(LineModel& window) = 0;
  virtual bool StopRequested() const = 0;
  virtual void RunForward() = 0;
  // After the whole line: whether a cell of the merged model lies at a limit of the
  // inversion. The windows' own runs cannot tell: their overlap columns are held close
  // to the previous window by narrow limits of the driver's making.
  virtual void ShowRangeNote(bool limitReached) = 0;
};

// Getwindinv: false (and a message) when W cannot cut the line or a window failed.
// The full line (electrodes, data, lists, nodes, grids, limits) is restored on every
// exit, holding the columns merged so far. `windowsRun` receives the count.
bool Getwindinv(MainState& state, LongLineHost& host, double W, int* windowsRun = nullptr);

// Whether a free cell of `model` lies at a limit: the common limits lower..upper, within
// a cell's own limits where it has them (a pair other than (0, 0)).
bool ModelReachesLimits(const LineModel& model, double lower, double upper);

// The blending of step "window into line", exposed for its test: column C = Q..R of
// `full` from window column C - Q; `first` copies.
void BlendWindow(ararofdoubleM& full, const ararofdoubleM& window, const LineWindow& w, int Uprime,
                 bool first, bool resistivity);

}  // namespace qv
