#pragma once

#include <string_view>

// What the data editor accepts when a value or a weight of a record is typed in: the
// weight, the apparent value (column 6) and the resistance (column 7), with the other
// value of the record following.
namespace qv {

enum class RecordEdit { Refused, Unchanged, Applied };

// A weight: a number not above 1, only while the weight column shows weights.
RecordEdit EditRecordWeight(std::string_view text, bool showsWeights, double& weight);

struct RecordValues {
  double apparent = 0.0;         // apparent resistivity or chargeability
  double resistance = 0.0;       // resistance value of the record
  double K = 0.0;                // geometric factor
  double otherResistance = 0.0;  // IP: the resistivity's resistance of the record
};

struct RecordEditMode {
  bool hasData = true;
  int dataType = 0;  // 0: apparent values are edited, 1: resistances
  bool ipMode = false;
  double ipUnitFactor = 1.0;
};

// Column 6 or 7 typed: the new value not below 1 (in IP below 100 too, where the
// resistance from 1 - value / 100 would divide by 0 or turn over; in resistivity a
// K of 0 refuses it too); the text shown before gives Unchanged. IP values are typed
// in display units (divided by the unit factor).
RecordEdit EditRecordValue(int column, std::string_view typed, const RecordEditMode& mode,
                           RecordValues& record);

}  // namespace qv
