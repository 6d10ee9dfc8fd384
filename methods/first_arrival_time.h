#pragma once

#include <vector>

// First-arrival times over horizontally layered ground, the forward model of the
// seismic window's automatic 1D velocity estimate.
namespace qv {

// The first arrival at offset x over layers of slownesses s[0..M-1] and thicknesses
// h[0..M-2] (the last layer a half-space): the smallest of the direct wave x·s0 and
// the head waves of every refractor k faster than all layers above it, where the
// offset reaches beyond the critical distances Σ 2·xj, xj = hj·sk / sqrt(sj² − sk²).
double FirstArrivalTime(const std::vector<double>& s, const std::vector<double>& h, double x);

}  // namespace qv
