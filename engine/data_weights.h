#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The rows of the joint data system and what their weights are built from.
//
// Rows come in this order: the main resistivity or IP data (records in order, receivers
// in order), the cross-gradient second method's data, the TDEM rows, the MT rows. The
// joint methods' set-ups describe their rows to ResForwardInvers::BuildDataWeights
// through JointDataRows, from the stores of their windows.
namespace qv {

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

// One TDEM station's datum numbering: for each of its two data lists, per time list the
// index of the datum of every time, -1 where the value is not inverted.
struct TEMStationRows {
  ararofintM firstList;   // [time list][time]
  ararofintM secondList;  // [time list][time]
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
  double resistivityWeight[2] = {1.0, 1.0};  // per mode
  double phaseWeight[2] = {1.0, 1.0};        // per mode
  arofdoubleM tipperWeight;                  // per frequency; NoValue: none given
};

struct JointDataRows {
  // Seismic partner: per first-arrival pick (shots in order, picks in order) whether it
  // takes part: a time that is set and not 0, and a receiver on another node of the
  // refraction solver than its shot.
  arofboolM seismicPickUsable;

  // TDEM joint.
  DynArray<TEMStationRows> temStations;
  bool TEM3Data = false;          // only the second data lists are inverted
  bool temWindowVisible = false;  // the TDEM window is shown
  arofboolM temHiddenCurves;      // per time of the TDEM time grid: its curve is hidden

  // MT joint.
  DynArray<MTStationRows> mtStations;
  std::int32_t mtMode = 0;  // current mode of the first MT object
};

}  // namespace qv
