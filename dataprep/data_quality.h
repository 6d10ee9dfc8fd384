#pragma once

#include <cstdint>
#include <vector>

// The one-word rating of a freshly loaded data set shown in the status bar: how many
// readings break the expected fall of the normalised resistance from one level of the
// geometric coefficient to the next.

namespace qv {

struct MainState;

// One reading with a resistance.
struct QualityItem {
  double q = 0.0;          // resistance / (source dipole length x receiver dipole length)
  double p = 0.0;          // second position (the Iso-PP abscissa)
  double k = 0.0;          // |geometric factor|
  std::int32_t level = 0;  // index of the reading's coefficient among the distinct ones
};

// Heap sort by level, ascending; readings of one level in no particular order.
void SortQualityItems(std::vector<QualityItem>& items);

// The share of compared readings that break the fall, halved: 0 (all fit) to 0.5.
// -1 when not rated: a borehole survey, or fewer comparable readings than a fifth of
// the others (one level alone has none).
double EstimateDataQuality(const MainState& state);

// The score of readings already in the order of SortQualityItems (the steps of
// EstimateDataQuality after the borehole test and the sort).
double RateSortedQualityItems(const std::vector<QualityItem>& items);

}  // namespace qv
