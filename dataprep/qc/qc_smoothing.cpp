/*
 * Smooths the values of the point table in three ways: along levels, in two dimensions with a
 * preview, and by a surface fit for streamer data. The level and streamer commands collect usable
 * rows, smooth them together and write back through a parallel list of row numbers.
 * QcProcessingRun instead lends the table values to the data set, because its smoother works on
 * the sources, and puts the data set's own values back after each preview. Its calls must come in
 * the order begin, preview, end, on an unchanged table and data set.
 */
#include "dataprep/qc/qc_smoothing.h"

#include <cmath>

#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_point_table.h"
#include "dataprep/smoothing/data_smoothing.h"
#include "dataprep/smoothing/level_smoothing.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Visits every receiver of the data set with its flat row number.
template <class F>
void ForEachRecord(const Asource& sources, F f) {
  // Counts in the same order as BuildPointTable, so the number is also the row in the point table.
  int row = 0;
  for (int s = 0; s < sources.Length(); ++s)
    for (int k = 0; k < ReceiverCount(sources[s]); ++k) f(s, k, row++);
}

double At(const arofdoubleM& values, int k) {
  return k >= 0 && k < values.Length() ? values[k] : NoValue;
}
void Put(arofdoubleM& values, int k, double v) {
  if (k >= 0 && k < values.Length()) values[k] = v;
}

// Scaled to one hundredth of o, so for a positive o the result for v = o is ln 101, whatever the
// size of o.
double SignedLog(double v, double o) {
  return (v >= 0 ? 1.0 : -1.0) * std::log(std::abs(v) / (o / 100.0) + 1.0);
}

}  // namespace

void QcLevelSmoothing(QcState& qc, const MainState& state, bool selectedOnly) {
  std::vector<LevelSmoothingEntry> entries;
  std::vector<int> rows;
  for (int r = 0; r < static_cast<int>(qc.PointTable.size()); ++r) {
    const QcRow& row = qc.PointTable[static_cast<size_t>(r)];
    const double v = ObservedValue(qc, row);
    // Rows left out here are not neighbours either: with selectedOnly, marked rows are smoothed
    // among themselves.
    if (v == NoValue || (selectedOnly && row[qc.MarkColumn()] != 1.0)) continue;
    entries.push_back({row[qccol::Level], static_cast<int>(row[qccol::Kind]), row[qccol::X], v});
    rows.push_back(r);
  }
  const std::vector<double> smoothed = SmoothAlongLevels(entries);
  // Writing starts only after all values are smoothed, so no result feeds into another one.
  for (size_t i = 0; i < rows.size(); ++i)
    SetPointValue(qc, state, rows[i], qc.DataKind, false, smoothed[i]);
}

bool TwoDSmoothingApplies(const QcState& qc, const MainState& state) {
  if (qc.DataKind > qcdata::Rho) return false;
  const elecarray& el = state.data.Electrodes;
  for (int e = 0; e < el.Length(); ++e)
    if (!el[e].onSurface) return false;
  // Remote electrodes and missing ones have no meaningful position and are left out of the
  // crossline test.
  auto present = [&](int e) { return e >= 0 && e < el.Length() && !IsRemote(el[e]); };
  for (int s = 0; s < state.data.Sources.Length(); ++s) {
    const source& src = state.data.Sources[s];
    if (!present(src.aIndex)) continue;
    const double y = el[src.aIndex].y;
    for (int k = 0; k < ReceiverCount(src); ++k) {
      const int m = src.mIndex[k], n = k < src.nIndex.Length() ? src.nIndex[k] : -1;
      // The comparison is exact, so even a tiny difference in y rules the smoothing out.
      if (present(m) && el[m].y != y) return false;
      if (present(src.bIndex) && present(n) && el[n].y != y) return false;
    }
  }
  return true;
}

void QcProcessingRun::BeginProcessing(QcState& qc, MainState& state) {
  Asource& sources = state.data.Sources;
  ProcessingWeights.clear();
  rho_.clear(), res_.clear(), tableRho_.clear(), tableRes_.clear();
  // With differing counts the flat row numbers would point to wrong records. The run then stays
  // inactive, and the preview and end calls return at once.
  active_ = static_cast<int>(qc.PointTable.size()) == DatumCount(sources);
  if (!active_) return;
  ForEachRecord(sources, [&](int s, int k, int row) {
    source& src = sources[s];
    const double o = At(src.appObs, k), c = At(src.appCalc, k);
    // A rho_a of 0 or below has no signed logarithm: its reading takes no part (weight
    // 0); without a calculated value the weight stays open (NoValue counts as 1).
    double w = NoValue;
    if (o != NoValue && o <= 0.0) {
      w = 0.0;
    } else if (o != NoValue && c != NoValue) {
      // For c = o / 2 the logarithms are ln 101 and ln 51, which gives 1 / (0.683 + 0.01), about
      // 1.44. A perfect fit gives 100, the upper limit set by the 0.01.
      w = 1.0 / (std::abs(SignedLog(o, o) - SignedLog(c, o)) + 0.01);
      if (!std::isfinite(w)) w = 0.0;
    }
    ProcessingWeights.push_back(w);
    // The weight and these copies need the data set's own values, so they come before the Put
    // calls that overwrite them.
    rho_.push_back(o);
    res_.push_back(At(src.resObs, k));
    QcRow& r = qc.PointTable[static_cast<size_t>(row)];
    tableRho_.push_back(r[qccol::Rho]);
    tableRes_.push_back(r[qccol::Resistance]);
    Put(src.appObs, k, r[qccol::Rho]);
    Put(src.resObs, k, r[qccol::Resistance]);
    // The calculated columns hold the unsmoothed values during the run, so the misfit view shows
    // what the smoothing changes.
    r[qccol::RhoCalc] = r[qccol::Rho];
    r[qccol::ResistanceCalc] = r[qccol::Resistance];
  });
  showCalculated_ = qc.ShowCalculated;
  qc.ShowCalculated = true;
}

void QcProcessingRun::PreviewProcessing(QcState& qc, MainState& state, bool useInversionWeights,
                                        double smoothness, const SmoothingProgress& progress) {
  if (!active_) return;
  Asource& sources = state.data.Sources;
  // Each preview starts again from the table values saved at the beginning, so trying several
  // smoothness values does not smooth the data repeatedly.
  ForEachRecord(sources, [&](int s, int k, int row) {
    Put(sources[s].appObs, k, tableRho_[static_cast<size_t>(row)]);
    Put(sources[s].resObs, k, tableRes_[static_cast<size_t>(row)]);
  });
  testprocessing(sources, state.data.Electrodes, useInversionWeights, ProcessingWeights, smoothness,
                 progress);
  // The smoothed values must be read into the table before the data set gets its own values back
  // in the same step.
  ForEachRecord(sources, [&](int s, int k, int row) {
    QcRow& r = qc.PointTable[static_cast<size_t>(row)];
    r[qccol::Rho] = At(sources[s].appObs, k);
    r[qccol::Resistance] = At(sources[s].resObs, k);
    Put(sources[s].appObs, k, rho_[static_cast<size_t>(row)]);
    Put(sources[s].resObs, k, res_[static_cast<size_t>(row)]);
  });
}

// With keep the table retains the last preview, otherwise it returns to the saved values. In both
// cases the data set keeps its own observed values, and the calculated columns are refilled from
// the fields BuildPointTable uses. A second call does nothing.
void QcProcessingRun::EndProcessing(QcState& qc, MainState& state, bool keep) {
  if (!active_) return;
  active_ = false;
  Asource& sources = state.data.Sources;
  ForEachRecord(sources, [&](int s, int k, int row) {
    QcRow& r = qc.PointTable[static_cast<size_t>(row)];
    if (!keep) {
      r[qccol::Rho] = tableRho_[static_cast<size_t>(row)];
      r[qccol::Resistance] = tableRes_[static_cast<size_t>(row)];
    }
    Put(sources[s].appObs, k, rho_[static_cast<size_t>(row)]);
    Put(sources[s].resObs, k, res_[static_cast<size_t>(row)]);
    r[qccol::RhoCalc] = At(sources[s].appCalc, k);
    r[qccol::ResistanceCalc] = At(sources[s].dvCalc, k);
  });
  qc.ShowCalculated = showCalculated_;
}

void QcStreamerSmoothing(QcState& qc, const MainState& state, const SmoothingProgress& progress) {
  const Asource& sources = state.data.Sources;
  const elecarray& el = state.data.Electrodes;
  if (static_cast<int>(qc.PointTable.size()) != DatumCount(sources)) return;
  std::vector<SmoothingPoint> points;
  std::vector<int> rows;
  std::vector<double> factors;
  ForEachRecord(sources, [&](int s, int k, int row) {
    const source& src = sources[s];
    const double o = At(src.appObs, k);
    // The return skips only this record. The data set decides whether a reading exists, but the
    // value to smooth comes from the table further down.
    if (o == NoValue || k >= src.receivers.Length()) return;
    const int es[4] = {src.aIndex, src.bIndex, src.mIndex[k],
                       k < src.nIndex.Length() ? src.nIndex[k] : -1};
    double x[4];
    for (int i = 0; i < 4; ++i) {
      if (es[i] < 0 || es[i] >= el.Length()) return;  // all four electrodes are needed
      x[i] = el[es[i]].xRead;
    }
    // The geometry term 1/AM - 1/AN - 1/BM + 1/BN from the x positions alone.
    const double g = 1.0 / std::abs(x[0] - x[2]) - 1.0 / std::abs(x[0] - x[3]) -
                     1.0 / std::abs(x[1] - x[2]) + 1.0 / std::abs(x[1] - x[3]);
    // Rounding |1/g| to steps of 0.1 puts nearly equal geometries on one level: 12.34 becomes 12.3
    // and the level 1/12.3. Coincident electrodes make the level infinite or undefined, and the
    // finite test below drops them.
    const double level = 1.0 / (std::round(std::abs(1.0 / g) / 0.1) * 0.1);
    const double rho = qc.PointTable[static_cast<size_t>(row)][qccol::Rho];
    const double factor = src.receivers[k].geomFactor;
    // The logarithm needs a positive rho_a, and the factor is a divisor when R is computed at the
    // end.
    if (!std::isfinite(level) || !(rho > 0.0) || rho == NoValue || factor == 0.0) return;
    SmoothingPoint p;
    p.value = std::log(rho);
    p.position = src.receivers[k].pseudoX;
    p.level = level;
    points.push_back(p);
    rows.push_back(row);
    factors.push_back(factor);
  });
  if (points.empty()) return;
  SmoothPseudosection(points, progress);
  // Points, rows and factors are matched by index, so the smoother must leave the points in their
  // order.
  for (size_t i = 0; i < points.size(); ++i) {
    QcRow& r = qc.PointTable[static_cast<size_t>(rows[i])];
    const double rho = std::exp(points[i].fitted);
    if (!std::isfinite(rho)) continue;
    r[qccol::Rho] = rho;
    // R follows from the smoothed rho_a so that the two stay consistent: a rho_a of 100 with a
    // factor of 50 gives 2.
    r[qccol::Resistance] = rho / factors[i];
    r[qccol::Weight] = points[i].weight;
  }
}

}  // namespace qv
