/*
 * Builds the summary grids in fresh copies and leaves the input grids as they were. Metal factors
 * need two grids of one shape, while the time-lapse summary just skips a channel that does not
 * fit. That summary walks the channels twice, because the deviation needs the finished mean.
 */
#include "presentation/summary_grids.h"

#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/grid_shape.h"

namespace qv {

namespace {

bool TimeLapseChannel(const timelapsrec& channel) {
  return channel.Kind == channelkind::ApparentResistivitySet ||
         channel.Kind == channelkind::ResistanceSet;
}

}  // namespace

ararofdoubleM MetalFactorGrid(const ararofdoubleM& resistivity,
                              const ararofdoubleM& polarizability) {
  if (!SameShape(resistivity, polarizability)) return {};
  ararofdoubleM result = CopyDoubleMatrix(polarizability);
  for (int i = 0; i < result.Length(); ++i)
    for (int j = 0; j < result[i].Length(); ++j) {
      const double rho = resistivity[i][j];
      const double eta = polarizability[i][j];
      // The test on rho keeps zero out of the division. An eta of 5 with a rho of 100 gives 50.
      result[i][j] = rho > 0.0 && rho != NoValue && eta != NoValue ? eta * 1000.0 / rho : NoValue;
    }
  return result;
}

void getarrmon(const arofchannelM& channels, const ararofdoubleM& current, ararofdoubleM& average,
               ararofdoubleM& change) {
  // Cleared first, so that the early returns leave both empty. Neither may be the object passed as
  // current.
  average = ararofdoubleM();
  change = ararofdoubleM();
  if (channels.IsEmpty() || channels[0].Kind >= channelkind::IPWindow || current.IsEmpty()) return;
  ararofdoubleM sum = CopyDoubleMatrix(current);
  FillDoubleMatrix(sum, 0.0);
  int n = 0;
  for (const timelapsrec& channel : channels) {
    if (!TimeLapseChannel(channel) || !SameShape(channel.ChannelGrid, current)) continue;
    ++n;
    for (int i = 0; i < sum.Length(); ++i)
      for (int j = 0; j < sum[i].Length(); ++j) sum[i][j] += std::log(channel.ChannelGrid[i][j]);
  }
  // No channel carries a model of this mesh: there is nothing to summarise.
  if (n == 0) return;
  ararofdoubleM deviation = CopyDoubleMatrix(sum);
  FillDoubleMatrix(deviation, 0.0);
  // The exponential of the mean logarithm is the geometric mean: 10 and 1000 give 100.
  for (int i = 0; i < sum.Length(); ++i)
    for (int j = 0; j < sum[i].Length(); ++j) sum[i][j] = std::exp(sum[i][j] / n);
  // The filter must match the first walk, since n divides both sums. For 10 and 1000 the
  // deviations are 0.9 and 9, which gives 495 percent.
  for (const timelapsrec& channel : channels) {
    if (!TimeLapseChannel(channel) || !SameShape(channel.ChannelGrid, current)) continue;
    for (int i = 0; i < sum.Length(); ++i)
      for (int j = 0; j < sum[i].Length(); ++j)
        deviation[i][j] += std::abs(channel.ChannelGrid[i][j] - sum[i][j]) / sum[i][j];
  }
  for (int i = 0; i < deviation.Length(); ++i)
    for (int j = 0; j < deviation[i].Length(); ++j) deviation[i][j] = deviation[i][j] / n * 100.0;
  average = sum;
  change = deviation;
}

}  // namespace qv
