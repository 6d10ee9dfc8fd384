#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/mt_station.h"
#include "engine/sp_points.h"
#include "engine/tem/tem_tables.h"
#include "numeric/arrays.h"

// The stores of the other methods (gravity and magnetics, self-potential and redox,
// time-domain IP settings, MT, seismic refraction, TDEM) as the project file carries
// them, field by field. The subsystems that own these stores take the groups over when
// they are built; until then the fields keep the file's places and types, and fields
// the file names only by position are named by position here.

namespace qv {

// One gravity/magnetic observation point (`obs`).
struct obs {
  std::array<double, 2> position{0.0, 0.0};  // reals 1 and 2
  double real3 = 0.0;                        // the no-value mark reads as 0
  std::array<double, 5> reals4to8{};
  std::array<bool, 2> flags{false, false};
  std::array<double, 4> reals11to14{};
  double gravityObserved = 0.0;
  double magneticObserved = 0.0;
  std::array<double, 2> reals17to18{};
  double gravityObserved2 = 0.0;
  double magneticObserved2 = 0.0;
  double gravityCalculated = 0.0;
  double magneticCalculated = 0.0;
  double real23 = 0.0;
  bool flag3 = false;
  std::array<std::int32_t, 2> ints25to26{};
  std::string text;
  std::int32_t int28 = 0;
  std::array<double, 2> reals29to30{};
  std::array<std::int32_t, 2> ints31to32{};
  std::array<double, 2> reals33to34{};
  std::array<std::int32_t, 2> ints35to36{};
};

struct GravityMagneticStore {
  bool MagneticSurvey = false;  // "Magnetic survey"
  bool GravitySurvey = false;   // "Gravity survey"
  arofdoubleM GMFieldSettings;  // the 15 observation settings
  arofcomplexM Pairs;           // the store's (x, z) pair list
  DynArray<obs> GMPoints;
};

// Per Cole-Cole kind (resistivity, chargeability, time constant, exponent) the
// settings of the time-domain calculation object.
struct ColeColeKindSettings {
  bool flag = false;
  double real1 = 0.0;
  complex range{0.0, 0.0};  // (lower, upper)
  double real2 = 0.0;
};

struct TimeDomainCalcSettings {
  std::array<ColeColeKindSettings, 4> kinds;
  double real1 = 0.0;
  std::int32_t int1 = 0;
  std::array<bool, 2> switches{false, false};
  std::array<double, 3> reals{};
  std::int32_t int2 = 0;
};

// "Redox factor vs Z" and "Invert redox factor".
struct RedoxSettings {
  std::array<double, 3> reals{};
  std::int32_t int1 = 0;
};

// One MT station: the MT calculation objects' own record, so that the store's list is
// the very list they compute on.
using MTStation = tstation;
using MTStationList = DynArray<MTStation>;

struct MTStore {
  // The first MT calculation object's lists; the second object shares both arrays.
  arofdoubleM Frequencies;
  MTStationList Stations;
  arofdoubleM Frequencies2;
  MTStationList Stations2;
  std::int32_t Mode = 0;          // 0 TM, 1 TE
  bool WithStaticShifts = false;  // "With static shifts"
  double Weight = 2.0;            // "Set weight of MT": the common weight
  double AppResWeight = 0.5;      // ... and that of the resistivities against the phases
  bool IvertMTdata1 = false;      // "Invert MT data"
  bool Mmode1 = false;            // "TM inversion"
  bool Emode1 = false;            // "TE inversion"
  bool DETinversion1 = false;     // "Eff inversion"
  // "Eff inversion" can be chosen: some station has observed values in both modes.
  bool DETinversionEnabled = false;
  bool ipper1 = false;            // "Tipper inversion"
  bool EffBerdImpedance = false;  // "Eff/Berd impedance"
};

// One shot of the seismic refraction survey with its receivers (`aasource`); the
// survey set is `adatasurv`. Positions are metres along the profile, depths metres
// below the surface, z downward like the layered model; times as read.
struct aasource {
  double X = 0.0;      // shot position
  double Z = 0.0;      // shot z: Depth plus the surface z at X (set with the ray graph)
  double Depth = 0.0;  // shot depth below the surface, >= 0
  std::int32_t Node = -1;  // the ray-graph node of the shot
  arofdoubleM RecX;        // receiver positions
  arofdoubleM RecZ;        // receiver z
  arofdoubleM RecDepth;    // receiver depths below the surface, >= 0
  arofintM RecNode;        // the ray-graph node of each receiver
  arofintM DataIndex;      // running number of each datum over the whole set
  arofdoubleM Observed;    // first arrivals
  arofdoubleM Calculated;  // NoValue until calculated
  arofdoubleM Offset;      // shot-receiver distance (1 where it is 0)
};
using adatasurv = DynArray<aasource>;

// Elements of the two lists of a TDEM source/receiver geometry record.
struct TEMLoopElement {
  std::int32_t int1 = 0;
  double real1 = 0.0;
  double real2 = 0.0;
  std::int32_t int2 = 0;
  double real3 = 0.0;
  double real4 = 0.0;
  arofcomplexM pairs1;
  arofcomplexM pairs2;
};
struct TEMPointElement {
  double real1 = 0.0;
  double real2 = 0.0;
  std::int32_t int1 = 0;
  double real3 = 0.0;
};

// One source/receiver geometry record of a TDEM station (`ABCDMNOParray` element).
struct ABCDMNOP {
  double real1 = 0.0;
  std::int32_t int1 = 0;
  bool flag = false;
  arofcomplexM pairs1;
  arofcomplexM pairs2;
  DynArray<TEMLoopElement> loops;
  DynArray<TEMPointElement> points;
};
using ABCDMNOParray = DynArray<ABCDMNOP>;

// One TDEM station (`StationData`).
struct StationData {
  double real1 = 0.0;
  std::int32_t int1 = 0;
  std::string name;
  std::array<double, 2> reals{0.0, 0.0};
  std::array<ararofdoubleM, 2> observed;
  std::array<ararofdoubleM, 2> calculated;
  std::array<ararofdoubleM, 2> grids;  // the two further grids
  std::array<std::int32_t, 3> ints{0, 0, 0};
  arofcomplexM pairs;
  std::array<double, 2> reals2{0.0, 0.0};
  ABCDMNOParray geometry;
};

struct TDEMStore {
  bool JointSwitch = false;      // TDEM joint inversion
  bool InvertTDEMdata1 = false;  // "Invert TDEM data"
  // The three real arrays of the profile record that holds the stations.
  std::array<arofdoubleM, 3> ProfileArrays;
  DynArray<StationData> TEMStations;
  // The TEM calculation's shared tables and filter caches (not in the project file).
  tem::TEMTables Calculation;
};

struct RefractionStore {
  adatasurv SeismicSurvey;             // the first arrivals, one record per shot
  std::int32_t SeismicDataCount = 0;  // data over all shots
  bool Invertgeometry1 = false;  // "Invert boundaries"
  bool InvertSRTdata1 = false;   // "Invert SRT data"
};

struct OtherMethodStores {
  GravityMagneticStore gravityMagnetic;
  SPPointList SPPoints;
  TimeDomainCalcSettings timeDomain;
  RedoxSettings redox;
  MTStore mt;
  RefractionStore refraction;
  TDEMStore tdem;
};

}  // namespace qv
