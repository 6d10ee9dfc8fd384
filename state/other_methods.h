#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/mt_station.h"
#include "engine/sp_points.h"
#include "engine/tem/tem_data.h"
#include "engine/tem/tem_tables.h"
#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The stores of the other methods (gravity and magnetics, self-potential and redox,
// time-domain IP settings, MT, seismic refraction, TDEM) as the project file carries
// them, field by field. The subsystems that own these stores take the groups over when
// they are built; until then the fields keep the file's places and types, and fields
// the file names only by position are named by position here.

namespace qv {

// One gravity/magnetic observation point (`obs`), fields in the project file's order.
// Lengths in metres, gravity in mGal, magnetic values in nT; NoValue marks an absent
// observation.
struct obs {
  double X = 0.0;  // easting
  double Y = 0.0;  // northing
  double Z = 0.0;  // surface z at the point (the polygon forward sets it; the mark reads as 0)
  double Reserved1 = 0.0, Reserved2 = 0.0, Reserved3 = 0.0, Reserved4 = 0.0;
  double Pos = 0.0;               // distance along the line
  bool GravBelowSurface = false;  // GravHeight < 0
  bool MagBelowSurface = false;   // MagHeight < 0
  double GravHeight = 0.0;        // gravimeter above the surface
  double MagHeight = 0.0;         // magnetometer above the surface
  double Reserved5 = 0.0, Reserved6 = 0.0;
  double GravObs = 0.0;
  double MagObs = 0.0;
  double Reserved7 = 0.0, Reserved8 = 0.0;
  double GravObsRaw = 0.0;  // as imported
  double MagObsRaw = 0.0;
  double GravCalc = 0.0;
  double MagCalc = 0.0;
  double Line = 0.0;  // line number from the file, 0 without one
  bool Reserved9 = false;
  std::int32_t Reserved10 = 0, Reserved11 = 0;
  std::string Reserved12;
  std::int32_t Reserved13 = 0;
  double MagWeight = 0.0;
  double GravWeight = 0.0;
  std::int32_t GravComponent = 0;  // 0 vertical component, 1 two-sensor vertical gradient
  std::int32_t MagComponent = 0;   // 0 total-field anomaly, 1 two-sensor vertical gradient
  double GravBase = 0.0;           // sensor separation of the gradient type
  double MagBase = 0.0;
  std::int32_t GravHeightType = 0;  // kept from the file, not used
  std::int32_t MagHeightType = 0;
};

struct GravityMagneticStore {    // `survey`
  bool MagneticSurvey = false;   // "Magnetic survey"
  bool GravitySurvey = false;    // "Gravity survey"
  bool Invertgravity1 = false;   // "Invert gravity": in the layered joint inversion
  bool Invertmagnetic1 = false;  // "Invert magnetic"
  arofdoubleM GMFieldSettings;   // the 15 observation settings
  arofcomplexM Pairs;            // the store's (x, z) pair list
  DynArray<obs> GMPoints;
};
using survey = GravityMagneticStore;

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

// The redox potential that drives the self-potential sources on the borders of the
// electronic bodies, a function of the depth Z below the surface ("Redox factor vs Z",
// "Invert redox factor"). The project file keeps A, B, C, then the kind.
struct RedoxSettings {
  std::int32_t RedoxKind = 0;  // 0: U0 = A (-Z) + C; 1: U0 = A exp(-Z / B) + C
  double RedoxA = 1.0;
  double RedoxB = 30.0;  // decay depth of the exponential function, m
  double RedoxC = 0.0;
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
  double X = 0.0;          // shot position
  double Z = 0.0;          // shot z: Depth plus the surface z at X (set with the ray graph)
  double Depth = 0.0;      // shot depth below the surface, >= 0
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

struct TDEMStore {
  bool InvertTDEMdata1 = false;  // "Invert TDEM data"
  // The TEM calculation's shared tables and filter caches (not in the project file).
  tem::TEMTables Calculation;
  // The soundings "Load TDEM data" read (or the project file: the profile's channel
  // lists, its kept row counts and the stations), the station model's settings, the
  // sensitivity cone of the mesh inversion and "for DP parameter".
  tem::TEMData Data;
  alayers TEMLayers;  // the model section's layered model when the data were loaded
  tem::TEMModelSettings Model;
  tem::TEMConeSettings Cone;
  bool DPParameter = false;
};

struct RefractionStore {
  adatasurv SeismicSurvey;            // the first arrivals, one record per shot
  std::int32_t SeismicDataCount = 0;  // data over all shots
  bool Invertgeometry1 = false;       // "Invert boundaries"
  bool InvertSRTdata1 = false;        // "Invert SRT data"
  bool Gradientauto1 = true;          // "Gradient auto" of "SRT plot": the picks' 1D start model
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
