#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The rows of the joint data system and what their weights are built from.
//
// Rows come in this order: the main resistivity or IP data (records in order, receivers
// in order), the cross-gradient second method's data, the TDEM rows, the MT rows. The
// joint methods' set-ups describe their rows through JointDataRows, from the stores of
// their windows; each joint term gives ResForwardInvers::BuildDataWeights its rows'
// weights (JointTerm::RowWeights).
namespace qv {

struct grpar;

// What each row belongs to (DatumKind).
enum DatumKindCode : std::int32_t {
  MainDatum = 0,
  PartnerDatum = 1,        // the cross-gradient second method
  TEMFirstListDatum = 2,   // a station's first data list (with TEM3Data: its second)
  TEMSecondListDatum = 3,  // a station's second data list
  MTResistivityDatum = 4,
  MTPhaseDatum = 5,
  MTTipperDatum = 6,  // real or imaginary part
};

// Weight factors: IP data against resistivity data, magnetic against gravity data, and
// the damping of a datum without a geometric factor.
inline constexpr double kIPDataWeight = 0.3;
inline constexpr double kMagneticDataWeight = 0.1;
inline constexpr float kUnsetFactorDamping = 0.01f;
// A receiver's geometric factor this close to UnsetReceiverSlot means it has none.
inline constexpr double kUnsetFactorTolerance = 1e-4;

// The damping factor of a datum measured by that receiver: kUnsetFactorDamping without a
// geometric factor (the datum is fitted as a resistance), else 1.
float DatumDamping(const grpar& receiver);

// values[j] is there, set and a finite number. A value that is not (a damaged reading or
// weight) is left out like a missing one: it would turn every sum of the solve into NaN.
bool ListedDatum(const arofdoubleM& values, int j);

// One TDEM station's datum numbering: for each of its two data lists, per time list the
// index of the datum of every time, -1 where the value is not inverted.
// The index is the datum's place in the TDEM block of the joint system: its weight,
// residual and Jacobian row are all at the block's first row plus the index. The values
// are the station's observed and calculated data of the same shape, shared with the
// TDEM store so that the calculated ones follow its forward runs.
struct TEMStationRows {
  ararofintM firstList;   // [time list][time]
  ararofintM secondList;  // [time list][time]
  ararofdoubleM firstObserved;
  ararofdoubleM firstCalculated;
  ararofdoubleM secondObserved;
  ararofdoubleM secondCalculated;
};

// Observed and calculated values of one kind of MT datum.
struct MTDatumValues {
  arofdoubleM observed;
  arofdoubleM calculated;
};

// One MT station's rows. Modes are indexed 0 and 1 as the MT store holds them.
struct MTStationRows {
  // Per mode, the length of the observed apparent-resistivity list: the frequencies the
  // station's rows run over.
  std::int32_t frequencyCount[2] = {0, 0};
  // Per mode and frequency the datum index of the apparent resistivity and the phase,
  // and per frequency of the tipper's real and imaginary parts; -1 where none.
  arofintM resistivityIndex[2];
  arofintM phaseIndex[2];
  arofintM tipperRealIndex;
  arofintM tipperImagIndex;
  // The station's own weights per mode and frequency (its record's lists; a frequency
  // past a list weighs 1, as a reading without a weight of its own does), and of the
  // tipper per frequency (NoValue: none given).
  arofdoubleM resistivityWeight[2];
  arofdoubleM phaseWeight[2];
  arofdoubleM tipperWeight;
  // The data on the inversion's scale, per frequency (the MT object's transformed
  // values), and the station's static shift per mode.
  MTDatumValues resistivity[2];
  MTDatumValues phase[2];
  MTDatumValues tipperReal;
  MTDatumValues tipperImag;
  double staticShift[2] = {0.0, 0.0};
};

// One shot of the seismic first-arrival table as the refraction joint reads it: x, the
// stored vertical coordinate and the depth of the shot; per receiver its x, depth, the
// observed first arrival (NoValue: missing) and the calculated time (filled by the run,
// in the refraction solver's receiver order).
struct SeismicShot {
  double x = 0.0;
  double z = 0.0;
  double depth = 0.0;
  arofdoubleM receiverX;
  arofdoubleM receiverDepth;
  arofdoubleM observed;
  arofdoubleM calculated;
};

struct JointDataRows {
  // Seismic partner: the shots of the first-arrival table, filled by the window before
  // a run (the calculated times are read back after it).
  DynArray<SeismicShot> SRTSources;
  // Seismic partner: per first-arrival pick (shots in order, picks in order) whether it
  // takes part: a time that is set and not 0, and a receiver on another node of the
  // refraction solver than its shot.
  arofboolM seismicPickUsable;

  // TDEM joint.
  DynArray<TEMStationRows> temStations;
  bool TEM3Data = false;          // only the second data lists are inverted
  double TEMLogScale = 1.0;       // linear zone of the TEM3Data values' pseudo-log scale
  bool temWindowVisible = false;  // the TDEM window is shown
  arofboolM temHiddenCurves;      // per time of the TDEM time grid: its curve is hidden

  // MT joint.
  DynArray<MTStationRows> mtStations;
  std::int32_t mtMode = 0;  // current mode of the first MT object
};

// One TDEM datum on the inversion's scale: the observed or the calculated value of
// list 0 (first) or 1 (second), time list and time; with TEM3Data the pseudo-log with
// TEMLogScale, otherwise ln of a first-list value and a second-list value as it is. 0
// for a datum the station does not hold.
double TEMDatumValue(const JointDataRows& rows, const TEMStationRows& station, int list,
                     int timeList, int time, bool calculated);

}  // namespace qv
