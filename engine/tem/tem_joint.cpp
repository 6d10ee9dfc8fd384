/*
 * Appends the TDEM soundings' data rows to a grid inversion and keeps responses and Jacobian
 * entries in step with the grid model. SetupTDEMJoint has to run first: it fixes the row offset,
 * the layer thicknesses and the footprint cells in TEMLayerCells, on which the later steps rely.
 * UpdateTEMStationModels and AddTEMSensitivities both start by averaging the current grid into
 * station layers through SetLayerResistivities, then compute responses or derivatives. Whenever
 * the calculated lists are replaced, ShareRows passes them on to the joint rows.
 */
#include "engine/tem/tem_joint.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh_build.h"
#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "engine/tem/tem_response.h"
#include "numeric/array_helpers.h"

namespace qv::tem {
namespace {

// The model x node nearest to x (the first of equal distance).
int NearestNode(const arofdoubleM& nodes, double x) {
  // Starting at 0 means an empty node list also returns 0, so the result is not proof that a node
  // exists.
  int best = 0;
  for (int i = 1; i < nodes.Length(); ++i)
    if (std::fabs(nodes[i] - x) < std::fabs(nodes[best] - x)) best = i;
  return best;
}

// The grid is indexed column first, then row. An index outside it, negative or too large, reads as
// NoValue, so callers need a single test for absent entries.
double CellValue(const ararofdoubleM& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length()
             ? grid[column][row]
             : NoValue;
}

}  // namespace

TEMJoint::TEMJoint(TEMData& data, TEMTables& tables, const TEMModelSettings& model, TEMPool* pool)
    : data_(data), tables_(tables), model_(model), pool_(pool) {}

bool TEMJoint::HasStations() const {
  return !data_.TEMProfile.TEMStations.IsEmpty();
}

TEMRunContext TEMJoint::Context() {
  return TEMRunContext{tables_, data_.TEMTimeDomain, pool_};
}

void TEMJoint::SetupTDEMJoint(ResForwardInvers& calc) {
  // The offset is taken before the count grows, so TDEM rows follow the existing ones: with 120
  // rows already there, the datum of index 4 lands in row 124.
  calc.TEMRowOffset = calc.dataRowCount;
  BuildTEMStationIndex(data_);
  calc.dataRowCount += data_.TEMDataCount;

  arStationData& stations = data_.TEMProfile.TEMStations;
  const arofdoubleM& x = calc.gridX;
  const arofdoubleM& depths = calc.gridDepth;
  const int rows = std::max(depths.Length() - 1, 1);
  const double lastDepth = depths.IsEmpty() ? 0.0 : depths.back();
  double lowest = 0.0;
  // Starting from the first entry rather than 0 keeps the maximum right when all values are
  // negative: -5 and -3 give -3.
  for (int i = 0; i < calc.gridTopo.Length(); ++i)
    lowest = i == 0 ? calc.gridTopo[i] : std::max(lowest, calc.gridTopo[i]);
  auto nodeDepth = [&](int g, double z) {
    const double s = g < calc.gridTopo.Length() ? calc.gridTopo[g] : 0.0;
    return NodeHeight(s, z, lowest, lastDepth, calc.topoFlattening, calc.waterSurface);
  };

  arofdoubleM positions(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) positions[i] = stations[i].Position;
  TEMLayerCells = DynArray<DynArray<DynArray<TEMLayerCell>>>(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) {
    StationData& st = stations[i];
    const int g = NearestNode(x, st.Position);
    // The last model row becomes the bottom layer and gets no thickness: 5 depth nodes make 4
    // rows, 3 thicknesses and 4 layers. Thicknesses are differences of NodeHeight at the nearest
    // node, so they follow the topography there and not just the nominal depths.
    st.Thicknesses = arofdoubleM(std::max(depths.Length() - 2, 0));
    for (int j = 0; j < st.Thicknesses.Length(); ++j)
      st.Thicknesses[j] = nodeDepth(g, depths[j + 1]) - nodeDepth(g, depths[j]);
    const TEMFootprintEdges edges = TEMFootprint(calc.Settings().TEMCone, positions, i, lastDepth);
    // The namespace qualifier is needed because the member of the same name hides the function
    // inside this class.
    TEMLayerCells[i] = tem::TEMLayerCells(edges, st.Position, x, rows);
  }

  JointDataRows& joint = calc.jointRows;
  joint.TEM3Data = data_.TEMTimeDomain;
  joint.TEMLogScale = model_.TEMLinearZone;
  ShareRows(calc);
}

void TEMJoint::ShareRows(ResForwardInvers& calc) const {
  const arStationData& stations = data_.TEMProfile.TEMStations;
  DynArray<TEMStationRows>& rows = calc.jointRows.temStations;
  if (rows.Length() != stations.Length()) rows = DynArray<TEMStationRows>(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) {
    const StationData& st = stations[i];
    TEMStationRows& r = rows[i];
    r.firstList = st.DataIndex[0];
    r.secondList = st.DataIndex[1];
    r.firstObserved = st.ObservedValues[0];
    r.secondObserved = st.ObservedValues[1];
    r.firstCalculated = st.CalculatedValues[0];
    r.secondCalculated = st.CalculatedValues[1];
  }
}

bool TEMJoint::SetLayerResistivities(const ResForwardInvers& calc, std::string& message) {
  arStationData& stations = data_.TEMProfile.TEMStations;
  // A changed station count means the footprints no longer belong to these stations, so indexing
  // by station would pair the wrong ones.
  if (TEMLayerCells.Length() != stations.Length()) {
    message = "The TDEM stations changed since the TDEM set-up of the inversion.";
    return false;
  }
  for (int i = 0; i < stations.Length(); ++i) {
    StationData& st = stations[i];
    const int layers = st.Thicknesses.Length() + 1;
    if (TEMLayerCells[i].Length() < layers) {
      message = "The TDEM set-up does not fit the model grid of station " + st.StationName + ".";
      return false;
    }
    st.Resistivities = arofdoubleM(layers);
    for (int j = 0; j < layers; ++j) {
      double sum = 0.0, weights = 0.0;
      // Cells outside the grid, without a value or not positive (NaN included) are skipped, and
      // dividing by the weights actually used renormalises the mean. With weights 0.25, 0.5 and
      // 0.25, values 10 and 100 and the third cell missing, the exponent is 1.25 ln 10 / 0.75,
      // giving about 46.4.
      for (const TEMLayerCell& cell : TEMLayerCells[i][j]) {
        const double rho = CellValue(calc.model, cell.column, j);
        if (rho == NoValue || !(rho > 0.0)) continue;
        sum += cell.weight * std::log(rho);
        weights += cell.weight;
      }
      if (weights == 0.0) {
        message = "The TDEM station " + st.StationName + " has no model cell under layer " +
                  std::to_string(j + 1) + ".";
        return false;
      }
      st.Resistivities[j] = std::exp(sum / weights);
    }
  }
  return true;
}

bool TEMJoint::UpdateTEMStationModels(ResForwardInvers& calc, std::string& message) {
  // Any failure returns at once, so ShareRows runs only after every station has been computed.
  if (!SetLayerResistivities(calc, message)) return false;
  TEMRunContext run = Context();
  for (int i = 0; i < data_.TEMProfile.TEMStations.Length(); ++i)
    if (!ComputeTEMStation(run, data_, model_, i, message)) return false;
  // The responses are new lists: the joint rows follow them.
  ShareRows(calc);
  return true;
}

// Layer resistivities are not saved, since both the response and the sensitivity step rebuild them
// from the grid model.
void TEMJoint::SaveTEMResponses() {
  const arStationData& stations = data_.TEMProfile.TEMStations;
  savedResponses_ = DynArray<DynArray<ararofdoubleM>>(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) {
    savedResponses_[i] = DynArray<ararofdoubleM>(2);
    for (int list = 0; list < 2; ++list)
      savedResponses_[i][list] = CopyDoubleMatrix(stations[i].CalculatedValues[list]);
  }
}

void TEMJoint::RestoreTEMResponses(ResForwardInvers& calc) {
  arStationData& stations = data_.TEMProfile.TEMStations;
  // Without a save for the same number of stations nothing is restored and the current responses
  // stay.
  if (savedResponses_.Length() != stations.Length()) return;
  for (int i = 0; i < stations.Length(); ++i)
    for (int list = 0; list < 2; ++list)
      stations[i].CalculatedValues[list] = CopyDoubleMatrix(savedResponses_[i][list]);
  ShareRows(calc);
}

// Adds the TDEM part of the Jacobian by the chain rule: datum by layer resistivity, times layer by
// cell variable, times the scaling K of the datum. Observed rows are matched through DataIndex,
// and y comes from the stations' calculated lists.
bool TEMJoint::AddTEMSensitivities(ResForwardInvers& calc, std::string& message) {
  if (!SetLayerResistivities(calc, message)) return false;
  TEMRunContext run = Context();
  const bool td = data_.TEMTimeDomain;
  const int nt = data_.TEMProfile.ChannelList.Length();
  const double a = model_.TEMLinearZone;
  const ararofintM& cellParameter = calc.cellMap.cellParameter;
  arStationData& stations = data_.TEMProfile.TEMStations;
  for (int i = 0; i < stations.Length(); ++i) {
    StationData& st = stations[i];
    TEMReferenceFactors factors;
    factors.R[0] = st.Configuration.TEMReference;
    TEMJacobian jacobian;
    const TEMRunResult result = TEMStationSensitivity(run, data_.TEMProfile, i, jacobian, factors);
    if (!result.Ok()) {
      message = result.error;
      return false;
    }
    const ararofdoubleM& derivative = jacobian.byResistivity;
    for (int j = 0; j < st.Resistivities.Length() && j < derivative.Length(); ++j) {
      const double layerRho = st.Resistivities[j];
      for (const TEMLayerCell& cell : TEMLayerCells[i][j]) {
        if (j >= cellParameter.Length() || cell.column < 0 ||
            cell.column >= cellParameter[j].Length())
          continue;
        // This map is indexed row first, the reverse of calc.model in the CellValue call below.
        // Cells without a parameter contribute nothing.
        const std::int32_t p = cellParameter[j][cell.column];
        if (p == NoParameter || p >= calc.JacobianColumns.Length()) continue;
        const double rho = CellValue(calc.model, cell.column, j);
        if (rho == NoValue || !(rho > 0.0)) continue;
        // d rho_layer / d (model variable of the cell): the layer is a weighted geometric
        // mean of its cells, so d rho_layer / d rho_cell = w rho_layer / rho_cell.
        const double v = calc.ResDerivative(rho) * layerRho / rho * cell.weight;
        float* column = calc.JacobianColumns[p]->Data();
        const int length = calc.JacobianColumns[p]->Length();
        // Time-domain data use the second list only; otherwise both lists carry data.
        for (int list = td ? 1 : 0; list < 2; ++list) {
          const ararofintM& index = st.DataIndex[list];
          const ararofdoubleM& calculated = st.CalculatedValues[list];
          for (int m = 0; m < index.Length(); ++m)
            for (int k = 0; k < index[m].Length(); ++k) {
              // A negative index marks an entry that has no data row.
              const std::int32_t q = index[m][k];
              if (q < 0) continue;
              const double y = CellValue(calculated, m, k);
              if (y == NoValue) continue;
              double K = 1.0;
              if (td)
                K = 1e6 * model_.TEMDataFactor / PseudoLogDerivative(a, y);
              else if (list == 0) {
                if (y == 0.0) continue;  // ln of the modulus has no derivative there
                // From d ln|y| = dy / y, valid for either sign: y = -2 and dy = 0.1 give -0.05.
                // The second list keeps K = 1.
                K = 1.0 / y;
              }
              // Position of the datum within a layer's derivative row. With nt = 10, m = 1 and k =
              // 3 it is 13 in time domain, otherwise 23 for the first list and 33 for the second,
              // as the two lists alternate in blocks of nt.
              const int position = td ? k + m * nt : (2 * m + list) * nt + k;
              const double d = CellValue(derivative, j, position);
              if (d == NoValue) continue;
              const int row = calc.TEMRowOffset + q;
              if (row >= length) continue;
              // Accumulates instead of assigning, because several cells and layers may share one
              // parameter and each adds its share to the same entry.
              column[row] = static_cast<float>(column[row] + d * v * K);
            }
        }
      }
    }
  }
  return true;
}

}  // namespace qv::tem
