// The joint sensitivities of the layered inversion: resistivity and IP by the chain rule
// from the engine's cell sensitivities and the change of the layers' cell grid under a
// small perturbation of each node, refraction from the ray tracer's path derivatives;
// the other methods' blocks are in layered_methods_sensitivities.cpp.

#include <cmath>

#include "layered/layer_geometry.h"
#include "layered/layered_inversion.h"
#include "numeric/arrays.h"

namespace qv {

namespace {

// Puts the working model and the active parameter back on every way out.
class WorkingModelGuard {
 public:
  WorkingModelGuard(LayeredModelForm& form, Asource* data)
      : form_(form),
        data_(data),
        kept_(CopyLayerArray(form.Layers)),
        mode_(form.Context.ParamMode) {}
  ~WorkingModelGuard() {
    Restore();
    SetMode(mode_);
  }
  void Restore() { form_.Layers = CopyLayerArray(kept_); }
  // Makes `mode` the data set's active parameter (the engine is told the kind itself).
  void SetMode(int mode) {
    if (form_.Context.ParamMode == mode) return;
    if (data_) SwapParameterData(*data_);
    form_.Context.ParamMode = mode;
  }

 private:
  LayeredModelForm& form_;
  Asource* data_;
  const alayers kept_;
  const int mode_;
};

// column[row of receiver a] += S[cell][a] (G1 - G0)[cell] x factor over the cells that
// changed.
void AddCellChanges(std::vector<float>& column, const CellSensitivitySet& cells,
                    const ararofdoubleM& g1, const ararofdoubleM& g0, double factor,
                    const std::vector<int>& rows) {
  for (std::size_t k = 0; k < cells.Cells.size(); ++k) {
    const IntPoint c = cells.Cells[k];
    if (c.x < 0 || c.x >= g0.Length() || c.x >= g1.Length() || c.y < 0 || c.y >= g0[c.x].Length() ||
        c.y >= g1[c.x].Length())
      continue;
    const double change = g1[c.x][c.y] - g0[c.x][c.y];
    if (!(std::fabs(change) > 1e-8)) continue;
    const std::vector<float>& s = cells.Values[k];
    for (std::size_t a = 0; a < rows.size() && a < s.size(); ++a)
      if (rows[a] >= 0 && rows[a] < static_cast<int>(column.size()))
        column[rows[a]] += static_cast<float>(s[a] * change * factor);
  }
}

void ScaleColumn(std::vector<float>& column, double factor) {
  for (float& v : column) v = static_cast<float>(v * factor);
}

}  // namespace

bool LayeredInversion::CalcLayeredSensitivities(const LayeredMethods& flags) {
  const std::size_t nd = LayerData.size();
  Jacobian.assign(ParamCount, std::vector<float>(nd, 0.0f));
  const std::string iter = " Iter " + std::to_string(IterCount);
  const auto status = [&](int dots) {
    Host->SetStatusText(7, "Sensitivity calculation" + std::string(dots, '.') + iter);
  };
  status(0);
  WorkingModelGuard working(Form, Sources);
  // d physical / d transformed at the physical value v.
  const auto chainFactor = [&](const par& p, double v) { return ChainFactor(p, v); };

  ararofdoubleM g0, h0;
  if (flags.Resistivity || flags.IP) g0 = Form.LayersToGrid(0);
  if (flags.IP) h0 = Form.LayersToGrid(1);
  if ((flags.Resistivity || flags.IP) && (g0.IsEmpty() || (flags.IP && h0.IsEmpty()))) return false;

  // One engine run for `kind`, then a column per free node of the kind and per free
  // boundary node from the grids of the perturbed layers.
  const auto cellBlock = [&](int kind, const ararofdoubleM& base, const std::vector<int>& rows,
                             bool first, int dotsAfterRun) {
    working.SetMode(kind);
    CellSensitivitySet cells;
    if (!Host->CalcCellSensitivities(kind, base, g0, first, cells)) return false;
    status(dotsAfterRun);
    for (int p = 0; p < ParamCount; ++p) {
      const par& q = LayerParams[p];
      if (q.Kind != kind || !q.Free) continue;
      working.Restore();
      double& node = Form.Layers[q.Layer].Values[kind][q.Node];
      const double v = node;
      node = kind == 1 && v == 0 ? v + 1 : v * 1.02;
      const double delta = node - v;
      const ararofdoubleM g1 = Form.LayersToGrid(kind);
      if (GridsDiffer(g1, base)) AddCellChanges(Jacobian[p], cells, g1, base, 1.0 / delta, rows);
      ScaleColumn(Jacobian[p], chainFactor(q, kind == 1 ? v / 10 : v) * q.Scale);
    }
    working.Restore();
    for (int p = GeomParamStart; p < VelParamStart && Options.InvertBoundaries; ++p) {
      const par& q = LayerParams[p];
      if (q.Kind != 2 || !q.Free) continue;
      working.Restore();
      const double v = Form.GetBoundaryValue(q.Layer, q.Node);
      const double vs = Form.BoundaryStep(q.Layer, q.Node);
      const double delta = vs - v;
      if (!(std::fabs(delta) > 0) || !std::isfinite(delta)) continue;  // no step: column stays 0
      Form.SetBoundaryValue(q.Layer, q.Node, vs);
      const ararofdoubleM plus = Form.LayersToGrid(kind);
      working.Restore();
      Form.SetBoundaryValue(q.Layer, q.Node, vs - 2 * delta);
      const ararofdoubleM minus = Form.LayersToGrid(kind);
      if (!GridsDiffer(plus, base)) continue;
      std::vector<float> column(nd, 0.0f);
      AddCellChanges(column, cells, plus, base, 1.0 / (2 * delta), rows);
      AddCellChanges(column, cells, minus, base, -1.0 / (2 * delta), rows);
      // IP data are inverted divided by 10; the cell sensitivities are of eta_a itself.
      const double f = chainFactor(q, v) * q.Scale * (kind == 1 ? 0.1 : 1.0);
      for (std::size_t d = 0; d < nd; ++d) Jacobian[p][d] += static_cast<float>(column[d] * f);
    }
    working.Restore();
    return true;
  };

  if (flags.Resistivity && !cellBlock(0, g0, ResistivityRows, IterCount == 1, 1)) return false;
  status(2);
  if (flags.IP && !cellBlock(1, h0, IPRows, IterCount == 1 && !flags.Resistivity, 3)) return false;
  status(4);

  if (flags.Refraction) {
    if (!CalcLayeredTraveltimes(true, false)) return false;
    const auto& sens = Refraction.TraveltimeSensitivities;
    const auto& layers = Refraction.RefractionLayers;
    const auto fill = [&](int p, std::size_t vector, double f) {
      if (vector >= sens.size()) return;
      for (std::size_t k = 0; k < sens[vector].size() && SRTDataStart + k < nd; ++k)
        Jacobian[p][SRTDataStart + k] = static_cast<float>(sens[vector][k] * f);
    };
    for (int p = 0; p < ParamCount; ++p) {
      const par& q = LayerParams[p];
      if (!q.Free) continue;
      if (q.Kind == 2 && Options.InvertBoundaries && q.Layer + 1 < static_cast<int>(layers.size()))
        fill(p, Refraction.GeomParamOffset + layers[q.Layer + 1].GeomFirst + q.Node,
             chainFactor(q, Form.GetBoundaryValue(q.Layer, q.Node)) * q.Scale);
      else if (q.Kind == 3 && q.Layer < static_cast<int>(layers.size()))
        fill(p, Refraction.VelParamOffset + layers[q.Layer].VelFirst + q.Node,
             chainFactor(q, 1.0 / Form.Layers[q.Layer].Values[2][q.Node]) * q.Scale);
    }
    status(5);
  }
  if (flags.MT) {
    if (!MTSensitivityBlock()) return false;
    status(6);
  }
  if (flags.TDEM) {
    if (!TEMSensitivityBlock()) return false;
    status(7);
  }
  if ((flags.Gravity || flags.Magnetic) && !GravMagSensitivityBlock(flags)) return false;
  return !Host->StopRequested();
}

}  // namespace qv
