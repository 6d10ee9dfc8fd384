/*
 * Turns the point table into one curve per group of the current plot kind. BuildQcCurves filters
 * the rows, finds each row's group through the column that belongs to the plot's group list, and
 * places the point in the curve given by the group's rank. Observed and calculated values share x
 * and pass through the same shift. Finished curves are then sorted and broken, except on plots
 * whose points keep the table order.
 */
#include "dataprep/qc/qc_curves.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "dataio/error_weight.h"
#include "dataprep/qc/qc_point_table.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

std::string Pos(double v) {
  return FormatValue(v, 0, true);
}

// Only the level plot is titled by rank, counted from 1; the other titles come from the group's
// own pair.
std::string CurveTitle(int plotKind, int rank, const std::pair<double, double>& group) {
  switch (plotKind) {
    case qcplot::IsoPsz:
      return "G" + std::to_string(rank + 1);
    case qcplot::IsoMN:
    case qcplot::IsoMNCentered:
      return "MN " + Pos(group.first) + " " + Pos(group.second);
    case qcplot::Symmetric:
    case qcplot::SymmetricCentered:
      return "S " + Pos(group.first);
    default:
      return "AB " + Pos(group.first) + " " + Pos(group.second);
  }
}

// The misfit plot puts the calculated value on x, so the result can be NoValue and the caller must
// test it. Plot kinds not listed use the half spacing.
double PlotX(const QcState& qc, const QcRow& row, int plotKind) {
  switch (plotKind) {
    case qcplot::IsoPsz:
    case qcplot::IsoAB:
      return row[qccol::X];
    case qcplot::IsoMN:
      return row[qccol::SourcePosition];
    case qcplot::IsoABCentered:
    case qcplot::IsoMNCentered:
      return row[qccol::Offset];
    case qcplot::RG:
      return row[qccol::AbsRecordFactor];
    case qcplot::Misfit:
      return CalculatedValue(qc, row);
    case qcplot::Symmetric:
      return row[qccol::SymmetricPosition];
    default:
      return row[qccol::HalfSpacing];
  }
}

}  // namespace

// Must choose the same grouping as PlotGroupColumn for every plot kind, because the index in that
// column is used directly in this list.
const QcGroupList& PlotGroups(const QcState& qc, int plotKind) {
  switch (plotKind) {
    case qcplot::IsoPsz:
      return qc.LevelGroups;
    case qcplot::IsoMN:
    case qcplot::IsoMNCentered:
      return qc.ReceiverGroups;
    case qcplot::Symmetric:
    case qcplot::SymmetricCentered:
      return qc.SymmetricGroups;
    default:
      return qc.SourceGroups;
  }
}

int PlotGroupColumn(int plotKind) {
  switch (plotKind) {
    case qcplot::IsoPsz:
      return qccol::Level;
    case qcplot::IsoMN:
    case qcplot::IsoMNCentered:
      return qccol::ReceiverGroup;
    case qcplot::Symmetric:
    case qcplot::SymmetricCentered:
      return qccol::SymmetricGroup;
    default:
      return qccol::SourceGroup;
  }
}

std::vector<int> CurveRanks(const QcGroupList& groups) {
  std::vector<int> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return groups[static_cast<size_t>(a)].first < groups[static_cast<size_t>(b)].first;
  });
  // Inverts the sorted order: first components 5, 1, 3 sort as groups 1, 2, 0, so the ranks become
  // 2, 0, 1.
  std::vector<int> rank(groups.size());
  for (size_t r = 0; r < order.size(); ++r)
    rank[static_cast<size_t>(order[r])] = static_cast<int>(r);
  return rank;
}

double ShiftedValue(const QcState& qc, const QcRow& row, double v) {
  // NoValue is returned before any multiplication, as a scaled marker would no longer be
  // recognised as missing.
  if (!qc.Shifted || v == NoValue) return v;
  if (qc.DataKind != qcdata::NormedResistance && qc.DataKind != qcdata::Resistance) return v;
  auto factor = [&](const std::vector<double>& factors, int column) {
    const double g = row[column];
    // An index that is negative, NaN or past the end gives 1, so an empty factor list leaves the
    // values unshifted.
    return g >= 0 && g < static_cast<double>(factors.size()) ? factors[static_cast<size_t>(g)]
                                                             : 1.0;
  };
  if (qc.PlotKind == qcplot::IsoABCentered)
    return v * factor(qc.SourceShiftFactors, qccol::SourceGroup);
  if (qc.PlotKind == qcplot::IsoMNCentered)
    return v * factor(qc.ReceiverShiftFactors, qccol::ReceiverGroup);
  return v;
}

std::vector<QcCurve> BuildQcCurves(const QcState& qc, const QcCurveOptions& options) {
  const int plotKind = qc.PlotKind;
  const QcGroupList& groups = PlotGroups(qc, plotKind);
  const int groupColumn = PlotGroupColumn(plotKind);
  const std::vector<int> rank = CurveRanks(groups);
  // Every group gets a curve, even if no row passes the filters. Curves are indexed by rank, not
  // by group index.
  std::vector<QcCurve> curves(groups.size());
  for (size_t g = 0; g < groups.size(); ++g)
    curves[static_cast<size_t>(rank[g])].title = CurveTitle(plotKind, rank[g], groups[g]);

  const bool misfit = plotKind == qcplot::Misfit;
  const int markColumn = qc.MarkColumn();
  for (const QcRow& row : qc.PointTable) {
    // A kind code without a slot, such as 7, gives -1 and the row is not drawn.
    const int slot = QcKindSlot(static_cast<int>(row[qccol::Kind]));
    if (slot < 0 || !options.kindShown[static_cast<size_t>(slot)]) continue;
    const double g = row[groupColumn];
    // The negated test also rejects NaN, which must not reach the integer cast below.
    if (!(g >= 0 && g < static_cast<double>(groups.size()))) continue;
    const double v = ObservedValue(qc, row);
    // Skipping here also drops the calculated point, so a calculated value never appears without
    // its observed reading.
    if (v == NoValue) continue;
    QcCurve& curve = curves[static_cast<size_t>(rank[static_cast<size_t>(g)])];
    QcCurvePoint p;
    p.row = static_cast<int>(row[qccol::Row]);
    p.kind = static_cast<int>(row[qccol::Kind]);
    p.mn = row[qccol::MN];
    p.y = ShiftedValue(qc, row, v);
    p.x = PlotX(qc, row, plotKind);
    // A hidden point stays in the list and is only flagged; it still takes part in sorting and
    // line breaks.
    p.hidden = options.hideMarked && row[markColumn] != 0.0;
    p.upper = p.lower = p.y;
    // The gates are computed from the shifted y, so they move with the curve; without them both
    // bounds equal y.
    if (options.errorGates)
      ErrorBounds(qc.DataKind == qcdata::Eta, p.upper, p.lower, row[qccol::Weight], p.y);
    if (qc.ShowCalculated && !misfit) {
      const double c = CalculatedValue(qc, row);
      // Readings without a calculated value ("Current") get no calculated point.
      if (c != NoValue) {
        // The copy keeps row, x, kind and MN, so both lists sort by the same keys. It stays
        // visible even when its marked reading is hidden.
        QcCurvePoint cp = p;
        cp.y = ShiftedValue(qc, row, c);
        cp.hidden = false;
        curve.calculated.push_back(cp);
      }
    }
    if (misfit && p.x == NoValue) continue;
    curve.observed.push_back(p);
  }
  // The RG and misfit plots keep their points in table order, with no line breaks set.
  if (plotKind != qcplot::RG && !misfit)
    for (QcCurve& curve : curves) {
      SortCurvePoints(curve.observed, options.alwaysConnect);
      SortCurvePoints(curve.calculated, options.alwaysConnect);
    }
  return curves;
}

void SortCurvePoints(std::vector<QcCurvePoint>& points, bool alwaysConnect) {
  // With alwaysConnect the MN key is a constant, so dipole lengths mix and x alone orders the
  // points of one kind.
  auto key = [alwaysConnect](const QcCurvePoint& p) {
    return std::make_tuple(p.kind, alwaysConnect ? 0.0 : p.mn, p.x);
  };
  std::stable_sort(points.begin(), points.end(),
                   [&](const QcCurvePoint& a, const QcCurvePoint& b) { return key(a) < key(b); });
  for (size_t i = 0; i < points.size(); ++i) {
    // The last point never gets a break, and this test also prevents reading past the end. MN
    // values 1, 1, 5 of one kind break after the second point, or nowhere with alwaysConnect.
    const bool last = i + 1 == points.size();
    points[i].breakAfter = !last && (points[i].kind != points[i + 1].kind ||
                                     (!alwaysConnect && points[i].mn != points[i + 1].mn));
  }
}

}  // namespace qv
