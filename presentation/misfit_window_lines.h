#pragma once

#include <string_view>
#include <vector>

// The lines and the histogram of the misfit window: the equality and threshold lines
// of the observed-against-calculated cross-plot and the histogram of the misfits.
namespace qv {

// One point of a line series; `gap` ends a line (the next point starts a new one).
struct CrossPlotPoint {
  double x = 0.0;
  double y = 0.0;
  bool gap = false;
};

// The common range of both axes of the cross-plot: the smaller of the smallest x and
// y, the larger of the largest. False without points.
bool CrossPlotRange(const std::vector<double>& xs, const std::vector<double>& ys, double& lo,
                    double& hi);

// The equality line from (lo, lo) to (hi, hi), then, for a threshold that is not
// NoValue, the two threshold lines: y = x + G and y = x - G for IP, y = x r and y = x / r
// with r = 1 + 2 G / 100 for resistivity.
std::vector<CrossPlotPoint> MisfitCrossPlotLines(double lo, double hi, double threshold, bool ip);

// The threshold typed into the window: a number from 0 to 100 (comma allowed), else
// NoValue. A negative threshold is refused: it would put the lower resistivity line
// above the upper one, and at -50 or below divide by a factor of 0 or less.
double ReadMisfitThreshold(std::string_view text);

struct MisfitHistogram {
  double R = 0.0;                 // the misfit axis runs from -R to R
  std::vector<double> positions;  // bar centres, 2n of them
  std::vector<int> counts;
};

// 2n bins of width R / n over -R .. R, R the largest absolute misfit (at least the
// 1000 that the search starts from when there are no misfits; 1 when every misfit is
// 0, where no bin width exists).
MisfitHistogram BuildMisfitHistogram(const std::vector<double>& misfits, int n);

}  // namespace qv
