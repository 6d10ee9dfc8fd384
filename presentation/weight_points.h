#pragma once

#include <vector>

// The readings of the weights window: each plotted as its voltage against its inverse
// geometric factor, with the error bar its weight stands for, and new weights drawn
// from a threshold on the plot's vertical axis.
namespace qv {

struct WeightPoint {
  double invK = 0.0;  // the geometric factor until prepared, then 1 / |K|
  double voltage = 0.0;
  double observed = 0.0;
  double weight = 0.0;
  double newWeight = 0.0;
  double current = 0.0;  // NoValue when unknown
};

// The error bar of a value with a weight, symmetric on a logarithmic axis: none (both
// ends the value) for a weight of 1 or more, else value / g .. value g with
// g = 3 - 2 max(weight, 0.001) for a positive value. False for a zero or absent value,
// which has no bar and is not plotted.
bool ErrorBarBounds(double value, double weight, double& upper, double& lower);

struct WeightThresholds {
  double voltage = 0.0;  // of mode 0: the smallest voltage
  double invK = 0.0;     // of mode 1: the smallest inverse geometric factor
};

// Voltage |current x observed| (|observed| when the current is unknown, 0 or 1),
// newWeight := weight, invK := 1 / |K|; the thresholds of both plot modes.
WeightThresholds PrepareWeightPoints(std::vector<WeightPoint>& points);

// Every point's new weight from its vertical-axis value in `mode` (0: voltage,
// 1: invK) with the absolute error threshold / 8.
void ApplyWeightThreshold(std::vector<WeightPoint>& points, double threshold, int mode);

}  // namespace qv
