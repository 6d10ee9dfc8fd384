// The layered joint inversion: start, regularised Gauss-Newton iterations with the
// smoothing factor searched or decreased, the model shown after every iteration, and
// the end that frees the work state and clears the busy and stop flags.

#include <algorithm>
#include <cmath>

#include "layered/layered_inversion.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

void Refuse(const std::string& text) {
  platform::ShowMessage(text, platform::MessageKind::Error);
}

}  // namespace

// Bounds each depth parameter (Kind 2) by its neighbours in the current model, so it has to run
// again before every step. Parameter layer i owns boundary i + 1, so the boundary above is layer
// i's own, or the surface when i is 0. The limits are depths below the surface, passed through
// TransformedValue to match the parameter.
void LayeredInversion::SetDepthStepBounds() {
  const alayers& layers = Form.Layers;
  const ModelSectionData& s = *Form.Section;
  for (par& p : LayerParams) {
    if (p.Kind != 2) continue;
    const int i = p.Layer, j = p.Node;
    const double x = layers[i + 1].Boundary[j].re;
    const double zc = layers[i + 1].Boundary[j].im;
    const double surface = Form.SurfaceAt(x);
    const double za = i == 0 ? surface : layers[i].Boundary[j].im;
    const double zb = i + 2 < layers.Length() ? layers[i + 2].Boundary[j].im
                                              : s.ZWithTopography(s.ZNodes[s.ZNodes.High()], x);
    // At most two thirds of the way to the boundary above or below in one iteration.
    const double lower = za + (zc - za) * 2 / 3 - surface;
    // With za 3, zc 6, zb 12 and the surface at 0 the limits are depths 5 and 8, a third of each
    // gap. Two neighbouring boundaries that both move by their limit therefore still cannot cross.
    const double upper = zb - (zb - zc) * 2 / 3 - surface;
    p.StepLower = lower > 0 ? TransformedValue(p, lower) : p.Lower;
    p.StepUpper = upper > 0 ? TransformedValue(p, upper) : p.Lower;
  }
}

void LayeredInversion::ShowIteration(const LayeredMethods& flags) {
  if (Form.Section) Form.Section->Layers = CopyLayerArray(Form.Layers);
  Host->ShowLayeredModel(flags.Refraction);
  Host->ProcessMessages();
  // The floor of 1 keeps the gauge from dividing by zero. After iteration 3 of 8 it shows 38, as
  // lround takes 37.5 away from zero.
  const int iterations = std::max(Options.IterNumb, 1);
  Host->SetGauge(static_cast<int>(std::lround(100.0 * IterCount / iterations)));
  Host->SetStatusText(6, FormatValue(Host->CalcRMS(), 1, true));
  Host->SaveHistoryState();
}

// Every run that StartInversion accepted must end here, also a stopped or failed one, or the host
// stays busy. LayerData, LayerParams and Step are left filled.
void LayeredInversion::EndInversion() {
  if (Form.Section) Form.Section->Layers = CopyLayers(Form.Layers);
  Host->ShowLayeredModel(runFlags_.Refraction);
  NormalMatrix.clear();
  Jacobian.clear();
  Gradient.clear();
  DataWeights.clear();
  Residuals.clear();
  Host->SetGauge(0);
  Host->SetBusy(false);
  Host->ClearStopRequest();
  Host->SetStatusText(7, "");
}

// Prepares a run and may change the caller's flags, so the iterations have to use the flags as
// they come back. On false the host was never set busy and EndInversion must not be called.
bool LayeredInversion::StartInversion(LayeredMethods& flags) {
  ModelSectionData* section = Form.Section;
  if (!section || !LayeredModelFault(section->Layers).empty()) {
    Refuse("The model section holds no usable layered model: the inversion was not started.");
    return false;
  }
  // Inverting boundaries from IP alone also brings in the resistivity data.
  if (flags.IP && !flags.Resistivity && Options.InvertBoundaries) flags.Resistivity = true;
  const alayers kept = CopyLayerArray(Form.Layers);
  Form.Layers = CopyLayerArray(section->Layers);
  if (flags.Resistivity && flags.IP && Form.Context.ParamMode == 1) Host->SwitchParameter(0);

  // Everything is checked before the run is marked busy: a refusal leaves no trace.
  if (flags.Gravity || flags.Magnetic) CalcGravMagScales(flags);
  // The scales come first because they can clear the gravity and magnetic flags, which decide what
  // BuildLayerData and BuildLayerParams are asked for. Parameters are built only once data were
  // found.
  IterCount = 0;
  if (flags.TDEM && TEM && TEMModel) Calculators->UpdateTEMDataRange(*TEM, *TEMModel);
  std::string fault =
      BuildLayerData(flags) ? "" : "There are no data to invert: the inversion was not started.";
  if (fault.empty()) fault = BuildLayerParams(flags);
  if (!fault.empty()) {
    Form.Layers = kept;
    LayerData.clear();
    LayerParams.clear();
    ParamCount = 0;
    Refuse(fault);
    return false;
  }
  Host->SetBusy(true);
  Host->SetGauge(0);
  // A full rebuild, since the tracer may still hold the layers of an earlier model. It precedes
  // UpdateCalculatedData so that StartRMS belongs to the starting model.
  if (flags.Refraction) CalcLayeredTraveltimes(false, true);
  UpdateCalculatedData();
  if (flags.Refraction) Refraction.ResetTraveltimeSensitivities(*SeismicSurvey);
  StartRMS = DataRMS();
  Step.assign(ParamCount, 0.0);
  const std::size_t nd = LayerData.size();
  DataWeights.assign(nd, 0.0f);
  Residuals.assign(nd, 0.0f);
  // One row per parameter, one column per datum.
  Jacobian.assign(ParamCount, std::vector<float>(nd, 0.0f));
  Gradient.assign(ParamCount, 0.0);
  NormalMatrix.assign(ParamCount, std::vector<double>(ParamCount, 0.0));
  for (par& p : LayerParams) p.RefValue = p.Value;
  BuildRoughness();
  return true;
}

// Returns true only when the loop ran to IterNumb, which includes an IterNumb of 0. A refused
// start, a stop request or a failed iteration gives false. After the start every way out is a
// break, so that EndInversion still runs.
bool LayeredInversion::InvertLayered(LayeredMethods flags) {
  if (!StartInversion(flags)) return false;
  double lnLambda = 0.0;
  Lambda = 1.0;
  bool completed = true;
  while (IterCount < Options.IterNumb) {
    ++IterCount;
    if (Host->StopRequested()) {
      completed = false;
      break;
    }
    if (!CalcLayeredSensitivities(flags)) {
      // A stop request can also make the sensitivities fail, and then no error message is wanted.
      if (!Host->StopRequested())
        Refuse(
            "The sensitivities of the layered model could not be calculated: the inversion "
            "was stopped.");
      completed = false;
      break;
    }
    BuildResiduals();
    BuildNormalEquations();
    if (Host->StopRequested()) {
      completed = false;
      break;
    }
    if (Options.StartModelAsApriori == 0) SetMedianReference();
    BuildRoughnessGradient();
    double dmin = 1e30, dmax = -1e30;
    for (int i = 0; i < ParamCount; ++i) {
      const double d = NormalMatrix[i][i];
      if (d < dmin && d != 0) dmin = d;
      if (d > dmax) dmax = d;
    }
    // No parameters, an all-zero diagonal, a negative entry or nothing but NaN all end here,
    // before the logarithms below are taken. Single zero entries are tolerated, as the minimum
    // skips them.
    if (!(dmax > 0) || !(dmin > 0) || dmin == 1e30) {
      Refuse(
          "The data do not depend on any free parameter of the layered model: the inversion "
          "was stopped.");
      completed = false;
      break;
    }
    // Widens the range for the search: diagonals from 0.02 to 50 give smoothing factors from 0.01
    // to 100. The floor of 1e-8 keeps the logarithm bounded.
    dmin = std::max(dmin / 2, 1e-8);
    dmax *= 2;
    for (par& p : LayerParams) p.PrevValue = p.Value;
    std::fill(Step.begin(), Step.end(), 0.0);
    if (DepthMode()) SetDepthStepBounds();
    if (IterCount == 1 || Options.OptimDF) {
      SearchSmoothingFactor(lnLambda, IterCount == 1 ? 8 : 6, std::log(dmax), std::log(dmin));
      Lambda = std::exp(lnLambda);
    } else {
      // The factor is used first and reduced afterwards. With Lambda 10 and FacDec 2, iteration 2
      // solves with 10 and iteration 3 with 5.
      SolveStep(std::log(Lambda));
      Lambda /= Options.FacDec > 0 ? Options.FacDec : 1.0;
    }
    if (Host->StopRequested()) {
      completed = false;
      break;
    }
    // The reference moves to the model this iteration started from, not to the one it produced.
    for (par& p : LayerParams)
      if (Options.StartModelAsApriori == 1 || p.Kind == 2) p.RefValue = p.PrevValue;
    if (IterCount > 2 && Options.RobustWeights) RobustReweight();
    ShowIteration(flags);
  }
  EndInversion();
  return completed;
}

}  // namespace qv
