/*
 * Sorts the table rows into two pseudosections and handles picking among their points.
 * FillPseudosections makes two lists per section: the overlay has one entry per drawn row and
 * remembers its row number, while the image values merge close readings and therefore cannot be
 * traced back to rows. NextPick works on one overlay list, and its result is an index into that
 * list, not a table row.
 */
#include "dataprep/qc/qc_pseudosections.h"

#include <algorithm>
#include <cmath>

#include "dataprep/qc/qc_point_table.h"
#include "numeric/arrays.h"

namespace qv {

int QcSectionOf(int kindCode) {
  return kindCode == 2 || kindCode == 4 || kindCode == 8 ? 0 : 1;
}

QcPseudoContent FillPseudosections(const QcState& qc,
                                   const std::array<bool, QcKindSlots>& kindShown,
                                   bool marksShown) {
  static const char* const kTitles[] = {
      "Normed resistance data",       "Resistance data", "Apparent resistivity data",
      "Apparent polarizability data", "Voltage data",    "Current data"};
  QcPseudoContent out;
  out.title = kTitles[std::clamp(qc.DataKind, 0, 5)];
  if (qc.ShowCalculated) out.title += "\nmisfit";
  for (int r = 0; r < static_cast<int>(qc.PointTable.size()); ++r) {
    const QcRow& row = qc.PointTable[static_cast<size_t>(r)];
    const int kind = static_cast<int>(row[qccol::Kind]);
    const int slot = QcKindSlot(kind);
    // A kind code without a slot has no box to switch it off, so its rows are kept.
    if (slot >= 0 && !kindShown[static_cast<size_t>(slot)]) continue;
    double w = ObservedValue(qc, row);
    if (w == NoValue || !std::isfinite(w)) continue;
    if (qc.ShowCalculated) {
      const double c = CalculatedValue(qc, row);
      if (c == NoValue) continue;
      // The misfit is a percentage of the larger magnitude, signs ignored: 80 observed against 100
      // calculated gives 20. The floor of 1e-10 prevents 0/0 when both are 0.
      w = std::abs(std::abs(c) - std::abs(w)) / std::max({std::abs(w), std::abs(c), 1e-10}) * 100;
    }
    const int section = QcSectionOf(kind);
    const double x = row[qccol::X], z = row[qccol::Spacing];
    const bool marked = row[qc.MarkColumn()] != 0.0;
    // Hidden points go into the overlay too, flagged 1.0, but stay out of the image values.
    out.overlay[static_cast<size_t>(section)].push_back(
        {x, z, r, !marksShown && marked ? 1.0 : 0.0});
    if (!marksShown && marked) continue;
    std::vector<QcSectionValue>& values = out.values[static_cast<size_t>(section)];
    auto same = std::find_if(values.begin(), values.end(), [&](const QcSectionValue& v) {
      return std::abs(v.x - x) < 0.1 && std::abs(v.z - z) < 0.1;
    });
    if (same != values.end()) {
      // A running half-and-half average that depends on row order: 10, 20 and 40 give 15, then
      // 27.5. The point keeps the place of its first reading.
      same->value = (same->value + w) / 2;
    } else {
      out.xmin = std::min(out.xmin, x), out.xmax = std::max(out.xmax, x);
      values.push_back({x, z, w});
    }
  }
  return out;
}

int NextPick(const std::vector<QcOverlayPoint>& points, int lastPicked, int clicked) {
  const int n = static_cast<int>(points.size());
  // The chart reports one of the stacked points, always the same one: a click at the
  // place of the last picked point counts as a click on it.
  if (lastPicked >= 0 && lastPicked < n && clicked >= 0 && clicked < n &&
      points[static_cast<size_t>(lastPicked)].x == points[static_cast<size_t>(clicked)].x &&
      points[static_cast<size_t>(lastPicked)].z == points[static_cast<size_t>(clicked)].z)
    clicked = lastPicked;
  if (clicked != lastPicked || clicked < 0 || clicked >= static_cast<int>(points.size()))
    return clicked;
  const QcOverlayPoint& p = points[static_cast<size_t>(clicked)];
  auto twin = [&](int i) {
    return points[static_cast<size_t>(i)].x == p.x && points[static_cast<size_t>(i)].z == p.z;
  };
  // With points 2, 5 and 9 stacked, a click after 5 gives 9 and the next one wraps to 2. The
  // second loop includes the clicked point itself, so a point standing alone is returned again.
  for (int i = clicked + 1; i < static_cast<int>(points.size()); ++i)
    if (twin(i)) return i;
  for (int i = 0; i <= clicked; ++i)
    if (twin(i)) return i;
  return clicked;
}

// The size grows with the square root of the length ratio: a dipole of 40 against a shortest one
// of 10 gives 2 + 1 = 3. The result lies between 1 and 10.
int SectionMarkerSize(double mn, double minDipoleLength) {
  const double ratio = minDipoleLength != 0.0 ? std::abs(mn / minDipoleLength) : 1.0;
  if (!std::isfinite(ratio)) return 10;
  return static_cast<int>(std::min(std::round(std::sqrt(ratio)) + 1.0, 10.0));
}

}  // namespace qv
