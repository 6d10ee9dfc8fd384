#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "tdip/res_forward_invers_td.h"

// What the full-waveform window computes without drawing: the node grids of its model
// sections, the points of its data panes and the receiver under a clicked point, and the
// tools that build or check a Cole-Cole model without the full inversion.
namespace qv {

struct MainState;

// ---- Model sections

// The node grid (columns + 1) x (rows + 1) of a cell grid [column][row]: every node the
// mean of the up to four cells around it, weighted by cell area (widths from xNodes,
// heights from zNodes). logarithmic: the mean of the natural logarithms (a geometric
// mean), for resistivity and time constant. Cells beyond the node lists weigh 1.
ararofdoubleM TDNodeGrid(const ararofdoubleM& cells, const arofdoubleM& xNodes,
                         const arofdoubleM& zNodes, bool logarithmic);

// ---- Data panes

// What a data pane shows: one channel, or an apparent Cole-Cole parameter of the
// observed data.
enum class TDPaneView { Channel = 0, AppPol = 1, AppTau = 2, AppC = 3 };

struct TDPanePoint {
  double x = 0.0;
  double level = 0.0;
  double value = 0.0;
};

// The receiver's level in the pane: its entry of the spacing levels, or its own spacing.
double TDReceiverLevel(const MainState& state, const grpar& receiver);

// The points of the observed or the calculated pane for channel `channel` of the main
// channel list. Receivers that are not resistivity-active, that "Display every" passes
// over (counted over the whole data set) or whose array kind is hidden are left out, and
// so are missing values; a point within 0.01 of a point already there in x and level is
// averaged into it. The apparent views read the receivers' ApparentParams of td.
std::vector<TDPanePoint> CollectTDPanePoints(const MainState& state, const ResForwardInversTD& td,
                                             bool observed, TDPaneView view, int channel);

// The colour range the two data panes share: the observed pane's own range widened to
// cover every calculated value, so that a response outside the observed values (that of
// a start model without chargeability) is not painted beyond the scale's end. On a
// logarithmic scale only positive values count.
std::pair<double, double> SharedPaneRange(double observedMin, double observedMax,
                                          const std::vector<TDPanePoint>& calculated,
                                          bool logarithmic);

// The receiver at a clicked point (x and level compared exactly). When the selected one
// lies there the search starts after it and wraps around, so that repeated clicks step
// through the receivers of one position. (record, receiver), or nothing.
std::optional<std::pair<int, int>> FindTDReceiverAt(const MainState& state, double x, double level,
                                                    int selRecord, int selReceiver);

// ---- Tools

// "Calc2Meas": the calculated response of the object becomes the observed data of the
// main data set and of the object. Time-domain channels go to channel k + 1 in percent of
// the calculated DC value (the forward gives the decays in its sign; the no-value mark
// where it is 0), channel 0 is left alone;
// the resistivity slots (resistance and apparent resistivity) take the calculated DC
// value. resistivityActive: the main window shows resistivity (its working slots hold it).
void TDCalcToMeasured(ResForwardInversTD& td, Asource& mainSources, bool resistivityActive);

// "Calc median": the robust mean of the values (of their logarithms with logarithmic,
// the result taken back by exp). NoValue without a usable value.
double TDMedianStartValue(const std::vector<double>& values, bool logarithmic);

// The fit vector of "Optimize": one entry per observed channel value, over records,
// receivers and channels; spectra as they are, decays as SignedLog10(value / DCObs, a).
arofdoubleM TDFitVector(const ResForwardInversTD& td, bool observed, double a);

// What an optimisation of one homogeneous parameter gives back.
struct TDOptimizeResult {
  bool Done = false;
  std::string Message;       // why it did not run
  double StartValue = 0.0;   // the new start value (chargeability in percent)
  bool ScaleMode = false;    // chargeability scaled as a whole ("*" start value)
  double ChargeScale = 1.0;  // the new scale in scale mode
};

// Three Gauss-Newton passes for parameter p (1 chargeability, 2 time constant, 3 exponent)
// of a homogeneous grid on the prepared object, each derivative by a forward difference;
// the updates clamped (chargeability 0 .. 0.99, tau 0.0001 .. 10 s, c 0.001 .. 0.99).
// forward defaults to td.CalcForward; progress gets the percentage done (7 steps).
TDOptimizeResult OptimizeTDParam(ResForwardInversTD& td, int p, double chargeScale,
                                 const std::function<bool(bool prepare)>& forward = {},
                                 const std::function<void(int percent)>& progress = {});

}  // namespace qv
