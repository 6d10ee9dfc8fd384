/*
 * Keeps the second method's grid, data and background in step with the main model.
 * RunPartnerForward drives a pass: BuildPartnerModel creates the grid if needed and hands it to
 * the partner's term, the term computes its response, and BuildPartnerData collects observed and
 * calculated values. partnerGrid is the shared state, holding slowness or its logarithm for the
 * seismic partner depending on BackgroundVelocityOff. BuildPartnerBackground smooths that grid and
 * so needs it filled beforehand.
 */
#include <algorithm>
#include <cmath>

#include "engine/inversion_setup.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// The model and the data of the cross-gradient second method, laid beside those of the
// main method: seismic slowness, gravity or magnetic property, or the IP of a
// resistivity run.
namespace qv {
namespace {

// Columns may differ in length, so each one is sized from its counterpart in shape.
ararofdoubleM GridLike(const ararofdoubleM& shape, double value) {
  ararofdoubleM out(shape.Length());
  for (int i = 0; i < shape.Length(); ++i) out[i] = arofdoubleM(shape[i].Length(), value);
  return out;
}

}  // namespace

// The full node grid is handed out just when the caller asks for nodes and WholeModel is set. The
// section fields keep gridX and gridTopo in either case, so a term can still relate the wider grid
// to the section.
PartnerGrid ResForwardInvers::TermGrid(bool nodes) const {
  const bool whole = nodes && WholeModel;
  PartnerGrid grid;
  grid.wholeModel = whole;
  grid.x = (whole ? nodeX : gridX).Clone();
  grid.depth = (whole ? nodeDepth : gridDepth).Clone();
  grid.topo = (whole ? nodeTopo : gridTopo).Clone();
  grid.topoFlattening = topoFlattening;
  grid.waterSurface = waterSurface;
  grid.cellParameter = cellMap.cellParameter;
  grid.parameterCount = cellMap.parameterCells.Length();
  grid.parameterCells = cellMap.parameterCells;
  grid.usedParameters = cellMap.usedParameters;
  grid.sectionX = gridX;
  grid.sectionTopo = gridTopo;
  return grid;
}

void ResForwardInvers::SetupIPJoint() {
  PartnerGrid grid;
  grid.parameterCount = cellMap.parameterCells.Length();
  grid.range = {settings_.minres1, settings_.maxres1};
  grid.dataWeight = kIPDataWeight;
  PolarizabilityTerm()->Setup(grid, *host_);
}

// The datum is the logarithm of the mean slowness along the path: time 0.02 over distance 40 gives
// ln 0.0005 = -7.6. A missing time or a distance that is not positive yields 0 instead of an
// infinite or undefined logarithm.
double TraveltimeDatum(double time, double distance) {
  if (time == 0.0 || time == NoValue || !(distance > 0.0)) return 0.0;
  return std::log(time / distance);
}

double ResForwardInvers::SeismicStartSlowness(int row, int lastRow,
                                              const arofdoubleM& profile) const {
  // Velocity, not slowness, is linear with the row, and the reciprocal is returned. With a water
  // level the gradient starts at row waterRows: for 4 water rows and last row 10, row 7 gets t =
  // 3/6, halfway between top and bottom velocity. This case ignores the profile.
  const double top = partnerTopVelocity, bottom = partnerBottomVelocity;
  if (waterLevel != NoValue) {
    const int w = waterRows;
    const double t = lastRow > w ? static_cast<double>(row - w) / (lastRow - w) : 0.0;
    return 1.0 / ((bottom - top) * t + top);
  }
  // Rows below the end of the profile take its last velocity; an empty profile falls through to
  // the linear gradient.
  if (settings_.Gradientauto1 && !profile.IsEmpty())
    return 1.0 / profile[std::min(row, profile.High())];
  const double t = lastRow > 0 ? static_cast<double>(row) / lastRow : 0.0;
  return 1.0 / ((bottom - top) * t + top);
}

void ResForwardInvers::BuildPartnerModel() {
  if (!crossGradientJoint) return;
  const int o = waterLevel == NoValue ? waterRows : 0;
  // Start values are written just when the grid is new. Later calls keep its values and pass them
  // on to the term again.
  const bool created = partnerGrid.IsEmpty();
  if (created) partnerGrid = GridLike(model, 0.0);

  switch (CrossGradientPartner()) {
    case PartnerKind::Seismic: {
      if (created) {
        const arofdoubleM profile =
            settings_.Gradientauto1 ? host_->SeismicVelocityProfile() : arofdoubleM();
        for (arofdoubleM& column : partnerGrid) {
          const int last = column.High();
          // Water rows keep this fill. It means slowness 1 on either scale, since ln 1 = 0.
          FillDoubles(column, BackgroundVelocityOff ? 1.0 : 0.0);
          for (int j = 0; j <= last; ++j) {
            // Under water only the ground below gets the gradient.
            if (waterLevel != NoValue && j < waterRows) continue;
            const double s = SeismicStartSlowness(j, last, profile);
            column[j] = BackgroundVelocityOff ? s : std::log(s);
          }
        }
      }
      SlownessFromPartnerGrid(partnerGrid, BackgroundVelocityOff, PartnerRange, seismicSlowness);
      SeismicTerm()->SetSlowness(seismicSlowness);
      break;
    }
    case PartnerKind::IP: {
      // The other parameter's grid holds the polarizability of a resistivity run.
      IPTerm& term = *PolarizabilityTerm();
      // The placement and the current grid go to the term on each call, but StartModel runs just
      // for a new grid, as it would otherwise replace the values already there.
      term.SetPlacement(o);
      if (created) term.StartModel(partnerGrid);
      term.TakeModel(partnerGrid);
      break;
    }
    case PartnerKind::Gravity:
    case PartnerKind::Magnetic:
      // Gravity and magnetics start from the zero grid, exchanged with the term's own.
      if (GMTerm* term = GravityMagneticTerm()) term->TakeModel(partnerGrid);
      break;
    case PartnerKind::None:
      break;
  }
}

// The order matters: the term needs the current grid before Forward, and its data are read
// afterwards. A failed Forward returns early and leaves the previous partner data in place.
// Without a cross-gradient run nothing is done and the result is true.
bool ResForwardInvers::RunPartnerForward() {
  BuildPartnerModel();
  if (JointTerm* term = crossGradientJoint ? CrossGradientTerm() : nullptr) {
    if (!term->Forward()) return false;
    if (term == SeismicTerm() && SeismicTerm()->Solver())
      RayCuttingPolygon = SeismicTerm()->RayLine();
  }
  BuildPartnerData();
  return true;
}

void ResForwardInvers::BuildPartnerData() {
  if (!crossGradientJoint || PartnerIs(PartnerKind::None)) return;
  const JointTerm* term = CrossGradientTerm();
  // Without a term both arrays are emptied, so that data of an earlier run do not linger.
  if (term)
    term->Data(partnerObserved, partnerCalculated);
  else
    partnerObserved = partnerCalculated = arofdoubleM();
}

void ResForwardInvers::BuildPartnerBackground() {
  if (!BackgroundVelocityOff) return;
  const int columns = partnerGrid.Length();
  partnerBackground = GridLike(partnerGrid, 0.0);
  // Lateral weights 1 / (K + |j - k|); narrow grids would give a column an infinite
  // weight of its own, so K is at least 1.
  const int K = std::max((columns - 1) / 5, 1);
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < partnerGrid[j].Length(); ++i) {
      double sum = 0.0, weights = 0.0;
      for (int k = 0; k < columns; ++k) {
        // Columns too short for this row are left out of the sum and of the weights, so they do
        // not pull the mean down. The column itself takes part, which keeps the weights above 0.
        if (i >= partnerGrid[k].Length()) continue;
        const double u = 1.0 / (K + std::abs(j - k));
        sum += u * partnerGrid[k][i];
        weights += u;
      }
      partnerBackground[j][i] = sum / weights;
    }
  // The cells of a parameter then share one mean, so the first cell read by BuildParameterVector
  // represents the whole group.
  for (const Points& cells : cellMap.parameterCells) {
    double sum = 0.0;
    int count = 0;
    for (const IntPoint& cell : cells)
      if (cell.x < columns && cell.y < partnerBackground[cell.x].Length()) {
        sum += partnerBackground[cell.x][cell.y];
        ++count;
      }
    if (count == 0) continue;
    for (const IntPoint& cell : cells)
      if (cell.x < columns && cell.y < partnerBackground[cell.x].Length())
        partnerBackground[cell.x][cell.y] = sum / count;
  }
}

}  // namespace qv
