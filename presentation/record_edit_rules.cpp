/*
 * Checks a typed weight or data value and writes it only when it is accepted. EditRecordValue
 * brings the text into stored units, compares it with the present value, checks its range and then
 * derives the partner value. A refusal therefore leaves the record as it was.
 */
#include "presentation/record_edit_rules.h"

#include <cmath>
#include <string>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

RecordEdit EditRecordWeight(std::string_view text, bool showsWeights, double& weight) {
  const double w = StrToValue(text, 0, 1, true);
  if (w == NoValue || !showsWeights) return RecordEdit::Refused;
  weight = w;
  return RecordEdit::Applied;
}

RecordEdit EditRecordValue(int column, std::string_view typed, const RecordEditMode& mode,
                           RecordValues& record) {
  if (!mode.hasData) return RecordEdit::Refused;
  if (mode.dataType == 1 && mode.ipMode) return RecordEdit::Refused;
  const bool editable = (mode.dataType == 0 && column == 6) || (mode.dataType == 1 && column == 7);
  std::string text = editable ? std::string(typed) : std::string();
  if (editable && mode.ipMode && column == 6) {
    const double shown = StrToValue(text);
    // Formatted again after the division, since the comparison and the parse below work on stored
    // units: with a factor of 10, 50 becomes 5.
    if (shown != NoValue && mode.ipUnitFactor != 0.0)
      text = FormatValue(shown / mode.ipUnitFactor, 0, true);
  }
  const double stored = mode.dataType == 0 ? record.apparent : record.resistance;
  if (text == FormatValue(stored, 0, true)) return RecordEdit::Unchanged;
  const double v = StrToValue(text, 1, 0, true);
  if (v == NoValue) return RecordEdit::Refused;
  if (mode.dataType == 0) {
    if (mode.ipMode) {
      if (v >= 100.0) return RecordEdit::Refused;
      record.apparent = v;
      // A chargeability of 20 with an other resistance of 8 gives 8 / 0.8 = 10.
      record.resistance = record.otherResistance / (1.0 - v / 100.0);
    } else {
      if (record.K == 0.0 || record.K == NoValue) return RecordEdit::Refused;
      record.apparent = v;
      record.resistance = v / record.K;
    }
  } else {
    record.resistance = v;
    // A negative K still gives a positive apparent value: 2 times -50 is stored as 100.
    record.apparent = std::abs(v * record.K);
  }
  return RecordEdit::Applied;
}

}  // namespace qv
