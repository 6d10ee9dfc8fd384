/*
 * Finds readings that should agree by reciprocity and turns their disagreement into a percentage
 * per row. Usable rows are indexed by electrode pairs, then each row looks for partners further
 * down the table, so a combination is found from its earliest member. Two averaging passes follow:
 * first over the combinations of a row, then over the members of those combinations.
 * ApplyReciprocityErrors stores the result in the module state.
 */
#include "dataprep/qc/qc_reciprocity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "numeric/array_helpers.h"
#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using Pair = std::pair<double, double>;

// Sorting makes the key independent of electrode order, so 5-3 and 3-5 count as the same dipole.
Pair Sorted(double u, double v) {
  return {std::min(u, v), std::max(u, v)};
}
Pair AbOf(const QcRow& r) {
  return Sorted(r[qccol::A], r[qccol::B]);
}
Pair MnOf(const QcRow& r) {
  return Sorted(r[qccol::M], r[qccol::N]);
}
// For a pole source one index is -1, so the larger one is the electrode in use.
double SourceOf(const QcRow& r) {
  return std::max(r[qccol::A], r[qccol::B]);
}

// Beyond skipping missing data, this ensures that the later division by the resistance never meets
// 0.
bool TakesPart(const QcRow& r) {
  const double res = r[qccol::Resistance];
  return res != NoValue && res != 0.0 && std::isfinite(res);
}

struct Combination {
  double e;
  std::array<int, 4> rows;  // i, j, a, b (a and b -1 for a pair)
};

// The first row of an ascending list that comes after `row`; -1 without one.
int FirstAfter(const std::vector<int>* rows, int row) {
  if (!rows) return -1;
  auto it = std::upper_bound(rows->begin(), rows->end(), row);
  return it == rows->end() ? -1 : *it;
}
// Takes the last matching row of the table, not the next one as FirstAfter does, so with repeated
// readings the latest counts.
int LastAfter(const std::vector<int>* rows, int row) {
  if (!rows || rows->empty() || rows->back() <= row) return -1;
  return rows->back();
}

template <class Key>
const std::vector<int>* Find(const std::map<Key, std::vector<int>>& m, const Key& k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

QcReciprocityResult ComputeReciprocityErrors(const QcTable& table) {
  const int n = static_cast<int>(table.size());
  // Row lists in table order, keyed by electrode pairs.
  std::map<std::pair<Pair, Pair>, std::vector<int>> byAbMn;
  std::map<Pair, std::vector<int>> byMn;
  std::map<std::pair<Pair, double>, std::vector<int>> byMnSource;
  for (int r = 0; r < n; ++r) {
    const QcRow& row = table[static_cast<size_t>(r)];
    if (!TakesPart(row)) continue;
    byAbMn[{AbOf(row), MnOf(row)}].push_back(r);
    byMn[MnOf(row)].push_back(r);
    byMnSource[{MnOf(row), SourceOf(row)}].push_back(r);
  }

  std::vector<Combination> combos;
  for (int i = 0; i < n; ++i) {
    const QcRow& ri = table[static_cast<size_t>(i)];
    if (!TakesPart(ri)) continue;
    const double resI = ri[qccol::Resistance];
    // Both source electrodes are present: a row with AB 1-2 and MN 5-6 looks for a later row with
    // AB 5-6 and MN 1-2.
    if (AbOf(ri).first != -1.0) {
      const int j = FirstAfter(Find(byAbMn, {MnOf(ri), AbOf(ri)}), i);
      if (j >= 0) {
        const double resJ = table[static_cast<size_t>(j)][qccol::Resistance];
        combos.push_back({std::abs(std::abs(resI) - std::abs(resJ)), {i, j, -1, -1}});
      }
      continue;
    }
    const double si = SourceOf(ri);
    const std::vector<int>* sameDipole = Find(byMn, MnOf(ri));
    if (!sameDipole) continue;
    for (auto it = std::upper_bound(sameDipole->begin(), sameDipole->end(), i);
         it != sameDipole->end(); ++it) {
      const int j = *it;
      const QcRow& rj = table[static_cast<size_t>(j)];
      // Pole sources need four readings. If i and j have sources 1 and 2 on dipole 5-6, then a has
      // source 6 and b source 5, both on dipole 1-2. By superposition and reciprocity the two
      // differences should have the same size.
      const Pair sources = Sorted(si, SourceOf(rj));
      const int a = LastAfter(Find(byMnSource, {sources, ri[qccol::N]}), i);
      const int b = LastAfter(Find(byMnSource, {sources, ri[qccol::M]}), i);
      // An incomplete set moves on to the next j. The first complete one ends the search, so each
      // row starts at most one combination.
      if (a < 0 || b < 0) continue;
      const QcRow& ra = table[static_cast<size_t>(a)];
      const QcRow& rb = table[static_cast<size_t>(b)];
      // The signs turn both differences into larger |K| minus smaller |K|, so that they can be
      // compared. With i = 1, j = 3, a = 1.1, b = 3.2 and the smaller |K| at j and b, the error is
      // |-2 + 2.1| = 0.1.
      const double s1 = std::abs(rj[qccol::K]) < std::abs(ri[qccol::K]) ? 1.0 : -1.0;
      const double s2 = std::abs(ra[qccol::K]) > std::abs(rb[qccol::K]) ? 1.0 : -1.0;
      const double e = std::abs((resI - rj[qccol::Resistance]) * s1 -
                                (ra[qccol::Resistance] - rb[qccol::Resistance]) * s2);
      combos.push_back({e, {i, j, a, b}});
      break;
    }
  }

  // For each row the combinations it belongs to; one row can be in several.
  std::vector<std::vector<int>> entries(static_cast<size_t>(n));
  for (int c = 0; c < static_cast<int>(combos.size()); ++c)
    for (int r : combos[static_cast<size_t>(c)].rows)
      if (r >= 0) entries[static_cast<size_t>(r)].push_back(c);

  // First pass: the mean mismatch of a row's combinations in percent of its own resistance. A pair
  // of 10 and 8 differs by 2, which gives 20 and 25 %.
  std::vector<double> first(static_cast<size_t>(n), 0.0);
  for (int r = 0; r < n; ++r) {
    if (entries[static_cast<size_t>(r)].empty()) continue;
    arofdoubleM es;
    for (int c : entries[static_cast<size_t>(r)]) es.Append(combos[static_cast<size_t>(c)].e);
    first[static_cast<size_t>(r)] =
        MeanValid(es) / table[static_cast<size_t>(r)][qccol::Resistance] * 100.0;
  }

  QcReciprocityResult out;
  out.errors.assign(static_cast<size_t>(n), 0.0);
  double sum = 0.0;
  int count = 0;
  // Second pass: the partners share their percentages, so the pair above ends with 22.5 % on both
  // rows. It needs the first pass finished for all rows.
  for (int r = 0; r < n; ++r) {
    if (entries[static_cast<size_t>(r)].empty()) continue;
    arofdoubleM members;
    for (int c : entries[static_cast<size_t>(r)])
      for (int m : combos[static_cast<size_t>(c)].rows)
        if (m >= 0) members.Append(first[static_cast<size_t>(m)]);
    const double e = MeanValid(members);
    out.errors[static_cast<size_t>(r)] = e;
    // Rows with an error of exactly 0 enter neither the average nor the point count.
    if (e != 0.0) {
      sum += e;
      ++count;
    }
  }
  if (count > 0)
    out.status = "Average error " + FormatValue(sum / count, 1, true) + "%, " +
                 std::to_string(count) + " points";
  return out;
}

// The errors are stored in row order and describe the table as it is now; later edits do not
// update them.
std::string ApplyReciprocityErrors(QcState& qc) {
  QcReciprocityResult r = ComputeReciprocityErrors(qc.PointTable);
  qc.ReciprocityErrors = std::move(r.errors);
  qc.ColourRangeLow = 0.0;
  qc.ColourRangeHigh = 20.0;
  return r.status;
}

}  // namespace qv
