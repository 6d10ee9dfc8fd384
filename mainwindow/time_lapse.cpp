/*
 * Runs one inversion per entry of a channel list and carries settings and, on request, the
 * resulting model from one run to the next. The series drives the program through the host it is
 * given: load a position, invert, copy the result, store it. The other functions work on the
 * channel table in the state: they export the stored grids as a text table, reset them, and derive
 * menu states and checks from it. The kind of the first channel often stands for the whole table
 * there, so channel order matters.
 */
#include "mainwindow/time_lapse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mainwindow/script.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "numeric/polyline.h"
#include "state/main_state.h"

namespace qv {

int RunTimeLapseSeries(MainState& state, TimeLapseHost& host, int start) {
  auto& inv = state.inversion;
  state.display.ParameterType = 0;
  // The loop overwrites IterNumb from the second position on, so the user's own value is kept here
  // and put back after the last run.
  const int keptIterations = inv.IterNumb;
  host.StoreActiveChannel();
  RecordScriptStep(state, 1, start);
  int runs = 0;
  ararofdoubleM previous;
  for (int i = std::max(start, 0); i < host.PositionCount(); ++i) {
    host.LoadPosition(i);
    if (i > start) {
      inv.IterNumb = state.kept.MaxIterNext;
      // This has to follow LoadPosition, which brings in the channel's own model, and come before
      // the inversion. `previous` is still empty on the first pass, so that run starts from the
      // loaded model.
      if (state.channels.NextFromPrevious && !previous.IsEmpty()) host.SetModel(previous);
    }
    host.ShowStartRms();
    host.PressInversion();
    previous = CopyDoubleMatrix(host.CurrentModel());
    host.StorePosition(i);
    ++runs;
    // The stop is looked at after storing and counting, so the channel that was running keeps its
    // result and is part of the returned number.
    if (host.SeriesStopRequested()) break;
  }
  inv.IterNumb = keptIterations;
  return runs;
}

void SetMaxIterNext(MainState& state, const std::string& answer) {
  const double v = StrToValue(answer);
  // A text that is no number leaves the value as it was (it would otherwise become
  // the no-value mark as an iteration count).
  if (v == NoValue || !std::isfinite(v) || v < 0 || v > 1e6) return;
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
  // bound of 1e6 above keeps the cast within 32 bits.
  state.kept.MaxIterNext = static_cast<std::int32_t>(std::nearbyint(v));
}

namespace {

// Averages the four cells that meet at node (i, j). There is one more node than cells in each
// direction, so indices are clamped: node (0, 0) takes cell (0, 0) four times and returns its
// value. The grid needs at least one column and one row.
double NodeValue(const ararofdoubleM& g, int i, int j, int kind, double ipFactor) {
  const int cols = g.Length();
  const int rows = g[0].Length();
  auto at = [&](int c, int r) { return g[std::clamp(c, 0, cols - 1)][std::clamp(r, 0, rows - 1)]; };
  const double cells[4] = {at(i, j), at(i - 1, j), at(i - 1, j - 1), at(i, j - 1)};
  if (kind == 0 || kind == 1) {
    // Kinds 0 and 1 get the geometric mean: cells of 10, 10, 1000 and 1000 give 100, not 505. The
    // logarithm needs values above zero.
    double s = 0;
    for (double v : cells) s += std::log(v);
    return std::exp(s / 4);
  }
  return MeanValid(arofdoubleM{cells[0], cells[1], cells[2], cells[3]}) * ipFactor;
}

}  // namespace

std::string TimeshotsText(const MainState& state) {
  const auto& sec = state.modelSection;
  const auto& model = sec.Values;
  const int cols = model.Length();
  const int rows = cols > 0 ? model[0].Length() : 0;
  std::vector<int> matching;
  const auto& channels = state.raw.ChannelList;
  for (int k = 0; k < channels.Length(); ++k) {
    const auto& g = channels[k].ChannelGrid;
    if (cols > 0 && rows > 0 && g.Length() == cols && g[0].Length() == rows) matching.push_back(k);
  }
  const auto& geo = state.raw.GeoCoords;
  const bool withGeo = geo.Length() >= 2;
  std::vector<double> gx, gy;
  for (const complex& p : geo) {
    gx.push_back(p.re);
    gy.push_back(p.im);
  }
  std::string out = "   pos    Z ";
  if (withGeo) out += "   X,m    Y,m ";
  for (int k : matching) {
    std::string name = channels[k].Name;
    // Columns are separated by spaces, so a name with spaces would otherwise read as several
    // headings.
    std::replace(name.begin(), name.end(), ' ', '_');
    out += name + " ";
  }
  out += "\n";
  const auto& xs = sec.XNodes;
  const auto& zs = sec.ZNodes;
  const double span = xs.Length() > 1 ? xs[xs.High()] - xs[0] : 0.0;
  for (int i = 0; i < xs.Length(); ++i) {
    // Nodes beyond the end of SurfaceDepth count as lying under a surface at 0.
    const double surface = i < sec.SurfaceDepth.Length() ? sec.SurfaceDepth[i] : 0.0;
    for (int j = 0; j < zs.Length(); ++j) {
      out += FormatValue(xs[i], 1, true) + " ";
      // Depths grow downwards while the table lists heights, hence the sign: a node at 2 under a
      // surface depth of 0.5 with no label shift is written as -2.5.
      out += FormatValue(-(zs[j] + surface + state.frame.VerticalLabelShift), 1, true) + " ";
      if (withGeo) {
        // The share of the profile length covered so far: with nodes from 0 to 200, the node at 50
        // gives 0.25. A single node or zero length gives 0 instead of a division by zero.
        const double f = span != 0.0 ? (xs[i] - xs[0]) / span : 0.0;
        const PlanPoint p = PolylinePointAt(gx, gy, f);
        out += FormatValue(p.x, 1, true) + " " + FormatValue(p.y, 1, true) + " ";
      }
      for (int k : matching)
        out += DefaultRealText(NodeValue(channels[k].ChannelGrid, i, j, channels[k].Kind,
                                         state.display.IPUnitFactor)) +
               " ";
      out += "\n";
    }
  }
  return out;
}

TimeLapseItemStates TimeLapseItems(const MainState& state, bool meshMode) {
  TimeLapseItemStates items;
  const auto& channels = state.raw.ChannelList;
  // The -1 for an empty table lies below every kind compared here, so the menu item stays off.
  const int first = channels.IsEmpty() ? -1 : channels[0].Kind;
  items.timeLapseInversion = meshMode;
  items.fullWaveform = first >= channelkind::IPWindow;
  items.recalculateChargeability = ChargeabilityFromDecay(state);
  items.digitalFilter = state.view.ParamMode == 1;
  return items;
}

bool ChargeabilityFromDecay(const MainState& state) {
  const auto& channels = state.raw.ChannelList;
  if (channels.IsEmpty()) return false;
  const int first = channels[0].Kind;
  return first == channelkind::IPWindow || first == channelkind::IntegralChargeability;
}

int ClearAllChannelModels(MainState& state) {
  const bool resistivity = state.view.ParamMode == 0;
  const double start =
      resistivity ? state.startModel.StartResistivity : state.startModel.StartChargeability;
  int cleared = 0;
  for (timelapsrec& channel : state.raw.ChannelList) {
    const bool resistivityKind = channel.Kind == channelkind::ApparentResistivitySet ||
                                 channel.Kind == channelkind::ResistanceSet;
    // A channel without a stored grid has no size to fill, so it stays empty and is not counted.
    if (resistivityKind != resistivity || channel.ChannelGrid.IsEmpty()) continue;
    FillDoubleMatrix(channel.ChannelGrid, start);
    ++cleared;
  }
  return cleared;
}

std::string FullWaveformCheck(const MainState& state) {
  const auto& channels = state.raw.ChannelList;
  if (channels.IsEmpty()) return {};
  const int first = channels[0].Kind;
  if (first == channelkind::IPWindow || first == channelkind::IntegralChargeability) {
    // Starts at 1 because the first channel may lack a time here; the frequency branch below tests
    // every channel. The negated comparison also catches a time that is not a number.
    for (int k = 1; k < channels.Length(); ++k)
      if (!(channels[k].Time > 0)) return "Times are not assigned!";
  } else if (first == channelkind::FrequencyAmplitude || first == channelkind::FrequencyPhase) {
    for (const timelapsrec& c : channels)
      if (!(c.Time > 0)) return "Frequencies are not assigned!";
  }
  return {};
}

// Once an amplitude channel is skipped, list positions and channel indices differ: with an
// amplitude at index 0 and a phase at index 1, the phase is item 0 of the list.
std::vector<std::string> ChannelListNames(const MainState& state) {
  std::vector<std::string> names;
  for (const timelapsrec& c : state.raw.ChannelList)
    if (c.Kind != channelkind::FrequencyAmplitude) names.push_back(c.Name);
  return names;
}

}  // namespace qv
