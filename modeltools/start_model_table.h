#pragma once

#include <string>
#include <utility>
#include <vector>

#include "numeric/arrays.h"

// A layered start model with per-layer limits, built from and mapped back onto the
// rows of the model mesh.
namespace qv {

struct StartModelTable {
  std::vector<std::vector<double>> ModelGrid;  // [column][row] of the active parameter
  std::vector<double> ModelDepths;             // row boundaries, first 0
  bool LogScale = true;                        // geometric means, limits in per cent
  double MinLimit = 0.001, MaxLimit = 1000000.0;
  double DefaultLimit = 100.0;
  bool LimitsOn = true;  // the "Set limites" box

  double OverallMean = 0.0;
  std::vector<double> ProfileMean, ProfileMin, ProfileMax, ProfileLow, ProfileHigh;
  std::string LimitFieldText;  // the limit field: per cent with LogScale, else the value

  std::vector<double> LayerTops, LayerThickness, LayerValue, LayerLower, LayerUpper;
  int TableLayerCount = 0;

  std::vector<double> RowValues;
  std::vector<std::pair<double, double>> RowLimits;  // (0, 0): no limits
  std::pair<double, double> LimitRange{1e30, -1e30};
};

// The lateral profile of every mesh row and the one-layer table of its overall mean.
// False, with the table unchanged, for a grid without rows or columns.
bool LoadFromModel(StartModelTable& table);

// The element of `values` of the layer holding depth; on a boundary the deeper layer.
double TableValueAt(const StartModelTable& table, const std::vector<double>& values, double depth);

// RowValues, RowLimits and LimitRange from the table layers.
void MapTableToModel(StartModelTable& table);

}  // namespace qv
