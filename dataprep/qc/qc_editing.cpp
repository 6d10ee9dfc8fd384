/*
 * Changes marks, weights and values directly in the point table. The curve commands go through
 * ForEachShownRow and SetMark, which ignore row numbers outside the table, while the bulk commands
 * walk all rows themselves. Most marking follows the mark column of the current data kind, but
 * electrode selection sets both mark columns. SetPointValue is the one function here that also
 * reads the data set, for the geometric factor.
 */
#include "dataprep/qc/qc_editing.h"

#include <cmath>

#include "dataprep/qc/qc_point_table.h"
#include "numeric/number_text.h"
#include "state/main_state.h"

namespace qv {

namespace {

bool ValidRow(const QcState& qc, int row) {
  return row >= 0 && row < static_cast<int>(qc.PointTable.size());
}

double Sign(double v) {
  return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Passes on the rows of hidden curves too, with their flag, so that each command decides what to
// do with them.
template <typename F>
void ForEachShownRow(const QcState& qc, const std::vector<QcShownCurve>& curves, F&& f) {
  for (const QcShownCurve& curve : curves)
    for (int row : curve.rows)
      if (ValidRow(qc, row)) f(row, curve.visible);
}

}  // namespace

void SetPointValue(QcState& qc, const MainState& state, int row, int kind, bool undoShift,
                   double v) {
  if (!ValidRow(qc, row)) return;
  QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  // Reverses ShiftedValue: with a group factor of 2, a point dragged to 10 is stored as 5. The
  // test uses the edited kind passed in, not the table's current data kind.
  if (undoShift && qc.Shifted && (kind == qcdata::NormedResistance || kind == qcdata::Resistance)) {
    auto factor = [&](const std::vector<double>& factors, int column) {
      const double g = r[column];
      return g >= 0 && g < static_cast<double>(factors.size()) ? factors[static_cast<size_t>(g)]
                                                               : 1.0;
    };
    if (qc.PlotKind == qcplot::IsoABCentered)
      v /= factor(qc.SourceShiftFactors, qccol::SourceGroup);
    if (qc.PlotKind == qcplot::IsoMNCentered)
      v /= factor(qc.ReceiverShiftFactors, qccol::ReceiverGroup);
  }
  const auto [s, k] = RecordOfRow(state, row);
  double K = NoValue;
  if (s >= 0 && k < state.data.Sources[s].receivers.Length())
    K = state.data.Sources[s].receivers[k].geomFactor;
  switch (kind) {
    case qcdata::NormedResistance:
      // Resistance must be set first because rho is derived from it. With v = 0.5, MN = 2, AB = 10
      // and K = 3, R becomes 10 and rho 30.
      r[qccol::Resistance] = v * r[qccol::MN] * r[qccol::AB];
      r[qccol::Rho] = r[qccol::Resistance] * K;
      break;
    case qcdata::Resistance:
      r[qccol::Resistance] = v;
      r[qccol::Rho] = v * K;
      break;
    case qcdata::Rho:
      r[qccol::Rho] = v;
      r[qccol::Resistance] = v / K;
      break;
    case qcdata::Eta:
      r[qccol::Eta] = v;
      break;
    default:
      break;
  }
}

bool InsideSelector(SelectorShape shape, double cx, double cy, double r, double px, double py) {
  // Comparing squares avoids the root. For r = 5 around the origin, (3, 4) gives 25 < 25 and lies
  // outside the circle, but it is inside the rectangle.
  if (shape == SelectorShape::Circle) return (px - cx) * (px - cx) + (py - cy) * (py - cy) < r * r;
  return cx - r < px && px < cx + r && cy - r < py && py < cy + r;
}

void SetMark(QcState& qc, int row, double mark) {
  if (ValidRow(qc, row)) qc.PointTable[static_cast<size_t>(row)][qc.MarkColumn()] = mark;
}

// Rows that belong to none of the curves keep their marks. If a row occurs in several curves, the
// last one decides.
void SelectVisible(QcState& qc, const std::vector<QcShownCurve>& curves) {
  ForEachShownRow(qc, curves,
                  [&](int row, bool visible) { SetMark(qc, row, visible ? 1.0 : 0.0); });
}

void AddVisibleToSelected(QcState& qc, const std::vector<QcShownCurve>& curves) {
  ForEachShownRow(qc, curves, [&](int row, bool visible) {
    if (visible) SetMark(qc, row, 1.0);
  });
}

void SelectInvisible(QcState& qc, const std::vector<QcShownCurve>& curves) {
  ForEachShownRow(qc, curves,
                  [&](int row, bool visible) { SetMark(qc, row, visible ? 0.0 : 1.0); });
}

// Clears every row, drawn or not, but only in the current data kind's mark column.
void DeselectAll(QcState& qc) {
  const int column = qc.MarkColumn();
  for (QcRow& row : qc.PointTable) row[column] = 0.0;
}

std::optional<double> WeightFromText(std::string_view text) {
  const double v = StrToValue(text);
  // Both ends of the range are accepted, and the negated form turns NaN away as well.
  if (v == NoValue || !(v >= 0.0 && v <= 1.0)) return std::nullopt;
  return v;
}

void SetWeightsSelected(QcState& qc, double weight) {
  const int column = qc.MarkColumn();
  // Only a mark of exactly 1 selects the row.
  for (QcRow& row : qc.PointTable)
    if (row[column] == 1.0) row[qccol::Weight] = weight;
}

void CorrectSignsByCalc(QcState& qc) {
  for (QcRow& row : qc.PointTable) {
    const double r = row[qccol::Resistance];
    // Only the sign changes: -3 against a calculated 2 becomes 3. A missing resistance is left
    // alone, since negating NoValue would make it look like data.
    if (r != NoValue && Sign(r) != Sign(row[qccol::ResistanceCalc])) row[qccol::Resistance] = -r;
  }
}

void SelectElectrodeRecords(QcState& qc, int electrode, bool currentSide) {
  // A negative number names no electrode, yet it could equal a column that holds -1.
  if (electrode < 0) return;
  const double e = electrode;
  for (QcRow& row : qc.PointTable) {
    const bool uses = currentSide ? (row[qccol::A] == e || row[qccol::B] == e)
                                  : (row[qccol::M] == e || row[qccol::N] == e);
    if (!uses) continue;
    row[qccol::ResMark] = 1.0;
    row[qccol::IpMark] = 1.0;
  }
}

std::vector<double> ElectrodeMeans(const QcState& qc, int electrodeCount, bool weights) {
  std::vector<double> sum(static_cast<size_t>(std::max(electrodeCount, 0)), 0.0);
  std::vector<int> count(sum.size(), 0);
  const int valueColumn = weights ? qccol::Weight : qccol::Current;
  // A row adds its value to each electrode it uses, so one weight can count for up to four
  // electrodes and one current for two.
  const std::vector<int> roles = weights ? std::vector<int>{qccol::A, qccol::B, qccol::M, qccol::N}
                                         : std::vector<int>{qccol::A, qccol::B};
  for (const QcRow& row : qc.PointTable) {
    const double v = row[valueColumn];
    if (v == NoValue) continue;
    for (int role : roles) {
      const double e = row[role];
      // Skips absent electrodes and indexes beyond the requested count.
      if (!(e >= 0 && e < electrodeCount)) continue;
      sum[static_cast<size_t>(e)] += v;
      ++count[static_cast<size_t>(e)];
    }
  }
  // Electrodes without a reading get 0 instead of a division by zero. Weights 0.5 and 1 on one
  // electrode average to 0.75.
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = count[i] ? sum[i] / count[i] : 0.0;
  return sum;
}

}  // namespace qv
