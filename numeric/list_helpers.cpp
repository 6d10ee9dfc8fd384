/*
 * Keeps lists of reals free of near duplicates by linear scans, and sorts lists in place. NoValue
 * is turned away before each scan. Appending scans from the end and finding from the start, so
 * several matches can give different indices.
 */
#include "numeric/list_helpers.h"

#include <algorithm>

namespace qv {

bool RelativelyEqual(double a, double b, double tolerance) {
  // Two zeros would otherwise divide to NaN and never match.
  if (a == b) return true;
  // Zero against a nonzero finite value gives 1, whatever its size.
  return std::abs(a - b) / std::max(std::abs(a), std::abs(b)) < tolerance;
}

int AppendUniqueReal(arofdoubleM& list, double tolerance, double value) {
  if (value == NoValue) return -1;
  for (int i = list.High(); i >= 0; --i)
    if (std::abs(list[i] - value) < tolerance) return i;
  list.Append(value);
  return list.High();
}

int FindNearReal(const arofdoubleM& list, double tolerance, double value) {
  if (value == NoValue) return -1;
  for (int i = 0; i < list.Length(); ++i)
    if (std::abs(list[i] - value) < tolerance) return i;
  return -1;
}

void AddUniqueRelative(arofdoubleM& list, double tolerance, double value) {
  if (value == NoValue) return;
  for (int i = list.High(); i >= 0; --i)
    if (RelativelyEqual(list[i], value, tolerance)) return;
  list.Append(value);
}

int FindRelativeIndex(const arofdoubleM& list, double tolerance, double value) {
  if (value == NoValue) return -1;
  for (int i = 0; i < list.Length(); ++i)
    if (RelativelyEqual(list[i], value, tolerance)) return i;
  return -1;
}

void SortByMagnitude(arofdoubleM& list) {
  // Equal magnitudes such as -2 and 2 keep their order.
  std::stable_sort(list.begin(), list.end(),
                   [](double a, double b) { return TotalLess(std::abs(a), std::abs(b)); });
}

void SortInts(arofintM& list) {
  std::stable_sort(list.begin(), list.end());
}

}  // namespace qv
