#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

// The model grid against the electrode spacing, before an inversion. Electrodes that
// share the nearest mesh node are told apart only by the interpolation inside one
// element: with a column over many electrodes the forward of a uniform half-space comes
// out wrong by orders of magnitude and the inversion fits nonsense without a word.
namespace qv {
namespace {

// Electrode positions closer than this are one position (the same electrode twice, or
// electrodes off the line at the same x).
constexpr double kSamePosition = 1e-4;

std::string Metres(double x) {
  return FormatValue(x, 2, true) + " m";
}

}  // namespace

bool ResForwardInvers::CheckElectrodeSpacing() const {
  const int nodes = gridX.Length();
  if (nodes < 2) return true;  // the grid set-up refuses it with its own message
  std::vector<bool> used(static_cast<std::size_t>(electrodes.Length()), false);
  auto use = [&](std::int32_t e) {
    if (e >= 0 && e < electrodes.Length()) used[static_cast<std::size_t>(e)] = true;
  };
  for (const source& s : data) {
    use(s.aIndex);
    use(s.bIndex);
    for (const std::int32_t m : s.mIndex) use(m);
    for (const std::int32_t n : s.nIndex) use(n);
  }

  // Surface electrodes only: buried ones share x in a borehole, and sit between the
  // depth lines of any grid that is not built around them.
  std::vector<int> owner(static_cast<std::size_t>(nodes), -1);
  double widest = 0.0;
  for (int k = 1; k < nodes; ++k) widest = std::max(widest, std::abs(gridX[k] - gridX[k - 1]));
  for (int e = 0; e < electrodes.Length(); ++e) {
    const elecrec& el = electrodes[e];
    if (!used[static_cast<std::size_t>(e)] || IsRemote(el) || !el.onSurfaceEngine) continue;
    if (el.x < gridX[0] - kSamePosition || el.x > gridX[nodes - 1] + kSamePosition) continue;
    int nearest = 0;
    for (int k = 1; k < nodes; ++k)
      if (std::abs(gridX[k] - el.x) < std::abs(gridX[nearest] - el.x)) nearest = k;
    int& first = owner[static_cast<std::size_t>(nearest)];
    if (first < 0) {
      first = e;
      continue;
    }
    const double x0 = electrodes[first].x;
    if (std::abs(x0 - el.x) <= kSamePosition) continue;
    platform::ShowMessage(
        "The model grid is coarser than the electrode spacing: the electrodes at x = " +
            Metres(x0) + " and x = " + Metres(el.x) +
            " share the mesh node at x = " + Metres(gridX[nearest]) +
            ". Every electrode needs a mesh node of its own: the x nodes must lie no farther "
            "apart than the electrodes (" +
            Metres(std::abs(x0 - el.x)) + " here; the grid's widest column is " + Metres(widest) +
            "). The inversion was not started.",
        platform::MessageKind::Error);
    return false;
  }
  return true;
}

}  // namespace qv
