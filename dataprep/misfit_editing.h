#pragma once

#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// After an inversion: the misfit of every record, the removal of the records the model
// does not explain, and "Copy calculated to measured". These work on the data set in
// place; the records stay, their removed values become NoValue.

namespace qv {

struct MainState;

// The 5 % and 95 % values of the sorted positive, present observed resistances (the
// IP-derived ones in IP mode: the working slot). False, both NoValue, when there is
// none.
bool MisfitPercentiles(const Asource& data, double& low, double& high);

// The colour of a value on the 101-entry blue-white-red scale between the percentiles:
// round((ln v - ln low) / (ln high - ln low) x 99) with v clamped to [low, high],
// always within 0 .. 100 (0 when the percentiles give no span).
int MisfitColourIndex(double value, double low, double high);

// The options the misfit of a record depends on.
struct MisfitOptions {
  int paramMode = 0;              // 0 resistivity, 1 IP
  bool signedResistance = false;  // resistances compared with their signs
  bool inPercent = false;         // "Misfit in percents" (IP)
  double ipUnitFactor = 1.0;
};

// The misfit of observed o against calculated c: in percent of |o| + |c| for
// resistances (absolute values unless signed) and for IP "in percents" (halved when the
// signs differ), else the IP difference in the display unit.
double RecordMisfit(double observed, double calculated, const MisfitOptions& options);

// One plotted record of the misfit window.
struct MisfitPoint {
  int source = 0;
  int receiver = 0;
  double absK = 0.0;
  double misfit = 0.0;
  int colour = 0;  // index into the 101-entry colour table
};

// The misfits of every record that has the observed and calculated value of the
// active parameter, in data-set order; `misfits` receives one value per record
// ([source][receiver], 0 for those without both values).
std::vector<MisfitPoint> ComputeRecordMisfits(const Asource& data, const MisfitOptions& options,
                                              ararofdoubleM& misfits);

// Removes every record whose |misfit| is above the threshold: its observed resistance
// and apparent value; in IP mode also its channel values; in resistivity mode with
// withIP also its chargeability, its IP-derived resistance and its channel values.
// Returns how many records were removed.
int RemoveRecordsAboveThreshold(Asource& data, const ararofdoubleM& misfits, double threshold,
                                int paramMode, bool withIP);

// "Copy calculated to measured": every record with a calculated resistance takes the
// calculated resistance and apparent value as observed ones, with weight 1.
void CopyCalculatedToMeasured(Asource& data);

// One record offered to the weights dialog.
struct WeightItem {
  double K = 0.0;
  double value = 0.0;   // the working resistance (IP-derived in IP mode)
  double weight = 0.0;  // resistivity weight, or the IP weight in IP mode
  double current = NoValue;
  double newWeight = 0.0;  // filled by the dialog
};

// The records with a present, non-zero K and a present value, in data-set order.
std::vector<WeightItem> CollectWeightItems(const Asource& data);
// Walks the same records again: each takes the new weight of its item as both its
// resistivity and its IP weight. Items beyond the records found are ignored.
void ApplyWeightItems(Asource& data, const std::vector<WeightItem>& items);

}  // namespace qv
