/*
 * Lays out only the electrode positions of a designed survey; the other columns of each row stay
 * NoValue.
 */
#include "dataio/synthetic_survey.h"

namespace qv {

void BuildSyntheticSurveyTable(RawImport& raw, const SurveyDesign& design) {
  raw.WaterLevel = NoValue;
  raw.ElectrodeYColumns = {-1, -1, -1, -1};
  raw.ElectrodeZColumns = {-1, -1, -1, -1};
  raw.HasYCoordinates = false;
  ararofdoubleM table;
  // The bound is inclusive: numberOfShifts = 2 gives three cable positions, and 0 still gives one.
  for (int p = 0; p <= design.numberOfShifts; ++p) {
    for (const auto& pattern : design.patterns) {
      arofdoubleM row(SyntheticRowWidth, NoValue);
      for (int e = 0; e < 4; ++e)
        if (pattern[e] != -1)
          row[e] =
              (static_cast<double>(p) * design.cableShift + pattern[e]) * design.electrodeSpacing;
      table.Append(row);
    }
  }
  raw.RawDataTable = table;
  raw.HasIP = true;
}

}  // namespace qv
