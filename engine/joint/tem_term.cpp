/*
 * Fits layered soundings under the stations to the same resistivity grid as the mesh. Setup
 * numbers the data and fixes each station's thicknesses and footprint cells, TakeModel supplies
 * the grid, Forward averages it into layers and computes the responses, and AddJacobianBlock
 * differentiates through the same averages. Results are kept in the station records of data_;
 * ShareRows passes their lists to rows_, from which Data, Residuals, Misfit and RowWeights read.
 * The datum index from Setup is the row offset in all of them. Setup and TakeModel must come
 * before Forward or AddJacobianBlock: with an empty grid no layer finds a cell and the run is
 * refused.
 */
#include "engine/joint/tem_term.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh_build.h"
#include "engine/pseudo_log.h"
#include "engine/tem/tem_response.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

namespace qv {
namespace {

using tem::StationData;
using tem::TEMLayerCell;

// The model x node nearest to x (the first of equal distance).
int NearestNode(const arofdoubleM& nodes, double x) {
  // An empty list also gives 0, so the result has to be checked against the array it indexes, as
  // nodeDepth in Setup does for the topography.
  int best = 0;
  for (int i = 1; i < nodes.Length(); ++i)
    if (std::fabs(nodes[i] - x) < std::fabs(nodes[best] - x)) best = i;
  return best;
}

// Positions outside a short or ragged grid read as NoValue, so callers skip them with the same
// test as entries that are marked empty.
double CellValue(const ararofdoubleM& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length()
             ? grid[column][row]
             : NoValue;
}

}  // namespace

TEMTerm::TEMTerm(JointDataRows& rows, tem::TEMData& data, tem::TEMTables& tables,
                 const tem::TEMModelSettings& model, tem::TEMPool* pool)
    : rows_(rows), data_(data), tables_(tables), model_(model), pool_(pool) {}

bool TEMTerm::HasStations() const {
  return !data_.TEMProfile.TEMStations.IsEmpty();
}

tem::TEMRunContext TEMTerm::Context() const {
  return tem::TEMRunContext{tables_, data_.TEMTimeDomain, pool_};
}

bool TEMTerm::Setup(const PartnerGrid& grid, CalcHost&) {
  cellParameter_ = grid.cellParameter;
  // The numbering comes before the count is read. rowCount_ then stays fixed until the next Setup,
  // and AddJacobianBlock holds the stations' indexes against it.
  tem::BuildTEMStationIndex(data_);
  rowCount_ = data_.TEMDataCount;

  tem::arStationData& stations = data_.TEMProfile.TEMStations;
  const arofdoubleM& x = grid.x;
  const arofdoubleM& depths = grid.depth;
  const arofdoubleM& topo = grid.topo;
  const int rows = std::max(depths.Length() - 1, 1);
  const double lastDepth = depths.IsEmpty() ? 0.0 : depths.back();
  // z counts downwards, so the lowest ground is the maximum. Starting from the first value matters
  // when all are negative: -12 and -8 give -8, not 0.
  double lowest = 0.0;
  for (int i = 0; i < topo.Length(); ++i) lowest = i == 0 ? topo[i] : std::max(lowest, topo[i]);
  // Uses the mesh's own NodeHeight, so the layers get the stretched rows of the mesh. A column
  // without topography counts as ground at 0.
  auto nodeDepth = [&](int g, double z) {
    const double s = g < topo.Length() ? topo[g] : 0.0;
    return NodeHeight(s, z, lowest, lastDepth, grid.topoFlattening, grid.waterSurface);
  };

  arofdoubleM positions(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) positions[i] = stations[i].Position;
  TEMLayerCells = DynArray<DynArray<DynArray<TEMLayerCell>>>(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) {
    StationData& st = stations[i];
    const int g = NearestNode(x, st.Position);
    // The last layer has no lower boundary and so no thickness: 5 depth lines make 4 rows, 3
    // thicknesses and 4 layers.
    st.Thicknesses = arofdoubleM(std::max(depths.Length() - 2, 0));
    // With ground at 2, lowest ground at 10, last depth 40 and flattening 1, the stretch is 1.2:
    // the row from 5 to 10 runs from z = 8 to 14 and is 6 thick.
    for (int j = 0; j < st.Thicknesses.Length(); ++j)
      st.Thicknesses[j] = nodeDepth(g, depths[j + 1]) - nodeDepth(g, depths[j]);
    const tem::TEMFootprintEdges edges = tem::TEMFootprint(cone_, positions, i, lastDepth);
    TEMLayerCells[i] = tem::TEMLayerCells(edges, st.Position, x, rows);
  }

  // Readers of rows_ choose their lists by TEM3Data: when it is set, only the second list of each
  // station holds data.
  rows_.TEM3Data = data_.TEMTimeDomain;
  rows_.TEMLogScale = model_.TEMLinearZone;
  ShareRows();
  return true;
}

// Const for the term, yet it writes through the reference rows_. It must run again after anything
// that replaces a station's lists, as Forward and RestoreResponses do; otherwise residuals could
// be taken from old responses.
void TEMTerm::ShareRows() const {
  const tem::arStationData& stations = data_.TEMProfile.TEMStations;
  DynArray<TEMStationRows>& rows = rows_.temStations;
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

void TEMTerm::TakeModel(ararofdoubleM& model) {
  resistivity_ = model;
}

// Forward and WriteBlock both start here, so responses and derivatives rest on layers of the
// current model. It writes into the stations of data_ and stops at the first one that fails, with
// earlier stations already updated.
bool TEMTerm::SetLayerResistivities(std::string& message) const {
  tem::arStationData& stations = data_.TEMProfile.TEMStations;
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
      for (const TEMLayerCell& cell : TEMLayerCells[i][j]) {
        const double rho = CellValue(resistivity_, cell.column, j);
        // The negated comparison also drops NaN, which would otherwise spoil the whole layer's
        // sum.
        if (rho == NoValue || !(rho > 0.0)) continue;
        sum += cell.weight * std::log(rho);
        weights += cell.weight;
      }
      // Also keeps the division below from running with a zero divisor.
      if (weights == 0.0) {
        message = "The TDEM station " + st.StationName + " has no model cell under layer " +
                  std::to_string(j + 1) + ".";
        return false;
      }
      // Dividing by the weights actually summed keeps this a mean when cells were skipped. Cells
      // of 100 and 10 with weights 0.25 and 0.75 give 10^1.25, about 17.8.
      st.Resistivities[j] = std::exp(sum / weights);
    }
  }
  return true;
}

// The first failing station ends the loop, and its message is the one shown. ShareRows is not
// reached then.
bool TEMTerm::Forward() {
  std::string message;
  bool ok = SetLayerResistivities(message);
  tem::TEMRunContext run = Context();
  for (int i = 0; ok && i < data_.TEMProfile.TEMStations.Length(); ++i)
    ok = tem::ComputeTEMStation(run, data_, model_, i, message);
  if (!ok) {
    platform::ShowMessage(message, platform::MessageKind::Error);
    return false;
  }
  // The responses are new lists: the joint rows follow them.
  ShareRows();
  return true;
}

void TEMTerm::SaveResponses() {
  const tem::arStationData& stations = data_.TEMProfile.TEMStations;
  savedResponses_ = DynArray<DynArray<ararofdoubleM>>(stations.Length());
  for (int i = 0; i < stations.Length(); ++i) {
    savedResponses_[i] = DynArray<ararofdoubleM>(2);
    for (int list = 0; list < 2; ++list)
      savedResponses_[i][list] = CopyDoubleMatrix(stations[i].CalculatedValues[list]);
  }
}

// Copies rather than moves, so the saved set is still there if another trial step is rejected.
// Layer resistivities are not restored; WriteBlock derives them again from the model before it
// uses them.
void TEMTerm::RestoreResponses() {
  tem::arStationData& stations = data_.TEMProfile.TEMStations;
  // A different station count means that the saved lists belong to another set of stations, or
  // that nothing was saved yet.
  if (savedResponses_.Length() != stations.Length()) return;
  for (int i = 0; i < stations.Length(); ++i)
    for (int list = 0; list < 2; ++list)
      stations[i].CalculatedValues[list] = CopyDoubleMatrix(savedResponses_[i][list]);
  ShareRows();
}

// Does all index checks before WriteBlock, which writes through raw column pointers without
// testing the row.
bool TEMTerm::AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const {
  // The block spans the parameters of the cell map; every datum index lies inside it.
  int parameters = 0;
  // The highest parameter number plus one; negative entries do not count. Numbers -1, 0 and 4 give
  // 5.
  for (const arofintM& row : cellParameter_)
    for (const std::int32_t p : row) parameters = std::max(parameters, p + 1);
  for (const StationData& st : data_.TEMProfile.TEMStations)
    for (const ararofintM& list : st.DataIndex)
      for (const arofintM& index : list)
        for (const std::int32_t q : index)
          if (q >= rowCount_) {
            platform::ShowMessage(
                "The TDEM stations changed since the TDEM set-up of the inversion.",
                platform::MessageKind::Error);
            return false;
          }
  if (!JointBlockFits(columns, row0, col0, rowCount_, parameters, Name())) return false;
  std::string message;
  if (WriteBlock(columns, row0, col0, message)) return true;
  platform::ShowMessage(message, platform::MessageKind::Error);
  return false;
}

// Applies the chain rule from model variable to cell, layer, response and datum, for every
// station, layer and footprint cell. Both ends are looked up: the cell map gives the column and
// the station's index lists give the row.
bool TEMTerm::WriteBlock(arTSSEVector& columns, int row0, int col0, std::string& message) const {
  if (!SetLayerResistivities(message)) return false;
  tem::TEMRunContext run = Context();
  const bool td = data_.TEMTimeDomain;
  const int nt = data_.TEMProfile.ChannelList.Length();
  const double a = model_.TEMLinearZone;
  const ararofintM& cellParameter = cellParameter_;
  tem::arStationData& stations = data_.TEMProfile.TEMStations;
  for (int i = 0; i < stations.Length(); ++i) {
    StationData& st = stations[i];
    tem::TEMReferenceFactors factors;
    factors.R[0] = st.Configuration.TEMReference;
    tem::TEMJacobian jacobian;
    const tem::TEMRunResult result =
        tem::TEMStationSensitivity(run, data_.TEMProfile, i, jacobian, factors);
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
        const std::int32_t p = cellParameter[j][cell.column];
        if (p < 0) continue;  // NoParameter
        // If derivative_ returns rho itself, as for a logarithmic variable, rho cancels in v: a
        // layer of 20 and a weight of 0.5 give 10 whatever the cell holds.
        const double rho = CellValue(resistivity_, cell.column, j);
        if (rho == NoValue || !(rho > 0.0)) continue;
        // d rho_layer / d (model variable of the cell): the layer is a weighted geometric
        // mean of its cells, so d rho_layer / d rho_cell = w rho_layer / rho_cell.
        const double v = derivative_(rho) * layerRho / rho * cell.weight;
        float* column = columns[col0 + p]->Data();
        for (int list = td ? 1 : 0; list < 2; ++list) {
          const ararofintM& index = st.DataIndex[list];
          const ararofdoubleM& calculated = st.CalculatedValues[list];
          for (int m = 0; m < index.Length(); ++m)
            for (int k = 0; k < index[m].Length(); ++k) {
              const std::int32_t q = index[m][k];
              if (q < 0) continue;
              const double y = CellValue(calculated, m, k);
              if (y == NoValue) continue;
              // K carries the response's derivative to the scale of the datum. Outside the time
              // domain the second list keeps 1, its values being fitted as they are.
              double K = 1.0;
              if (td)
                K = 1e6 * model_.TEMDataFactor / PseudoLogDerivative(a, y);
              else if (list == 0) {
                if (y == 0.0) continue;  // ln of the modulus has no derivative there
                // From d ln(y) = dy / y: a modulus of 4 gives 0.25.
                K = 1.0 / y;
              }
              // Place of the datum in the layer's flat derivative row. With nt = 20, m = 1 and k =
              // 3 it is 23 in the time domain, otherwise 43 for the first list and 63 for the
              // second.
              const int position = td ? k + m * nt : (2 * m + list) * nt + k;
              const double d = CellValue(derivative, j, position);
              if (d == NoValue) continue;
              const int row = row0 + q;
              // Adds instead of assigning, because several cells or layers can belong to one
              // parameter and each contributes to the same datum.
              column[row] = static_cast<float>(column[row] + d * v * K);
            }
        }
      }
    }
  }
  return true;
}

void TEMTerm::Data(arofdoubleM& observed, arofdoubleM& calculated) const {
  // Indexed from the start of this block, not from row0. A row that no list entry names stays 0 in
  // both arrays.
  observed = arofdoubleM(rowCount_, 0.0);
  calculated = arofdoubleM(rowCount_, 0.0);
  for (const TEMStationRows& station : rows_.temStations)
    for (int list = rows_.TEM3Data ? 1 : 0; list < 2; ++list) {
      const ararofintM& index = list == 0 ? station.firstList : station.secondList;
      for (int m = 0; m < index.Length(); ++m)
        for (int k = 0; k < index[m].Length(); ++k) {
          const int q = index[m][k];
          if (q < 0 || q >= rowCount_) continue;
          observed[q] = TEMDatumValue(rows_, station, list, m, k, false);
          calculated[q] = TEMDatumValue(rows_, station, list, m, k, true);
        }
    }
}

bool TEMTerm::RowWeights(std::vector<JointRow>& rows) const {
  // Every row sits at its datum index in the block, the order the Jacobian and the
  // residuals use too, whichever list the numbering takes first.
  const JointDataRows& tem = rows_;
  std::vector<IndexedJointRow> listed;
  auto addList = [&](const ararofintM& lists, std::int32_t kind, bool hideCurves) {
    for (const arofintM& times : lists)
      for (int k = 0; k < times.Length(); ++k) {
        if (times[k] == -1) continue;
        const bool hidden =
            hideCurves && k < tem.temHiddenCurves.Length() && tem.temHiddenCurves[k];
        // A hidden curve is listed with weight 0 instead of being left out, since a missing index
        // would break the gapless numbering that RowsInIndexOrder requires. Curves beyond the end
        // of the flag list count as shown.
        listed.push_back({times[k], {hidden ? 0.0 : weight_, kind}});
      }
  };
  const bool hideCurves = tem.TEM3Data && visibleOnly_ && tem.temWindowVisible;
  for (const TEMStationRows& station : tem.temStations) {
    if (!tem.TEM3Data) addList(station.firstList, TEMFirstListDatum, false);
    // In the time domain the second list is the only one, and its data carry the first list's
    // kind.
    addList(station.secondList, tem.TEM3Data ? TEMFirstListDatum : TEMSecondListDatum, hideCurves);
  }
  return RowsInIndexOrder(listed, rows, "TDEM");
}

void TEMTerm::WriteBack(CalcHost&, const ararofdoubleM&) const {}

// Observed minus calculated, written only at this term's rows of the joint vector; entries of
// other blocks are left alone.
void TEMTerm::Residuals(arofdoubleM& residuals, int row0) const {
  for (const TEMStationRows& station : rows_.temStations)
    for (int list = rows_.TEM3Data ? 1 : 0; list < 2; ++list) {
      const ararofintM& index = list == 0 ? station.firstList : station.secondList;
      for (int m = 0; m < index.Length(); ++m)
        for (int k = 0; k < index[m].Length(); ++k) {
          // Unnumbered entries must not reach the addition: with row0 = 100 an index of -1 would
          // land on row 99, in the block before.
          const int row = index[m][k] >= 0 ? row0 + index[m][k] : -1;
          if (row >= 0 && row < residuals.Length())
            residuals[row] = TEMDatumValue(rows_, station, list, m, k, false) -
                             TEMDatumValue(rows_, station, list, m, k, true);
        }
    }
}

double TEMTerm::Misfit(const std::function<double(int)>& weight, int row0) const {
  double part = 0.0;
  for (int list = rows_.TEM3Data ? 1 : 0; list < 2; ++list) {
    // A fresh block for each list, so a list with many data does not drown the other. The means
    // are added, not averaged: 0.04 and 0.02 give 0.06.
    MisfitBlock block;
    for (const TEMStationRows& station : rows_.temStations) {
      const ararofintM& index = list == 0 ? station.firstList : station.secondList;
      for (int m = 0; m < index.Length(); ++m)
        for (int k = 0; k < index[m].Length(); ++k)
          if (index[m][k] >= 0)
            block.Add(TEMDatumValue(rows_, station, list, m, k, false) -
                          TEMDatumValue(rows_, station, list, m, k, true),
                      weight(row0 + index[m][k]));
    }
    part += block.Mean();
  }
  return part;
}

}  // namespace qv
