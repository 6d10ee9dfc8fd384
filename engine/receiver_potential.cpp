#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "numeric/bessel.h"

// The potential at an electrode that lies between mesh nodes. Near a source the
// potential falls off like K0(k r), far too curved for linear interpolation; the nodal
// values are divided by that decay, interpolated, and the decay at the electrode is
// put back.
namespace qv {
namespace {

constexpr double kUnderflow = 1e-16;  // a decay factor below this carries no information

}  // namespace

double ResForwardInvers::ReceiverPotential(int source, int electrode, const double* solution,
                                           const double* primary) const {
  const elecrec& m = electrodes[electrode];
  const int count = m.nodeWeights.Length();
  // An electrode outside the mesh has no potential; 0 keeps the sums finite.
  if (count == 0) return 0.0;
  auto nodeOf = [&](int i) { return static_cast<int>(m.nodeWeights[i].re); };
  auto valueAt = [&](int n) { return solution[n] + (primary ? primary[n] : 0.0); };
  if (count == 1) return valueAt(nodeOf(0));

  const elecrec& e = electrodes[source];
  const double k = wave;
  const double factor = strikeFactor != 0.0 ? strikeFactor : 1.0;
  auto decay = [&](double r) { return r == 0.0 ? 1.0 : BesselK0Fast(k * r); };

  // An electrode sits in one element: at most four nodes, kept on the stack (this runs
  // for every receiver of every source and wavenumber).
  std::array<double, 8> local{};
  std::vector<double> heap;
  if (count > 4) heap.resize(2 * static_cast<std::size_t>(count));
  double* values = count > 4 ? heap.data() : local.data();
  double* decays = values + count;
  bool underflow = false;
  double largest = 0.0, weightSum = 0.0;
  for (int i = 0; i < count; ++i) {
    const MeshNode& node = nodes[nodeOf(i)];
    values[i] = valueAt(nodeOf(i));
    decays[i] = decay(std::hypot(node.x / factor - e.x, node.z - e.zMesh));
    underflow = underflow || !(decays[i] >= kUnderflow);
    largest = std::max(largest, std::abs(values[i]));
    weightSum += m.nodeWeights[i].im;
  }
  double decayAtElectrode = decay(std::hypot(m.x - e.x, m.zMesh - e.zMesh));
  underflow = underflow || !(decayAtElectrode >= kUnderflow);
  if (underflow) {
    std::fill(decays, decays + count, 1.0);
    decayAtElectrode = 1.0;
  }
  if (weightSum == 0.0) return 0.0;

  const double sign = values[0] < 0.0 ? -1.0 : 1.0;
  const bool oneSign = std::all_of(values, values + count, [&](double u) {
    return u != 0.0 && (u < 0.0 ? -1.0 : 1.0) == sign;
  });
  double sum = 0.0;
  if (oneSign) {
    for (int i = 0; i < count; ++i)
      sum += m.nodeWeights[i].im * std::log(sign * values[i] / decays[i]);
    return std::exp(sum) * decayAtElectrode * sign / weightSum;
  }
  // Values of both signs (or a 0): the pseudo-logarithm, linear near 0.
  const double c = std::max(1e-4, largest) / 3.0;
  for (int i = 0; i < count; ++i) sum += m.nodeWeights[i].im * PseudoLog(c, values[i] / decays[i]);
  return PseudoLogInverse(c, sum) * decayAtElectrode / weightSum;
}

}  // namespace qv
