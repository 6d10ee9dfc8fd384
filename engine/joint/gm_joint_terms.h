#pragma once

#include <cstdint>
#include <functional>

#include "numeric/arrays.h"

// Gravity or magnetic data as the second method of the cross-gradient inversion: the
// density (g/cm³) or susceptibility model lives on the cells of the resistivity model
// grid and the data of the observation points depend on it linearly. Each cell is a
// quadrilateral prism of infinite strike length; its response at every point comes from
// the line integral over its edges. Depths are positive downward, lengths in metres,
// gravity in mGal, magnetic values in nT.
namespace qv {

// One observation point along the line, as the gravity and magnetic store holds it.
struct GMPoint {
  double x = 0.0;
  double surface = 0.0;         // surface level at the point (written by BuildGMSensitivity)
  double gravityHeight = 0.0;   // gravimeter above the surface
  double magneticHeight = 0.0;  // magnetometer above the surface
  double gravityObserved = NoValue;
  double magneticObserved = NoValue;
  double gravityCalculated = NoValue;  // written by CalcGMForward
  double magneticCalculated = NoValue;
  std::int32_t gravityType = 0;  // 1: vertical gradient of two sensors
  std::int32_t magneticType = 0;
  double gravityBase = 0.0;  // sensor separation of the gradient type
  double magneticBase = 0.0;
};

// Indexes of the observation settings (GMFieldSettings).
inline constexpr int kGMInclination = 0;        // degrees, downward from horizontal
inline constexpr int kGMDeclination = 1;        // degrees, clockwise from north
inline constexpr int kGMIncidentField = 2;      // nT
inline constexpr int kGMProfileAzimuth = 3;     // degrees, clockwise from north
inline constexpr int kGMAddsIncidentField = 6;  // 1: the incident field is in the data
inline constexpr int kGMGravityLevel = 8;

// The state of the gravity or magnetic term of one inversion: the grid copies, the model
// of the second method, the cell-to-parameter map and the linear maps built from them.
struct GMJointTerms {
  std::int32_t GMKind = 0;  // 0 gravity, 1 magnetics
  arofdoubleM GMGridX;      // x nodes
  arofdoubleM GMGridDepth;  // relative depths of the rows' lines
  arofdoubleM GMGridTopo;   // surface at every x node
  double GMLowestSurface = 0.0;
  double GMStretch = 0.0;   // topography stretch factor
  ararofdoubleM GMModel;    // [column][row]
  ararofintM GMCellParams;  // [row][column], -1: no parameter
  std::int32_t GMParamCount = 0;
  std::int32_t GMPointCount = 0;
  ararofdoubleM GMCellSensitivity;   // [column * rows + row][point with data]
  ararofdoubleM GMParamSensitivity;  // [parameter][point with data]
  double GMScaleA = 1.0;
  double GMScaleB = 1.0;
  DynArray<GMPoint> GMPoints;
  arofdoubleM GMFieldSettings;  // NoValue: unset
  // "Whole model inv": the grid is not widened sideways and downward.
  bool WholeModel = false;
  // The model section's x nodes and surface, for the points' surface levels.
  arofdoubleM SectionX;
  arofdoubleM SectionSurface;
};

// The depth of grid node (column i, row j).
double GMNodeDepth(const GMJointTerms& t, int i, int j);

// Points' surface levels, GMCellSensitivity and the scales (CalcGMScaling). With no
// observation settings showSettings is asked for them first. Widens the grid copies in
// place unless WholeModel.
void BuildGMSensitivity(GMJointTerms& t,
                        const std::function<void(arofdoubleM& settings)>& showSettings = {});
// GMScaleA and GMScaleB, which put the data and the model on comparable scales; both 1
// when the data or the parameters' response are all zero.
void CalcGMScaling(GMJointTerms& t);
// GMParamSensitivity from GMCellSensitivity, scaled by GMScaleA / GMScaleB.
void BuildGMParameterSensitivity(GMJointTerms& t);
// The calculated value of every point with data from GMModel.
void CalcGMForward(GMJointTerms& t);

}  // namespace qv
