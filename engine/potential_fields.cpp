/*
 * CalcPotentialFields solves the mesh system wavenumber by wavenumber and adds the weighted nodal
 * potentials into one row per source electrode. GetSourcePotentialGrid later reads those rows and
 * cuts the model's part out of the mesh. The two share the order of sourceElectrodes: row j
 * belongs to the electrode listed at j, so the list must not change between the calls.
 */
#include <algorithm>

#include "engine/res_forward_invers.h"

// The potential of every current electrode on every mesh node, for the potential
// displays, and the potential of one electrode pair on the model grid lines.
namespace qv {

bool ResForwardInvers::CalcPotentialFields(ararofdoubleM& fields) {
  progressSteps = waveCount;
  if (!SetupWavenumbers(false) || !BuildMesh() || !ForwardArraysReady()) return false;
  ZeroBand(bandA);
  ZeroBand(bandU);
  ResetRecordSums();

  const int sources = sourceElectrodes.Length();
  fields = MakeMatrix<arofdoubleM>(sources, nodeCount);
  for (int i = 0; i < waves.Length(); ++i) {
    if (i > 0) {
      ZeroBand(bandA);
      if (secondaryScheme) ZeroBand(bandU);
    }
    wave = waves[i];
    AssembleWave();
    const double weight = waveWeights[0][i] * kInverseTransformFactor;
    for (int j = 0; j < sources; ++j) {
      if (j == 0) {
        // The matrix depends on the wavenumber but not on the source, so it is factored once,
        // before the first solve, and the factors serve the remaining right-hand sides.
        const BandFactorResult factor = FactorBand();
        if (factor.Singular()) {
          ReportSingularSystem(factor, i);
          // Some wavenumbers may already be summed, so the partial fields are dropped rather than
          // returned.
          fields = ararofdoubleM();
          return false;
        }
      }
      currentSource = sourceElectrodes[j];
      if (secondaryScheme) {
        SecondaryRHS(currentSource, rhs, primary);
      } else {
        SourceRHS(currentSource, rhs);
      }
      SolveBand(rhs, solution);
      double* field = fields[j].data();
      for (int n = 0; n < nodeCount; ++n)
        field[n] += (solution[n] + (secondaryScheme ? primary[n] : 0.0)) * weight;
    }
  }
  return true;
}

bool ResForwardInvers::GetSourcePotentialGrid(const ararofdoubleM& fields, int electrodeA,
                                              ararofdoubleM& grid, int electrodeB) const {
  grid = MakeMatrix<arofdoubleM>(gridX.Length(), gridDepth.Length());
  auto positionOf = [&](int electrode) {
    if (electrode < 0) return -1;
    const auto* it = std::find(sourceElectrodes.begin(), sourceElectrodes.end(), electrode);
    const int at =
        it == sourceElectrodes.end() ? -1 : static_cast<int>(it - sourceElectrodes.begin());
    return at < fields.Length() ? at : -1;
  };
  const int a = positionOf(electrodeA), b = positionOf(electrodeB);
  // Without a field of A there is nothing to show: the grid stays 0.
  if (a < 0) return false;
  for (int i = 0; i < grid.Length(); ++i) {
    for (int r = 0; r < grid[i].Length(); ++r) {
      // Nodes are numbered down the columns; the shift skips the padding columns and the water
      // rows. With padColumns 4, waterRows 2 and rowCount 20, grid cell (0, 0) reads node 82.
      const int node = (r + waterRows) + (i + padColumns) * rowCount;
      if (node < 0 || node >= fields[a].Length()) continue;
      double v = fields[a][node];
      if (b >= 0 && node < fields[b].Length()) v -= bCurrentFactor * fields[b][node];
      grid[i][r] = v;
    }
  }
  return true;
}

}  // namespace qv
