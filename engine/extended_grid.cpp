/*
 * Pads the model grid with outer columns and rows for the forward solution and sizes what depends
 * on them. SetupWavenumbers reads gridX, gridDepth and gridTopo, builds the node lines and surface
 * heights through the free functions, prepares the wavenumbers when asked, then derives the
 * counts, band matrices, vectors and data rows from the new node lines. In whole-model mode it
 * ends with WidenModelToExtension, which turns the padding into model cells. The free functions
 * only compute from their arguments; the two methods change the calculation object's fields.
 */
#include "engine/extended_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "engine/res_forward_invers.h"
#include "numeric/interpolation.h"
#include "platform/messages.h"

namespace qv {
namespace {

// At one spacing atan(1) / 0.785 is about 1, so the result meets lineZ; far out f nears 2 and the
// rise stops at about four times the edge step. With edgeZ 10 and lineZ 12 that is 12 at one
// spacing and about 18 in the limit.
double EdgeRise(double distance, double spacing, double edgeZ, double lineZ) {
  const double f = std::atan(distance / spacing) / 0.785;
  return edgeZ + f * f * (lineZ - edgeZ);
}

}  // namespace

double ExtendTopography(const arofdoubleM& x, const arofdoubleM& z, double position) {
  const int n = std::min(x.Length(), z.Length()) - 1;
  if (n < 0) return 0.0;
  if (n == 0) return z[0];
  // A position between the model nodes would also be measured from the last node, so callers must
  // pass extension nodes only.
  if (position >= x[0]) {
    const double d = std::abs(x[n] - x[n - 1]);
    if (d == 0.0) return z[n];
    const double line = LinInterp(x[n] + d, x[n], x[n - 1], z[n], z[n - 1]);
    return EdgeRise(std::abs(position - x[n]), d, z[n], line);
  }
  const double d = std::abs(x[0] - x[1]);
  if (d == 0.0) return z[0];
  const double line = LinInterp(x[0] - d, x[0], x[1], z[0], z[1]);
  return EdgeRise(std::abs(position - x[0]), d, z[0], line);
}

arofdoubleM ExtendGridLines(const arofdoubleM& lines, int count, double growth) {
  const int n = lines.Length();
  arofdoubleM out(n + count);
  for (int i = 0; i < n; ++i) out[i] = lines[i];
  for (int i = 1; i <= count; ++i) {
    const int k = n - 1 + i;
    out[k] = out[k - 1] + std::pow(growth, i) * (out[k - 1] - out[k - 2]);
  }
  return out;
}

arofdoubleM PadColumnsBothSides(const arofdoubleM& x, int count, double growth) {
  const int nx = x.Length();
  // The left side is the mirror of the right one.
  arofdoubleM mirrored(nx);
  // Negating and reversing keeps the lines ascending: 0, 1, 3 becomes -3, -1, 0.
  for (int i = 0; i < nx; ++i) mirrored[i] = -x[nx - 1 - i];
  const arofdoubleM left = ExtendGridLines(mirrored, count, growth);
  const arofdoubleM right = ExtendGridLines(x, count, growth);
  arofdoubleM out(nx + 2 * count);
  // Only the added lines are taken, outermost first, so the negated values ascend towards x[0].
  for (int i = 0; i < count; ++i) out[i] = -left[nx + count - 1 - i];
  for (int i = 0; i < nx + count; ++i) out[count + i] = right[i];
  return out;
}

bool ResForwardInvers::SetupWavenumbers(bool withWaves) {
  const double strike = settings_.Strike;
  // A strike of 60 degrees gives 0.5. nodeX stays unscaled, as the electrode mapping expects.
  strikeFactor = strike == 0.0 ? 1.0 : std::cos(strike * std::numbers::pi / 180.0);
  padColumns = kExtensionColumns;
  padRows = kExtensionRows;
  padGrowthX = kExtensionGrowth;
  padGrowthZ = kExtensionGrowth;

  const int nx = gridX.Length(), nz = gridDepth.Length();
  if (nx < 2 || nz < 2) {
    platform::ShowMessage("The model grid needs at least two x nodes and two depth nodes.",
                          platform::MessageKind::Error);
    return false;
  }
  // Without topography the surface is flat at 0.
  arofdoubleM topo = gridTopo.Length() >= nx ? gridTopo : arofdoubleM(nx);

  nodeX = PadColumnsBothSides(gridX, padColumns, padGrowthX);

  nodeTopo = arofdoubleM(nodeX.Length());
  for (int k = 0; k < nodeX.Length(); ++k) {
    const int i = k - padColumns;
    // With 8 padding columns and 3 model nodes, nodes 8 to 10 copy the model's heights and the
    // others are extrapolated.
    nodeTopo[k] = i >= 0 && i < nx ? topo[i] : ExtendTopography(gridX, topo, nodeX[k]);
  }
  // A window of a windowed inversion extends along the real surface of the whole line.
  if (settings_.WindowedInversionActive && !settings_.FullLineTopography.IsEmpty())
    for (int k = 0; k < nodeX.Length(); ++k)
      nodeTopo[k] = InterpolatePairs(settings_.FullLineTopography, nodeX[k]);

  nodeDepth = ExtendGridLines(gridDepth, padRows, padGrowthZ);
  columnCount = nodeX.Length();
  rowCount = nodeDepth.Length();

  if (withWaves) {
    // Cloned because the loop below scales the distances in place, which must not reach the
    // settings. The scaling has to precede the wavenumber fit.
    distanceTable = settings_.DistanceTable.Clone();
    if (distanceTable.IsEmpty()) distanceTable = arofdoubleM{0.1};
    for (double& r : distanceTable) r *= strikeFactor;
    distanceOffsets = settings_.DistanceOffsets.Length() == distanceTable.Length()
                          ? settings_.DistanceOffsets.Clone()
                          : arofdoubleM(distanceTable.Length());
    // The chosen count's trial fit is stored as it is: fitting it again gives the same.
    WavenumberSetFit chosen;
    const int count = OptimizeWavenumberCount(&chosen);
    if (IsInLineSurvey()) FitWavenumbers(count, true, &chosen);
    // Only new wavenumbers make the geometry current again.
    geometryChanged = false;
    host_->ClearGeometryChanged();
  }

  nodeCount = columnCount * rowCount;
  elementCount = (columnCount - 1) * (rowCount - 1);
  // Arrays of the right shape are kept (every user clears them before assembling):
  // fresh ones on every run would cost as much as a wavenumber's factorisation.
  const int width = rowCount + 2;
  // Nodes are numbered down each column, so an element's top-left and bottom-right nodes differ by
  // rowCount + 1; with the diagonal that makes rowCount + 2 entries per row.
  if (!BandHasShape(bandA, nodeCount, width)) bandA = MakeMatrix<arofdoubleM>(nodeCount, width);
  if (!BandHasShape(bandU, nodeCount, width) || bandU.SharesWith(bandA))
    bandU = MakeMatrix<arofdoubleM>(nodeCount, width);
  if (!secondaryScheme) {
    // Without the secondary scheme bandF stands for bandA itself. The SharesWith test in the other
    // branch gives it storage of its own once the scheme is switched on.
    bandF = bandA;
  } else if (!BandHasShape(bandF, nodeCount, width) || bandF.SharesWith(bandA)) {
    bandF = MakeMatrix<arofdoubleM>(nodeCount, width);
  }
  for (arofdoubleM* v : {&solution, &primary, &rhs})
    if (v->Length() != nodeCount) *v = arofdoubleM(nodeCount);

  // z grows downwards, so the largest value is the lowest point of the surface.
  deepestSurface = *std::max_element(nodeTopo.begin(), nodeTopo.end());

  receiverTotal = 0;
  for (source& s : data) {
    const int count = ReceiverCount(s);
    receiverTotal += count;
    s.sumA.SetLength(count);
    s.sumB.SetLength(count);
  }
  dataRowCount = receiverTotal;
  // The partner's rows follow the main data.
  if (crossGradientJoint)
    if (const JointTerm* partner = CrossGradientTerm()) dataRowCount += partner->RowCount();

  // Comes last because it sets padColumns to 0, while the steps above still need the real count.
  if (WholeModel) WidenModelToExtension();
  return true;
}

void ResForwardInvers::WidenModelToExtension() {
  if (!busy) return;
  const int oldColumns = gridX.Length() - 1, oldRows = gridDepth.Length() - 1;
  // A model of 20 x 10 cells becomes 36 x 18.
  const int columns = oldColumns + 2 * kExtensionColumns, rows = oldRows + kExtensionRows;
  // A grid widened before (a second set-up in the same run) is not widened again.
  const bool widen = model.Length() == oldColumns;
  // Works on grids indexed [column][row]. The result is built apart because edge columns are read
  // many times, and a grid whose column count does not match the model grid is left as it is.
  auto widenGrid = [&](auto& grid) {
    using Grid = std::remove_reference_t<decltype(grid)>;
    if (grid.Length() != oldColumns || oldColumns < 1) return;
    Grid out(columns);
    for (int i = 0; i < columns; ++i) {
      // Clamping repeats the edge cells outwards: with 20 old columns, new columns 0 to 8 copy
      // column 0, column 9 copies 1, and 27 to 35 copy 19.
      const auto& from = grid[std::min(std::max(i - kExtensionColumns, 0), oldColumns - 1)];
      out[i].SetLength(rows);
      for (int j = 0; j < rows && from.Length() > 0; ++j)
        out[i][j] = from[std::min(j, from.Length() - 1)];
    }
    grid = out;
  };
  if (widen) {
    widenGrid(model);
    widenGrid(cellFixed);
    widenGrid(cellBounds);
    if (!ReferenceModelGrid.IsEmpty()) widenGrid(ReferenceModelGrid);
    if (!focusingModelGrid.IsEmpty()) widenGrid(focusingModelGrid);
    if ((crossGradientJoint && PartnerIs(PartnerKind::IP)) || ipMode == 1 ||
        FocusingFromOtherGrid())
      widenGrid(modelRes);
    // The added entries keep the last x and count y upwards: after (2, 10) come (2, 11) to (2,
    // 18).
    if (!cellGroups.IsEmpty()) {
      Points groups(cellGroups.Length() + kExtensionRows);
      for (int i = 0; i < cellGroups.Length(); ++i) groups[i] = cellGroups[i];
      for (int i = cellGroups.Length(); i < groups.Length(); ++i)
        groups[i] = {cellGroups.back().x, groups[i - 1].y + 1};
      cellGroups = groups;
    }
  }
  // Done even when nothing was widened, since each set-up resets padColumns. The flatness filter
  // finds the extension zone through AbsorbedSideColumns.
  AbsorbedSideColumns = padColumns;
  padColumns = 0;
}

}  // namespace qv
