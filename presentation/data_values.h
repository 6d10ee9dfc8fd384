#pragma once

#include <cstdint>

#include "engine/survey_records.h"

// The value a data pane shows for one receiver record: in the pseudosection (apparent
// value, resistance, misfit or weight) and in the graphs (apparent value or
// resistance, signs kept). The records' working slots always hold the active
// parameter: apparent resistivity in resistivity mode, apparent chargeability (percent)
// in IP mode.

namespace qv {

struct MainState;

// What the values depend on, taken from the main window's state.
struct DataViewOptions {
  std::int32_t ParamMode = 0;    // 0 resistivity, 1 IP
  std::int32_t DataType = 0;     // 0 apparent value, 1 resistance (V/I)
  std::int32_t AddDataType = 0;  // lower pane: 0 calculated, 1 misfit, 2 weights
  bool HasData = false;
  double IPUnitFactor = 1.0;
  bool MisfitInPercents = false;  // "Misfit in percents"
  bool Norming = false;           // "V/AB/MN norming"
};

DataViewOptions DataViewOptionsOf(const MainState& state);

// 1 / (source dipole × receiver dipole) with "V/AB/MN norming" (or when forced), else 1.
double GetNormingFactor(const grpar& receiver, bool norming, bool force);

// The pseudosection value of receiver r of record s on the upper (observed) or lower
// pane; NoValue when it has none (a missing observed resistance on the upper pane, a
// missing calculated resistance on the lower one, a missing observed apparent value
// with data).
double RecordSectionValue(const source& s, int r, bool observed, const DataViewOptions& options);

// The value plotted in the graphs: the observed or calculated apparent value as stored
// (DataType 0) or the norming factor times the resistance (1); NoValue as above.
double RecordGraphValue(const source& s, int r, bool observed, const DataViewOptions& options);

}  // namespace qv
