#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "layered/layered_inversion.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

// A profile of 0..100 m over a mesh to 40 m, a small data set and a toy engine in place
// of the finite-element one: every receiver sees a smooth Gaussian footprint of cells,
// its apparent resistivity the footprint's geometric mean of the cell resistivities and
// its apparent polarizability their arithmetic mean. Its cell sensitivities are then
// known in closed form (w / rho and w), so the chain rule of the layered inversion can
// be checked against finite differences of its own forward runs.
namespace qv::testing_support {

inline ararofdoubleM Grid(int columns, int rows, double value) {
  ararofdoubleM g(columns);
  for (arofdoubleM& c : g) c = arofdoubleM(rows, value);
  return g;
}

struct ToyEngine : HeadlessLayeredInversionHost {
  LayeredModelForm* form = nullptr;
  Asource* data = nullptr;
  std::vector<std::vector<double>> footprint;  // [receiver][column * rows + row]
  int rows = 0;
  int forwardRuns = 0, cellRuns = 0;
  bool stop = false, stopOnCells = false, busy = false;
  int gauge = -1;
  arofboolM membership;  // empty: every receiver takes part
  std::vector<std::string> statusTexts;

  void SwitchParameter(int mode) override {
    if (form->Context.ParamMode == mode) return;
    SwapParameterData(*data);
    std::swap(form->Section->ValueLayers[0], form->Section->OtherValues);
    form->Context.ParamMode = mode;
  }
  double Response(const ararofdoubleM& grid, int kind, int a) const {
    double s = 0.0;
    for (int c = 0; c < grid.Length(); ++c)
      for (int r = 0; r < rows; ++r) {
        const double g = grid[c][r];
        s += footprint[a][c * rows + r] * (kind == 0 ? std::log(g) : g);
      }
    return kind == 0 ? std::exp(s) : s;
  }
  bool RunForward() override {
    ++forwardRuns;
    const int kind = form->Context.ParamMode;
    const ararofdoubleM& grid = form->Section->ValueLayers[0];
    int a = 0;
    for (source& s : *data)
      for (int r = 0; r < s.receivers.Length(); ++r, ++a) s.appCalc[r] = Response(grid, kind, a);
    return true;
  }
  bool CalcCellSensitivities(int kind, const ararofdoubleM& grid, const ararofdoubleM&, bool,
                             CellSensitivitySet& out) override {
    ++cellRuns;
    if (stopOnCells) stop = true;
    out = {};
    for (int c = 0; c < grid.Length(); ++c)
      for (int r = 0; r < rows; ++r) {
        out.Cells.push_back({c, r});
        std::vector<float> v;
        for (const auto& w : footprint)
          v.push_back(
              static_cast<float>(kind == 0 ? w[c * rows + r] / grid[c][r] : w[c * rows + r]));
        out.Values.push_back(std::move(v));
      }
    return true;
  }
  arofboolM InversionMembership() override { return membership; }
  bool StopRequested() override { return stop; }
  void ClearStopRequest() override { stop = false; }
  void SetBusy(bool b) override { busy = b; }
  void SetGauge(int g) override { gauge = g; }
  void SetStatusText(int panel, const std::string& text) override {
    if (panel == 7) statusTexts.push_back(text);
  }
};

struct LayeredProfile {
  ModelSectionData section;
  LayeredModelForm ownForm;
  LayeredModelForm& form;
  Asource data;
  adatasurv survey;
  ToyEngine engine;
  LayeredInversion ownInversion;
  LayeredInversion& inversion;

  // Receivers at 9 positions and 7 depths of investigation, 7 to a source. A window's
  // model and inversion can stand in for the profile's own.
  explicit LayeredProfile(LayeredModelForm* windowForm = nullptr,
                          LayeredInversion* windowInversion = nullptr)
      : form(windowForm ? *windowForm : ownForm),
        ownInversion(form),
        inversion(windowInversion ? *windowInversion : ownInversion) {
    arofdoubleM x, z;
    for (int i = 0; i <= 20; ++i) x.Append(5.0 * i);
    for (int j = 0; j <= 20; ++j) z.Append(j);
    for (int j = 22; j <= 40; j += 2) z.Append(j);
    section.SetMesh(x, z, {}, 1.0);
    const int columns = x.Length() - 1;
    engine.rows = z.Length() - 1;
    section.ValueLayers = arararofdoubleM(1);
    section.ValueLayers[0] = Grid(columns, engine.rows, 100.0);
    section.OtherValues = Grid(columns, engine.rows, 0.0);
    form.Section = &section;
    form.ApplyLayerMode();
    form.BuildLayers();
    for (layer& l : form.Layers) l.ParLimits[2] = {0.1, 5.0};
    section.Layers = CopyLayers(form.Layers);

    const double depths[] = {1.0, 2.5, 4.5, 7.0, 10.0, 14.0, 19.0};
    for (int p = 0; p < 9; ++p) {
      source s;
      for (const double depth : depths) {
        const double xc = 10.0 + 10.0 * p;
        std::vector<double> w(static_cast<std::size_t>(columns * engine.rows));
        double sum = 0.0;
        for (int c = 0; c < columns; ++c)
          for (int r = 0; r < engine.rows; ++r) {
            const double cx = (x[c] + x[c + 1]) / 2, cz = (z[r] + z[r + 1]) / 2;
            const double sx = 4.0 + depth, sz = 0.6 * depth + 0.5;
            const double v =
                std::exp(-std::pow((cx - xc) / sx, 2) - std::pow((cz - depth) / sz, 2)) *
                (z[r + 1] - z[r]) * (x[c + 1] - x[c]);
            w[c * engine.rows + r] = v;
            sum += v;
          }
        for (double& v : w) v /= sum;
        engine.footprint.push_back(std::move(w));
        s.receivers.Append(grpar{});
        s.receivers[s.receivers.High()].ipWeight = 1.0;
      }
      const int n = s.receivers.Length();
      for (arofdoubleM* a : {&s.appObs, &s.appCalc, &s.appObsAlt, &s.appCalcAlt, &s.resObs,
                             &s.resObsAlt, &s.dvCalc, &s.dvCalcAlt})
        *a = arofdoubleM(n, 0.0);
      s.weight = arofdoubleM(n, 1.0);
      data.Append(s);
    }
    for (const double shotX : {0.0, 52.5, 100.0}) {
      aasource shot;
      shot.X = shotX;
      for (int r = 1; r <= 19; ++r) {
        shot.RecX.Append(5.0 * r);
        shot.RecDepth.Append(0.0);
        shot.Observed.Append(1.0);
      }
      survey.Append(shot);
    }
    engine.form = &form;
    engine.data = &data;
    inversion.Host = &engine;
    inversion.Sources = &data;
    inversion.SeismicSurvey = &survey;
  }

  // Layers of the given resistivities, polarizabilities and velocities, constant in
  // each layer, with flat boundaries at the given depths.
  void SetLayers(const std::vector<double>& rho, const std::vector<double>& eta,
                 const std::vector<double>& velocity, const std::vector<double>& depths) {
    for (int i = 0; i < form.Layers.Length(); ++i) {
      layer& l = form.Layers[i];
      for (double& v : l.Values[0]) v = rho[i];
      for (double& v : l.Values[1]) v = eta[i];
      for (double& v : l.Values[2]) v = velocity[i];
      if (i > 0)
        for (complex& p : l.Boundary) p.im = depths[i - 1];
    }
  }

  // The responses of the form's layers become the observed data of every method.
  void ObserveLayers() {
    const ararofdoubleM rho = form.LayersToGrid(0), eta = form.LayersToGrid(1);
    int a = 0;
    for (source& s : data)
      for (int r = 0; r < s.receivers.Length(); ++r, ++a) {
        s.appObs[r] = engine.Response(rho, 0, a);
        s.appObsAlt[r] = engine.Response(eta, 1, a);
      }
    inversion.CalcLayeredTraveltimes(false, true);
    for (aasource& shot : survey) shot.Observed = CopyDoubles(shot.Calculated);
  }
};

}  // namespace qv::testing_support
