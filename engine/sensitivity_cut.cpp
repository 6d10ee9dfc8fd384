#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/sensitivity_section.h"
#include "numeric/array_helpers.h"

// "Cut by sensitivity": the depth in every node column at which the cumulative
// sensitivity falls to the chosen level, smoothed once, closed into a ring around the
// part of the section below it.
namespace qv {
namespace {

// The ring reaches this far below the bottom of the section.
constexpr double kBelowBottom = 10.0;

// The level of `percent` between the smallest and largest node value, interpolated on
// the logarithms of their square roots. The ends are the extremes themselves, so that
// 0 % keeps every node and 100 % only the largest.
double CutLevel(const ararofdoubleM& nodes, double percent) {
  double lowest = MatrixMinValid(nodes, 0);
  const double highest = MatrixMaxValid(nodes, 0);
  // The logarithm needs a positive bottom (the sensitivity grids have only such nodes).
  if (!(lowest > 0.0)) lowest = MatrixMinValid(nodes, 1);
  if (percent <= 0.0) return lowest;
  if (percent >= 100.0) return highest;
  const double lmin = std::log(std::sqrt(lowest)), lmax = std::log(std::sqrt(highest));
  const double root = std::exp(lmin + (lmax - lmin) * percent / 100.0);
  return root * root;
}

}  // namespace

void CutBySensitivity(ResForwardInvers& engine, int mode) {
  if (mode != kSensitivityMode) return;
  sensrecord& record = engine.sensRecord;
  record.cutPercent[kSensitivityMode] = engine.sensCutPercent;
  record.cutPolygon = arofcomplexM();
  const ararofdoubleM& nodes = record.nodeGrids[kSensitivityMode];
  int rows = nodes.IsEmpty() ? 0 : nodes[0].Length();
  for (const arofdoubleM& column : nodes) rows = std::min(rows, column.Length());
  const int n = std::min(nodes.Length(), engine.gridX.Length());
  if (n < 2 || rows < 2) return;
  const int last = rows - 1;
  const double t = CutLevel(nodes, engine.sensCutPercent);
  CalcHost& host = engine.Host();

  std::vector<double> z(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    int a = 0;
    for (int r = last; r > 0; --r)
      if (nodes[j][r] >= t) {
        a = r;
        break;
      }
    double depth;
    if (a == last) {
      depth = host.NodeZ(j, last);
    } else if (a > 0) {
      // nodes[j][a] >= t > nodes[j][a + 1]: linear in the logarithm between the two.
      const double za = host.NodeZ(j, a), zb = host.NodeZ(j, a + 1);
      const double la = std::log(nodes[j][a]), lb = std::log(nodes[j][a + 1]);
      const double f = (std::log(t) - la) / (lb - la);
      depth = std::isfinite(f) ? za + f * (zb - za) : za;
    } else {
      depth = host.NodeZ(j, 1);
    }
    z[static_cast<std::size_t>(j)] = depth;
  }

  std::vector<double> smooth(z.size());
  smooth.front() = (5.0 * z[0] + z[1]) / 6.0;
  smooth.back() = (z[z.size() - 2] + 5.0 * z.back()) / 6.0;
  for (std::size_t j = 1; j + 1 < z.size(); ++j)
    smooth[j] = (2.0 * z[j] + z[j - 1] + z[j + 1]) / 4.0;

  arofcomplexM ring(2 * n);
  for (int j = 0; j < n; ++j) ring[j] = {engine.gridX[j], smooth[static_cast<std::size_t>(j)]};
  for (int j = n - 1; j >= 0; --j)
    ring[2 * n - 1 - j] = {engine.gridX[j], host.NodeZ(j, last) + kBelowBottom};
  record.cutPolygon = ring;
}

}  // namespace qv
