/*
 * Sets up the complex linear system of the time-domain forward for the current Wavenumber. Each
 * mesh cell yields a real 4 x 4 matrix, its complex Cole-Cole conductivity scales that matrix, and
 * the products are summed into the band matrix; an electrode's node weights give the right-hand
 * side. Assembly only adds to the band, so ClearBandMatrix has to run before a new system is
 * assembled.
 */
#include <cmath>
#include <string>

#include "engine/complex_cell.h"
#include "numeric/complex_band.h"
#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"

// The complex finite elements of the time-domain forward: cell matrices with their
// boundary terms, the band assembly with the Cole-Cole conductivities, electrode sources
// and the small lookups and resets the forward and the sensitivities share.
namespace qv {

namespace {

// Cell edges that can lie on the outer boundary, in the order their terms are added.
constexpr int kBoundaryEdges[3][2] = {{0, 1}, {1, 3}, {3, 2}};

}  // namespace

// The corner pair 0-2 is not in the edge list, so that side of a cell never receives a boundary
// term.
void ResForwardInversTD::ElementMatrixTD(const td::trrec& cell, double a[16]) const {
  ComplexCellMatrix(cell.Stiffness, cell.MassDiagonal, cell.MassOffDiagonal, Wavenumber, a);
  for (const auto& edge : kBoundaryEdges) {
    const int na = cell.Nodes[edge[0]], nb = cell.Nodes[edge[1]];
    if (na < 0 || na >= Nodes.Length() || nb < 0 || nb >= Nodes.Length()) continue;
    // Both ends must be flagged: an edge with a single flagged corner only touches the boundary.
    if (Nodes[na].Boundary != 0 && Nodes[nb].Boundary != 0)
      AddBoundaryTermTD(cell, edge[0], edge[1], a);
  }
}

void ResForwardInversTD::AddBoundaryTermTD(const td::trrec& cell, int ca, int cb,
                                           double a[16]) const {
  const td::noderec& pa = Nodes[cell.Nodes[ca]];
  const td::noderec& pb = Nodes[cell.Nodes[cb]];
  AddEdgeTerm(ca, cb, BoundaryEdgeTerm(pa.X, pa.Z, pb.X, pb.Z, CentreX, CentreZ, Wavenumber), a);
}

// Stores one half of the symmetric system: the row is the larger node number and column h holds
// the diagonal. With TDNodeRows = 10, h is 11 and nodes 20 and 31 meet in row 31, column 20 - 31 +
// 11 = 0. When it returns false, the cells before the rejected one are already in the band.
bool ResForwardInversTD::AssembleSystemTD() {
  const int h = TDNodeRows + 1;
  const int n = TDBandMatrix.Length();
  double a[16];
  for (int c = 0; c < Elements.Length(); ++c) {
    const td::trrec& cell = Elements[c];
    bool fits = true;
    // Node numbers may not fall from corner 0 to corner 3 nor differ by more than h, or the band
    // column computed below would leave 0 .. h.
    for (int i = 0; i < 4 && fits; ++i) {
      if (cell.Nodes[i] < 0 || cell.Nodes[i] >= n) fits = false;
      for (int j = i; j < 4 && fits; ++j) {
        const int d = cell.Nodes[j] - cell.Nodes[i];
        if (d < 0 || d > h) fits = false;
      }
    }
    if (!fits) {
      platform::ShowMessage("The mesh does not fit the time-domain system: cell " +
                                std::to_string(c + 1) + " has corners outside the band.",
                            platform::MessageKind::Error);
      return false;
    }
    const int col = cell.Column, row = cell.Row;
    auto inGrid = [col, row](const ararofdoubleM& g) {
      return col >= 0 && col < g.Length() && row >= 0 && row < g[col].Length();
    };
    if (!inGrid(ResGrid) || !inGrid(ChargeGrid) || !inGrid(TauGrid) || !inGrid(ExpGrid)) {
      platform::ShowMessage("The Cole-Cole model does not cover the mesh: cell " +
                                std::to_string(c + 1) + " lies outside the model grids.",
                            platform::MessageKind::Error);
      return false;
    }
    // The cell matrix is real, so the imaginary part of the system comes from this factor alone.
    const complex sigma =
        RealDivComplex(1.0, ColeColeResistivity(ResGrid[col][row], ChargeGrid[col][row],
                                                TauGrid[col][row], ExpGrid[col][row]));
    ElementMatrixTD(cell, a);
    for (int i = 0; i < 4; ++i) {
      for (int j = i; j < 4; ++j) {
        complex& entry = TDBandMatrix[cell.Nodes[j]][cell.Nodes[i] - cell.Nodes[j] + h];
        ComplexAccumulate(entry, RealMulComplex(a[4 * i + j], sigma));
      }
    }
  }
  return true;
}

// NodeWeights packs a node number into re and its weight into im; a weight of 0.5 enters as 0.25.
// An electrode out of range leaves rhs all zero.
void ResForwardInversTD::ElectrodeRightHandSide(int electrode, arofcomplexM& rhs) const {
  for (complex& v : rhs) v = {0.0, 0.0};
  if (electrode < 0 || electrode >= TDElectrodes.Length()) return;
  for (const complex& w : TDElectrodes[electrode].NodeWeights) {
    const long node = std::lround(w.re);
    if (node >= 0 && node < rhs.Length()) rhs[static_cast<int>(node)] = {w.im / 2.0, 0.0};
  }
}

// Without Y coordinates all sets share set 0. An index out of range gives 0, so its term drops out
// of a weighted sum.
double ResForwardInversTD::WavenumberWeightSet(int set, int index) const {
  const int s = window_.HasYCoordinates ? set : 0;
  if (s < 0 || s >= WavenumberWeights.Length() || index < 0 ||
      index >= WavenumberWeights[s].Length())
    return 0.0;
  return WavenumberWeights[s][index];
}

void ResForwardInversTD::ClearSourceSlots() {
  for (td::source& r : Data) {
    for (complex& v : r.APotential) v = {0.0, 0.0};
    for (complex& v : r.BPotential) v = {0.0, 0.0};
  }
}

void ResForwardInversTD::ClearRunFields() {
  ClearSourceSlots();
  for (td::source& r : Data)
    for (arofdoubleM& row : r.ChannelCalc)
      for (double& v : row) v = 0.0;
}

void ResForwardInversTD::ClearBandMatrix() {
  if (TDBandMatrix.IsEmpty()) return;
  const int width = TDBandMatrix[0].Length();
  for (arofcomplexM& row : TDBandMatrix)
    for (int j = 0; j < width && j < row.Length(); ++j) row[j] = {0.0, 0.0};
}

// Compares 2 pi times the channel value with the angular frequency, within an absolute 1e-10. If
// several channels match, the last one wins; -1 stands for no match.
std::pair<int, int> ResForwardInversTD::FindFrequencyChannels(int i) const {
  std::pair<int, int> found{-1, -1};
  if (i < 0 || i >= Omegas.Length()) return found;
  const arofintM& kinds = window_.ChannelKinds;
  const arofdoubleM& values = window_.ChannelValues;
  for (int c = 0; c < kinds.Length() && c < values.Length(); ++c) {
    if (std::fabs(2.0 * M_PI * values[c] - Omegas[i]) >= 1e-10) continue;
    if (kinds[c] == 4) found.first = c;
    if (kinds[c] == 5) found.second = c;
  }
  return found;
}

// The first channel's kind decides for the whole list; an empty list counts as time domain.
bool ResForwardInversTD::FrequencyDomainData() const {
  return !window_.ChannelKinds.IsEmpty() && window_.ChannelKinds[0] > 3;
}

}  // namespace qv
