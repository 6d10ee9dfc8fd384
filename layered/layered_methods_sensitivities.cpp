// The sensitivity blocks of the TEM soundings and the MT stations (the 1D stations'
// derivatives by their layers' resistivities and thicknesses, tied to the layered
// model's nodes by the stations' interpolation weights) and of gravity and magnetics
// (central differences of the piece-wise forward).

#include <array>
#include <cmath>

#include "layered/layered_inversion.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Thickness derivatives turned into derivatives by the depth of the boundary under
// each layer: moving boundary i thickens layer i and thins layer i + 1.
void ToDepthDerivatives(ararofdoubleM& rows) {
  // Row i becomes its old value minus the old row i + 1, so thickness derivatives 5, 3 and 1 turn
  // into 2, 2 and 1. The last row has no layer below it to thin and stays as it is. Reading from a
  // copy keeps the result independent of the order in which the rows are visited.
  const ararofdoubleM kept = rows.Clone();
  for (int i = 0; i + 1 < rows.Length(); ++i)
    for (int c = 0; c < rows[i].Length() && c < kept[i + 1].Length(); ++c)
      if (rows[i][c] != NoValue && kept[i + 1][c] != NoValue) rows[i][c] -= kept[i + 1][c];
}

// Lets callers index by layer and datum without knowing the matrix size: a cell outside it, an
// infinity and a NaN come back as NoValue, which they skip.
double At(const ararofdoubleM& rows, int r, int c) {
  if (r < 0 || r >= rows.Length() || c < 0 || c >= rows[r].Length()) return NoValue;
  const double v = rows[r][c];
  return std::isfinite(v) ? v : NoValue;
}

}  // namespace

// A linear search that returns the first match. The -1 for a node without a parameter is an
// ordinary result, so it has to be tested before LayerParams or Jacobian is indexed with it.
int LayeredInversion::ParamIndex(int kind, int layerIndex, int node) const {
  for (int p = 0; p < ParamCount; ++p) {
    const par& q = LayerParams[p];
    if (q.Kind == kind && q.Layer == layerIndex && q.Node == node) return p;
  }
  return -1;
}

// Turns a derivative by the physical value into one by the transformed parameter. Without limits
// that is ln(v) for the kinds other than 1, 4 and 5: since dF/d(ln v) = v * dF/dv, a derivative of
// 0.02 at v = 100 becomes 2. The test for kinds 4 and 5 has to stay first, or LimBasedInv would
// apply the bounded transform to them too.
double LayeredInversion::ChainFactor(const par& p, double v) const {
  if (p.Kind == 4 || p.Kind == 5) return 1.0;  // scaled only
  if (Options.LimBasedInv) return BoundedDerivative(p.Transform, v);
  return p.Kind == 1 ? 1.0 : v;
}

// Makes one derivative run per used station and spreads the results over the model nodes that the
// station is interpolated from. It reads the Calculated values, so the forward response of the
// same model must already be in LayerData, and it adds to Jacobian, so the entries must start at
// zero. When a run fails, the contributions of the earlier stations remain in Jacobian.
bool LayeredInversion::TEMSensitivityBlock() {
  if (!TEM) return true;
  tem::TEMData& data = *TEM;
  tem::arStationData& stations = data.TEMProfile.TEMStations;
  const int nT = data.TEMProfile.ChannelList.Length();
  const bool td = data.TEMTimeDomain;
  const double zone = TEMModel ? TEMModel->TEMLinearZone : 1.0;
  const double factor = TEMModel ? TEMModel->TEMDataFactor : 1.0;
  const int nd = static_cast<int>(LayerData.size());
  for (int k = 0; k < stations.Length(); ++k) {
    if (k >= static_cast<int>(TEMStationUsed.size()) || !TEMStationUsed[k]) continue;
    ararofdoubleM byRho, byThick;
    std::string message;
    if (!Calculators->TEMSensitivity(data, k, byRho, byThick, message)) {
      platform::ShowMessage(message, platform::MessageKind::Error);
      return false;
    }
    // This has to come before the loops below: in depth mode a boundary parameter moves one
    // interface alone, which changes two thicknesses at once.
    if (DepthMode()) ToDepthDerivatives(byThick);
    const tem::StationData& st = stations[k];
    // column[datum] += D x f_p x w x Scale x g of one node.
    const auto add = [&](int kind, int layerIndex, int node, double w, double v, double dv,
                         int datum, double g) {
      const int p = ParamIndex(kind, layerIndex, node);
      if (p < 0 || !LayerParams[p].Free || w == 0) return;
      const par& q = LayerParams[p];
      // Summed, not assigned: if both interpolation nodes of a station are the same parameter,
      // their weighted shares have to add up in one entry.
      Jacobian[p][datum] += static_cast<float>(dv * ChainFactor(q, v) * w * q.Scale * g);
    };
    for (int c = td ? 1 : 0; c < 2; ++c)
      for (int l = 0; l < st.DataIndex[c].Length(); ++l)
        for (int b = 0; b < st.DataIndex[c][l].Length(); ++b) {
          const int index = st.DataIndex[c][l][b];
          const int datum = TEMDataStart + index;
          if (index < 0 || datum >= nd || LayerData[datum].Weight == 0) continue;
          const LayerDatum& d = LayerData[datum];
          // Time-domain data take nT columns per l, the others 2 * nT with the c = 0 half first.
          // With nT = 20, l = 1, c = 1 and b = 3 the column is 40 + 20 + 3 = 63; in the time
          // domain l = 1 and b = 3 give 23.
          const int column = td ? l * nT + b : l * 2 * nT + c * nT + b;
          // The derivative has to follow the transform of the datum. Kind 6 needs d(ln F) = dF /
          // F, so a calculated value of 4 gives 0.25, and a zero value gives 0 instead of a
          // division by zero.
          double g = 1.0;
          if (d.DataKind == 5) g = Log10OffsetDerivative(zone, d.Calculated) * 1e6 * factor;
          if (d.DataKind == 6) g = d.Calculated != 0 ? 1.0 / d.Calculated : 0.0;
          for (int i = 0; i < st.Resistivities.Length(); ++i) {
            const double dv = At(byRho, i, column);
            if (dv == NoValue || i >= st.LayerColumns.Length() || st.LayerColumns[i].Length() < 2 ||
                i >= st.LayerWeights.Length())
              continue;
            const double v = st.Resistivities[i];
            add(0, i, st.LayerColumns[i][0], st.LayerWeights[i].re, v, dv, datum, g);
            add(0, i, st.LayerColumns[i][1], st.LayerWeights[i].im, v, dv, datum, g);
          }
          if (!Options.InvertBoundaries) continue;
          for (int i = 0; i < st.Thicknesses.Length(); ++i) {
            const double dv = At(byThick, i, column);
            if (dv == NoValue) continue;
            // The ParamIndex test also protects GetBoundaryValue, which indexes the boundary nodes
            // without a range check and is evaluated before add could reject the node.
            for (const auto [node, w] : {std::pair{st.ModelColumn, st.ColumnWeight},
                                         std::pair{st.NextColumn, st.ColumnWeight2}})
              if (ParamIndex(2, i, node) >= 0)
                add(2, i, node, w, Form.GetBoundaryValue(i, node), dv, datum, g);
          }
        }
  }
  return true;
}

bool LayeredInversion::MTSensitivityBlock() {
  if (!MT) return true;
  const tstations& stations = MT->Stations;
  const arofdoubleM& omegas = MT->Frequencies;
  const int nf = omegas.Length();
  const int nd = static_cast<int>(LayerData.size());
  for (int s = 0; s < stations.Length(); ++s) {
    const tstation& st = stations[s];
    // A station without a single datum in use is skipped before the derivative run, since nothing
    // of its result would be stored.
    bool any = false;
    for (int f = 0; f < st.rhoIndex[0].Length(); ++f) any = any || st.rhoIndex[0][f] >= 0;
    for (int f = 0; f < st.phaseIndex[0].Length(); ++f) any = any || st.phaseIndex[0][f] >= 0;
    if (!any) continue;
    std::array<ararofdoubleM, 2> out;
    Calculators->MTSensitivity(stations, s, omegas, out);
    if (DepthMode()) ToDepthDerivatives(out[1]);
    const auto addRows = [&](int kind, int layerIndex, int node, double w, double v,
                             const ararofdoubleM& rows, int row) {
      const int p = ParamIndex(kind, layerIndex, node);
      if (p < 0 || !LayerParams[p].Free || w == 0) return;
      const par& q = LayerParams[p];
      const double f_p = ChainFactor(q, v) * w * q.Scale;
      // The first nf columns belong to the apparent resistivities and the next nf to the phases,
      // so with nf = 10 the phase of frequency 3 is in column 13. Resistivities are differentiated
      // as logarithms, hence the division by the calculated value: 0.5 at 50 gives 0.01. Phases
      // enter undivided.
      for (int f = 0; f < nf; ++f) {
        // These indices address LayerData directly, unlike the TEM ones, which are counted from
        // TEMDataStart.
        const int r = f < st.rhoIndex[0].Length() ? st.rhoIndex[0][f] : -1;
        const double dr = At(rows, row, f);
        if (r >= 0 && r < nd && dr != NoValue && LayerData[r].Calculated > 0)
          Jacobian[p][r] += static_cast<float>(dr * f_p / LayerData[r].Calculated);
        const int a = f < st.phaseIndex[0].Length() ? st.phaseIndex[0][f] : -1;
        const double da = At(rows, row, nf + f);
        if (a >= 0 && a < nd && da != NoValue) Jacobian[p][a] += static_cast<float>(da * f_p);
      }
    };
    for (int i = 0; i < st.LayerRho.Length(); ++i) {
      if (i >= st.LayerNodeSegments.Length() || i >= st.LayerNodeWeights.Length()) continue;
      const IntPoint nodes = st.LayerNodeSegments[i];
      addRows(0, i, nodes.x, st.LayerNodeWeights[i].re, st.LayerRho[i], out[0], i);
      addRows(0, i, nodes.y, st.LayerNodeWeights[i].im, st.LayerRho[i], out[0], i);
    }
    if (!Options.InvertBoundaries) continue;
    for (int i = 0; i < st.LayerThickness.Length(); ++i)
      for (const auto [node, w] : {std::pair{st.BoundarySegment, st.BoundaryWeight},
                                   std::pair{st.BoundarySegmentNext, st.BoundaryWeightNext}})
        if (ParamIndex(2, i, node) >= 0)
          addRows(2, i, node, w, Form.GetBoundaryValue(i, node), out[1], i);
  }
  return true;
}

bool LayeredInversion::GravMagSensitivityBlock(const LayeredMethods& flags) {
  const std::string iter = " Iter " + std::to_string(IterCount);
  const auto status = [&](int dots) {
    Host->SetStatusText(7, "Sensitivity calculation" + std::string(dots, '.') + iter);
  };
  const int nd = static_cast<int>(LayerData.size());
  // Central differences of both methods' values (out[0] gravity, out[1] magnetic) from
  // two forward runs; `perturb` moves the model by +-0.1.
  const auto difference = [&](auto&& perturb, int layerIndex, int parameter,
                              std::array<arofdoubleM, 2>& out) {
    // The steps +0.1, -0.2 and +0.1 visit both sides and return to the start, so the two runs lie
    // 0.2 apart. Values of 5.03 and 4.99 give 0.04 / 0.2 = 0.2.
    std::array<arofdoubleM, 2> plus, minus;
    perturb(0.1);
    CalcLayeredGravMag(layerIndex, parameter);
    for (int kind = 0; kind <= 1; ++kind) CollectGravMagData(kind, plus[kind]);
    perturb(-0.2);
    CalcLayeredGravMag(layerIndex, parameter);
    for (int kind = 0; kind <= 1; ++kind) CollectGravMagData(kind, minus[kind]);
    perturb(0.1);
    for (int kind = 0; kind <= 1; ++kind) {
      out[kind] = arofdoubleM(plus[kind].Length());
      for (int k = 0; k < plus[kind].Length() && k < minus[kind].Length(); ++k)
        out[kind][k] = (plus[kind][k] - minus[kind][k]) / 0.2;
    }
  };
  // Densities and susceptibilities, layer by layer.
  for (int kind : {4, 5}) {
    if (!(kind == 4 ? flags.Gravity : flags.Magnetic)) continue;
    const int data = kind == 4 ? 0 : 1;
    const int start = kind == 4 ? GravDataStart : MagDataStart;
    const double scale =
        kind == 4 ? GravityDataScale / DensityParamScale : MagneticDataScale / MagneticParamScale;
    int lastLayer = -1;
    for (int p = 0; p < ParamCount; ++p) {
      const par& q = LayerParams[p];
      if (q.Kind != kind) continue;
      // A stop is looked for only when the layer changes, not between the nodes of one layer.
      if (q.Layer != lastLayer && lastLayer >= 0 && Host->StopRequested()) return false;
      lastLayer = q.Layer;
      if (!q.Free) continue;
      // Parameter kind 2 is the boundary and has no value column, so kinds 4 and 5 are found in
      // Values[3] and Values[4].
      double& value = Form.Layers[q.Layer].Values[kind - 1][q.Node];
      const double kept = value;
      std::array<arofdoubleM, 2> both;
      difference([&](double step) { value += step; }, q.Layer, -1, both);
      // Adding 0.1, -0.2 and 0.1 can leave a rounding residue; writing the kept value back
      // prevents drift over repeated calls.
      value = kept;
      const arofdoubleM& d = both[data];
      for (int k = 0; k < d.Length() && start + k < nd; ++k)
        Jacobian[p][start + k] = static_cast<float>(d[k] * q.Scale * scale);
    }
    if (Host->StopRequested()) return false;
    status(8);
  }

  // The boundaries, each node moved as a depth alone.
  if (!Options.InvertBoundaries || !(flags.Gravity || flags.Magnetic)) return true;
  const alayers& layers = Form.Layers;
  const int n = layers.Length() > 1 ? layers[1].Boundary.Length() : 0;
  const bool thickness = Form.ThicknessMode;
  // Depth derivatives per method, boundary and node.
  std::array<std::vector<std::vector<arofdoubleM>>, 2> depth;
  for (auto& d : depth) d.assign(layers.Length(), std::vector<arofdoubleM>(n));
  for (int p = 0; p < ParamCount; ++p) {
    const par& q = LayerParams[p];
    if (q.Kind != 2 || !q.Free) continue;
    // Depth mode is forced while the node moves, because in thickness mode SetBoundaryValue would
    // carry the deeper boundaries along. So v is a depth here, whatever the form shows.
    Form.ThicknessMode = false;
    const double v = Form.GetBoundaryValue(q.Layer, q.Node);
    // SetBoundaryValue takes an absolute value, so the lambda keeps the running shift: the three
    // steps set v + 0.1, v - 0.1 and v.
    auto perturb = [&, shift = 0.0](double step) mutable {
      shift += step;
      Form.SetBoundaryValue(q.Layer, q.Node, v + shift);
    };
    std::array<arofdoubleM, 2> both;
    // Numbers the boundary nodes row by row: with n = 10, layer 2 and node 3 give 23. The density
    // and susceptibility runs pass a layer and -1 instead.
    difference(perturb, -1, n * q.Layer + q.Node, both);
    for (int kind = 0; kind <= 1; ++kind)
      if (kind == 0 ? flags.Gravity : flags.Magnetic) depth[kind][q.Layer][q.Node] = both[kind];
    // As v is a depth, it must be written before ThicknessMode is restored. Both come ahead of the
    // stop check, so a cancelled run does not leave the form in the wrong mode or the node
    // displaced.
    Form.SetBoundaryValue(q.Layer, q.Node, v);
    Form.ThicknessMode = thickness;
    if (!thickness)
      for (int kind = 0; kind <= 1; ++kind) {
        if (!(kind == 0 ? flags.Gravity : flags.Magnetic)) continue;
        const arofdoubleM& d = depth[kind][q.Layer][q.Node];
        const int start = kind == 0 ? GravDataStart : MagDataStart;
        const double scale = kind == 0 ? GravityDataScale : MagneticDataScale;
        for (int k = 0; k < d.Length() && start + k < nd; ++k)
          Jacobian[p][start + k] = static_cast<float>(d[k] * ChainFactor(q, v) * q.Scale * scale);
      }
    if (Host->StopRequested()) return false;
    Host->SetStatusText(
        7, "Sensitivity calculation" + iter + " " +
               FormatValue(static_cast<double>(p + 1) / (ParamCount + 1) * 100, 0, true) + "%");
    Host->ProcessMessages();
  }
  if (thickness)
    // A thicker layer i at node j lowers every boundary from i down.
    for (int p = 0; p < ParamCount; ++p) {
      const par& q = LayerParams[p];
      if (q.Kind != 2 || !q.Free) continue;
      // ThicknessMode is back in force, so the chain factor is taken at the thickness and not at
      // the depth used for the differences.
      const double f = ChainFactor(q, Form.GetBoundaryValue(q.Layer, q.Node)) * q.Scale;
      for (int kind = 0; kind <= 1; ++kind) {
        if (!(kind == 0 ? flags.Gravity : flags.Magnetic)) continue;
        const int start = kind == 0 ? GravDataStart : MagDataStart;
        const double scale = kind == 0 ? GravityDataScale : MagneticDataScale;
        // Follows from the chain rule. With 4 layers, a thickness of layer 0 sums the depth
        // derivatives of boundaries 0, 1 and 2, one of layer 2 only that of boundary 2. The last
        // layer has no boundary under it.
        for (int l = q.Layer; l + 1 < layers.Length(); ++l) {
          const arofdoubleM& d = depth[kind][l][q.Node];
          for (int k = 0; k < d.Length() && start + k < nd; ++k)
            Jacobian[p][start + k] += static_cast<float>(d[k] * f * scale);
        }
      }
    }
  status(9);
  return true;
}

}  // namespace qv
