/*
 * Inverts a long line window by window and merges the results into one model. Getwindinv plans
 * overlapping windows, each starting one third after the last, cuts survey and model to a window,
 * has the host invert it and blends the result into the full-line values, from which the next
 * window is cut. During the loop the shared state holds the window's sources, electrodes and
 * lists, so the full-line copies taken before it have to go back before the final display and
 * forward run.
 */
#include "mainwindow/long_line.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/repeated_messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

double Mid(const arofdoubleM& x, int i) {
  return (x[i] + x[i + 1]) / 2;
}

// An absent electrode (negative index) and a remote one fit every window, an index past the list
// fits none. Both ends belong to the window.
bool Inside(const elecarray& el, int index, double s, double e) {
  if (index < 0 || index >= el.Length()) return index < 0;  // absent
  return el[index].kind == RemoteElectrodeKind || (el[index].x >= s && el[index].x <= e);
}

// Both ends are included. The columns are cloned so that edits to a window, such as its tightened
// bounds, do not reach the full line's arrays.
template <class T>
DynArray<T> Columns(const DynArray<T>& a, int from, int to) {
  if (a.IsEmpty()) return {};
  DynArray<T> out(to - from + 1);
  for (int i = from; i <= to; ++i) out[i - from] = a[i].Clone();
  return out;
}

// Both ends are included; a source that ends before `to` gives a shorter or empty result instead
// of a read past its end.
template <class T>
DynArray<T> Slice(const DynArray<T>& a, int from, int to) {
  DynArray<T> out(std::max(0, std::min(to, a.High()) - from + 1));
  for (int i = 0; i < out.Length(); ++i) out[i] = a[from + i];
  return out;
}

// Keeps the entries `keep` of a per-receiver array (arrays of another length stay as they are).
template <class T>
DynArray<T> Pick(const DynArray<T>& a, const std::vector<int>& keep, int receivers) {
  if (a.Length() != receivers) return a.Clone();
  DynArray<T> out(static_cast<int>(keep.size()));
  for (std::size_t i = 0; i < keep.size(); ++i) out[static_cast<int>(i)] = a[keep[i]];
  return out;
}

// The records, electrodes and lists of one window, renumbered to its electrode list.
void CutWindowSurvey(MainState& st, const Asource& fullSources, const elecarray& fullEl,
                     const arofdoubleM& extraPositions, double s, double e) {
  // Maps full-line electrode numbers to the window's: if just electrodes 3 to 7 lie inside, 3
  // becomes 0 and 7 becomes 4. Electrodes outside keep -1.
  std::vector<int> renumber(static_cast<std::size_t>(fullEl.Length()), -1);
  elecarray el;
  for (int i = 0; i < fullEl.Length(); ++i)
    if (Inside(fullEl, i, s, e)) {
      renumber[static_cast<std::size_t>(i)] = el.Length();
      el.Append(fullEl[i]);
    }
  // A negative number, the mark of an absent electrode, passes through unchanged.
  auto map = [&](int i) { return i >= 0 && i < fullEl.Length() ? renumber[i] : i; };
  Asource out;
  std::set<int> currents;
  for (const source& rec : fullSources) {
    // A current electrode outside drops the whole record, while a potential electrode outside
    // costs just its own receiver.
    if (!Inside(fullEl, rec.aIndex, s, e) || !Inside(fullEl, rec.bIndex, s, e)) continue;
    const int n = rec.receivers.Length();
    std::vector<int> keep;
    for (int r = 0; r < n; ++r) {
      const int m = r < rec.mIndex.Length() ? rec.mIndex[r] : NoElectrode;
      const int nn = r < rec.nIndex.Length() ? rec.nIndex[r] : NoElectrode;
      if (Inside(fullEl, m, s, e) && Inside(fullEl, nn, s, e)) keep.push_back(r);
    }
    if (keep.empty()) continue;
    source w = rec;
    // All these arrays are thinned by the same `keep`, so that one position still means one
    // receiver in each of them; a per-receiver field added to `source` has to be added here too.
    for (auto* a :
         {&w.mX,     &w.nX,      &w.mY,        &w.nY,         &w.mYSave, &w.nYSave,    &w.mZ,
          &w.nZ,     &w.sumA,    &w.sumB,      &w.resObs,     &w.dvCalc, &w.resObsAlt, &w.dvCalcAlt,
          &w.appObs, &w.appCalc, &w.appObsAlt, &w.appCalcAlt, &w.work1,  &w.work2,     &w.weight})
      *a = Pick(*a, keep, n);
    // Pick returns a new array in either case, so the renumbering in place below does not touch
    // the full-line record.
    w.mIndex = Pick(rec.mIndex, keep, n);
    w.nIndex = Pick(rec.nIndex, keep, n);
    w.receivers = Pick(rec.receivers, keep, n);
    w.aIndex = map(rec.aIndex);
    w.bIndex = map(rec.bIndex);
    for (auto& i : w.mIndex) i = map(i);
    for (auto& i : w.nIndex) i = map(i);
    if (w.aIndex >= 0) currents.insert(w.aIndex);
    if (w.bIndex >= 0) currents.insert(w.bIndex);
    out.Append(w);
  }
  st.data.Sources = out;
  st.data.Electrodes = el;
  // The set yields each number once and in ascending order, already in the window's numbering.
  arofintM cur(static_cast<int>(currents.size()));
  int k = 0;
  for (int i : currents) cur[k++] = i;
  st.lists.CurrentElectrodeIndexes = cur;
  // The extra positions are taken for the whole line, not just for the window. After sorting, a
  // position less than 0.00001 beyond the last one kept is dropped as a duplicate.
  std::vector<double> xs;
  for (const elecrec& r : el)
    if (r.kind != RemoteElectrodeKind) xs.push_back(r.x);
  for (double x : extraPositions) xs.push_back(x);
  std::sort(xs.begin(), xs.end());
  arofdoubleM positions;
  for (double x : xs)
    if (positions.IsEmpty() || x - positions[positions.High()] >= 0.00001) positions.Append(x);
  st.lists.ElectrodeXPositions = positions;
  st.flags.ModelChanged = true;
}

// The extent along the line of every receiver's electrodes (remote and absent ones take
// no room), sorted by their start, with the smallest end from each one on: a window
// [s, e] holds a receiver when the first span starting at s or later ends by e.
struct ReceiverSpans {
  // Spans 0-30, 5-15 and 20-40 give starts 0, 5, 20 and endsFrom 15, 15, 40. Window [0, 18] finds
  // index 0 and 15 <= 18, so it holds a receiver; window [6, 30] finds index 2 and 40 > 30, so it
  // holds none.
  std::vector<double> starts, endsFrom;
  double shortest = 0;  // the shortest span
  bool any = false;
};

ReceiverSpans SpansOf(const Asource& sources, const elecarray& el) {
  std::vector<std::pair<double, double>> spans;
  // False for an index past the list, which no window takes (as Inside has it).
  auto take = [&el](int index, double& lo, double& hi) {
    if (index >= el.Length()) return false;
    if (index < 0 || el[index].kind == RemoteElectrodeKind) return true;
    lo = std::min(lo, el[index].x);
    hi = std::max(hi, el[index].x);
    return true;
  };
  for (const source& rec : sources)
    for (int r = 0; r < rec.receivers.Length(); ++r) {
      // These start values survive when all electrodes are remote or absent; lo then stays above
      // hi and the receiver adds no span.
      double lo = 1e300, hi = -1e300;
      const bool placed = take(rec.aIndex, lo, hi) && take(rec.bIndex, lo, hi) &&
                          take(r < rec.mIndex.Length() ? rec.mIndex[r] : NoElectrode, lo, hi) &&
                          take(r < rec.nIndex.Length() ? rec.nIndex[r] : NoElectrode, lo, hi);
      if (placed && lo <= hi) spans.emplace_back(lo, hi);
    }
  std::sort(spans.begin(), spans.end());
  ReceiverSpans out;
  out.any = !spans.empty();
  out.shortest = 1e300;
  for (const auto& [lo, hi] : spans) {
    out.starts.push_back(lo);
    out.shortest = std::min(out.shortest, hi - lo);
  }
  out.endsFrom.resize(spans.size());
  // Going backwards carries the least end of all later spans along, which lets one lookup per
  // window replace a scan of the receivers.
  double least = 1e300;
  for (std::size_t i = spans.size(); i-- > 0;)
    out.endsFrom[i] = least = std::min(least, spans[i].second);
  return out;
}

// How many of the windows of third W hold no receiver.
int WindowsWithoutData(const ReceiverSpans& spans, const arofdoubleM& x, double W) {
  int empty = 0;
  for (const LineWindow& w : PlanWindows(x, W)) {
    const auto at = std::lower_bound(spans.starts.begin(), spans.starts.end(), w.s);
    const std::size_t i = static_cast<std::size_t>(at - spans.starts.begin());
    if (i >= spans.endsFrom.size() || spans.endsFrom[i] > w.e) ++empty;
  }
  return empty;
}

// The shortest window third, on a round step, whose every window holds a receiver; a
// third of the line (one window, the whole line) at most.
double ShortestUsableWindowThird(const ReceiverSpans& spans, const arofdoubleM& x, double from) {
  const double whole = (x[x.High()] - x[0]) / 3;
  // The step is a tenth of the leading decimal place of `from`: 34 gives 1 and 3.4 gives 0.1. The
  // 1e-6 keeps the logarithm finite.
  const double step = std::pow(10.0, std::floor(std::log10(std::max(from, 1e-6)))) / 10;
  // Each trial is 2 % longer, rounded up to the step, so it moves on by at least one step: 34, 35,
  // 36.
  for (double W = std::ceil(from / step) * step; W < whole; W = std::ceil(W * 1.02 / step) * step)
    if (WindowsWithoutData(spans, x, W) == 0) return W;
  return std::ceil(whole / step) * step;
}

// Columns Q to R lie between nodes Q to R + 1, hence the longer slices of XNodes and Surface.
LineModel CutModel(const LineModel& full, int Q, int R) {
  LineModel w;
  w.XNodes = Slice(full.XNodes, Q, R + 1);
  w.Surface = Slice(full.Surface, Q, R + 1);
  w.Values = Columns(full.Values, Q, R);
  w.Other = Columns(full.Other, Q, R);
  w.Bounds = Columns(full.Bounds, Q, R);
  w.Fixed = Columns(full.Fixed, Q, R);
  return w;
}

}  // namespace

// Goes by column centres. The result is -1 when no centre lies left of `v`, which callers must
// allow for before using it as an index.
int LastColumnBelow(const arofdoubleM& x, double v) {
  int last = -1;
  for (int i = 0; i + 1 < x.Length(); ++i)
    if (Mid(x, i) < v) last = i;
  return last;
}

// Nodes every 10 from 0 to 100 with W = 20 and k = 1 give s = 20, e = 80 and t = 40; the centres
// 15 and 85 make Q = 1 and R = 8, so the cut takes in one column beyond each end.
LineWindow WindowAt(const arofdoubleM& x, double W, int k) {
  const double x0 = x[0], xL = x[x.High()];
  LineWindow w;
  w.s = x0 + k * W;
  w.e = std::min(w.s + 3 * W, xL);
  // A rest shorter than W / 2 joins this window: on a line from 0 to 65 with W = 20 the first
  // window ends at 65, not at 60.
  if (w.e + W / 2 > xL) w.e = xL;
  w.t = w.s + W;
  w.Q = std::max(0, LastColumnBelow(x, w.s));
  const int columns = x.Length() - 1;
  w.R = columns - 1;
  for (int i = 0; i < columns; ++i)
    if (Mid(x, i) > w.e) {
      w.R = i;
      break;
    }
  return w;
}

std::vector<LineWindow> PlanWindows(const arofdoubleM& x, double W) {
  std::vector<LineWindow> out;
  if (x.Length() < 2 || !(W > 0)) return out;
  // The exact comparison ends the loop because WindowAt assigns the last node itself to `e` in the
  // final window.
  do out.push_back(WindowAt(x, W, static_cast<int>(out.size())));
  while (out.back().e < x[x.High()]);
  return out;
}

void BlendWindow(ararofdoubleM& full, const ararofdoubleM& window, const LineWindow& w, int Uprime,
                 bool first, bool resistivity) {
  const double third = w.Q + 2.0 * (w.R - w.Q) / 3.0;
  for (int C = w.Q; C <= w.R && C - w.Q < window.Length() && C < full.Length(); ++C) {
    const arofdoubleM& src = window[C - w.Q];
    arofdoubleM& dst = full[C];
    for (int j = 0; j < std::min(src.Length(), dst.Length()); ++j) {
      if (first) {
        dst[j] = src[j];
        continue;
      }
      // With Q = 1, R = 8 and Uprime = 3 the old and new weights are 4:1, 3:1 and 2:1 in columns 1
      // to 3, then 1:3 and 1:4 in columns 4 and 5; from column 6 on, past third = 5.67, the new
      // value stands alone.
      double oldW = 0, newW = 1;
      if (C <= Uprime) {
        oldW = std::abs(C - Uprime) + 2;
        newW = 1;
      } else if (C <= third) {
        oldW = 1;
        newW = std::abs(C - Uprime) + 2;
      }
      // Resistivities are averaged in logarithms and must be positive, the old value even at
      // weight 0, since its logarithm is taken all the same.
      dst[j] = resistivity
                   ? std::exp((oldW * std::log(dst[j]) + newW * std::log(src[j])) / (oldW + newW))
                   : (oldW * dst[j] + newW * src[j]) / (oldW + newW);
    }
  }
}

bool ModelReachesLimits(const LineModel& model, double lower, double upper) {
  // A value cut at a limit is the limit itself; blending can move it a little inside.
  constexpr double kNear = 1e-6;
  for (int c = 0; c < model.Values.Length(); ++c)
    for (int j = 0; j < model.Values[c].Length(); ++j) {
      if (c < model.Fixed.Length() && j < model.Fixed[c].Length() && model.Fixed[c][j]) continue;
      double lo = lower, hi = upper;
      if (c < model.Bounds.Length() && j < model.Bounds[c].Length()) {
        const complex own = model.Bounds[c][j];
        // Two zeros mean that the cell has no bounds of its own; otherwise the narrower of its own
        // and the common limits counts on each side.
        if (own.re != 0.0 || own.im != 0.0) {
          lo = std::max(lo, own.re);
          hi = std::min(hi, own.im);
        }
      }
      const double v = model.Values[c][j];
      // The tolerance scales with the larger limit: for 1 to 1000 it is 0.001, so 1.0005 counts as
      // having reached the lower one.
      const double span = std::max({std::abs(lo), std::abs(hi), 1e-30});
      if (v <= lo + kNear * span || v >= hi - kNear * span) return true;
    }
  return false;
}

// False means refused input or a failed window. A requested stop still returns true, so
// `windowsRun` is what tells how many windows were inverted.
bool Getwindinv(MainState& st, LongLineHost& host, double W, int* windowsRun) {
  if (windowsRun) *windowsRun = 0;
  const LineModel full0 = host.FullModel();
  const arofdoubleM& x = full0.XNodes;
  if (x.Length() < 2 || full0.Values.IsEmpty()) return false;
  double narrowest = x[x.High()] - x[0];
  for (int i = 0; i + 1 < x.Length(); ++i) narrowest = std::min(narrowest, x[i + 1] - x[i]);
  if (!(W > 0) || W < narrowest) {
    platform::ShowMessage("The window third must be at least one model column wide.",
                          platform::MessageKind::Warning);
    return false;
  }
  // A window that no array fits would be inverted without a single reading.
  const ReceiverSpans spans = SpansOf(st.data.Sources, st.data.Electrodes);
  // Refuses only when not one window holds a receiver; single windows without data are skipped and
  // counted in the loop.
  if (spans.any && WindowsWithoutData(spans, x, W) == static_cast<int>(PlanWindows(x, W).size())) {
    const double usable =
        ShortestUsableWindowThird(spans, x, std::max(spans.shortest / 3, narrowest));
    platform::ShowMessage("No window of 3 x " + FormatValue(W, 0, true) +
                              " m holds a reading: the shortest array of the line spans " +
                              FormatValue(spans.shortest, 0, true) +
                              " m. The shortest usable window third is " +
                              FormatValue(usable, 0, true) + " m.",
                          platform::MessageKind::Warning);
    return false;
  }
  const bool resistivity = st.view.ParamMode == 0;
  st.flags.LineNodes = arofcomplexM(x.Length());
  for (int i = 0; i < x.Length(); ++i)
    st.flags.LineNodes[i] = complex{x[i], i < full0.Surface.Length() ? full0.Surface[i] : 0.0};
  // The working copies of the full line, put back on every way out.
  LineModel full = full0;
  // Blending writes into these values in place, so they are copied to keep full0 as the model
  // before the run.
  full.Values = CopyDoubleMatrix(full0.Values);
  const Asource sources = st.data.Sources;
  const elecarray electrodes = st.data.Electrodes;
  const arofintM currents = st.lists.CurrentElectrodeIndexes;
  const arofdoubleM positions = st.lists.ElectrodeXPositions;
  bool ok = true;
  int runs = 0, withoutData = 0;
  const std::vector<LineWindow> windows = PlanWindows(x, W);
  st.data.Sources = {};
  // A failure of every window is said once, with the number of windows.
  platform::RepeatedMessages repeated("windows");
  for (const LineWindow& w : windows) {
    // Cut from `full`, so the window starts from the blended result on its left and from the mean
    // profile of the last inverted window on its right.
    LineModel win = CutModel(full, w.Q, w.R);
    if (runs > 0) {
      const int U = LastColumnBelow(win.XNodes, w.t);
      for (int V = 0; V <= U && V < win.Values.Length() && V < win.Bounds.Length(); ++V) {
        // Ties the first third to the earlier result, tightly at the left edge and more loosely
        // towards t. With U = 5 the factor `a` runs 1, 1.5, 2, 2.5, 3, 3.5, and a cell of 100 in
        // column 2 may move between 50 and 200. U <= 1 takes a fixed 3, as U - 1 would divide by
        // zero.
        const double a = U <= 1 ? 3.0 : 2.0 * V / (U - 1) + 1;
        for (int j = 0; j < std::min(win.Values[V].Length(), win.Bounds[V].Length()); ++j) {
          const double v = win.Values[V][j];
          win.Bounds[V][j] = complex{v / a, v * a};
        }
      }
    }
    // Takes the saved full-line survey, because the state may still hold the records of the window
    // before.
    CutWindowSurvey(st, sources, electrodes, st.raw.ExtraElectrodePositions, w.s, w.e);
    if (host.StopRequested()) break;
    if (st.data.Sources.IsEmpty()) {
      // No array lies inside: nothing to invert here.
      ++withoutData;
      st.data.Electrodes = electrodes;
      continue;
    }
    st.flags.WindowInProgress = true;
    const bool inverted = host.InvertWindow(win);
    st.flags.WindowInProgress = false;
    if (!inverted) {
      platform::ShowMessage("The inversion of the window from " + std::to_string(w.s) + " to " +
                                std::to_string(w.e) +
                                " failed; the line keeps the windows before it.",
                            platform::MessageKind::Warning);
      ok = false;
      break;
    }
    // Counted before blending: runs == 1 marks the first window inverted, which need not be the
    // first one planned, and makes BlendWindow copy it unweighted.
    ++runs;
    BlendWindow(full.Values, win.Values, w, LastColumnBelow(x, w.t), runs == 1, resistivity);
    // Start model ahead: the window's mean profile in every column to the right of R.
    for (int j = 0; j < full.Values[0].Length(); ++j) {
      // The mean of layer j over the window's columns, geometric for resistivities: 10 and 1000
      // give 100. A layer that no column reaches is left as it was.
      double sum = 0;
      int n = 0;
      for (const arofdoubleM& col : win.Values)
        if (j < col.Length()) {
          sum += resistivity ? std::log(col[j]) : col[j];
          ++n;
        }
      if (n == 0) continue;
      const double mean = resistivity ? std::exp(sum / n) : sum / n;
      for (int C = w.R + 1; C < full.Values.Length(); ++C)
        if (j < full.Values[C].Length()) full.Values[C][j] = mean;
    }
    // ShowModel gets the whole line here, so the full electrode list goes back first.
    st.data.Electrodes = electrodes;
    host.ShowModel(full);
    // Tested after blending, so that a stop during the inversion still keeps what the host
    // returned for this window.
    if (host.StopRequested()) break;
  }
  repeated.Flush();
  if (withoutData > 0)
    platform::ShowMessage(std::to_string(withoutData) + " of " + std::to_string(windows.size()) +
                              " windows hold no reading (no array lies inside them) and were not "
                              "inverted; they keep the model of the windows before them.",
                          platform::MessageKind::Warning);
  st.flags.ModelChanged = true;
  // Each break above leads here, so a stop or a failure also restores the survey. This has to
  // precede RunForward, which is meant for the whole line and not for the last window's records.
  st.data.Sources = sources;
  st.data.Electrodes = electrodes;
  st.lists.CurrentElectrodeIndexes = currents;
  st.lists.ElectrodeXPositions = positions;
  host.ShowModel(full);
  host.RunForward();
  if (runs > 0) {
    const bool ip = !resistivity;
    // Takes the cell bounds from full0, so the check goes by the line's own bounds and not by the
    // tightened ones of a window.
    LineModel merged = full0;
    merged.Values = full.Values;
    host.ShowRangeNote(ModelReachesLimits(merged,
                                          ip ? st.startModel.minres1 : st.startModel.minres0,
                                          ip ? st.startModel.maxres1 : st.startModel.maxres0));
  }
  if (windowsRun) *windowsRun = runs;
  return ok;
}

}  // namespace qv
