// The parameters of the layered inversion and one regularised update: the parameter
// list with its bounds, the normal equations, the solve for one smoothing factor with
// per-parameter step scaling, the objective and the search over smoothing factors.

#include <algorithm>
#include <cmath>

#include "layered/layered_inversion.h"
#include "numeric/array_helpers.h"
#include "numeric/linear_algebra.h"
#include "numeric/number_text.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// Flattens the layered model into a vector of transformed parameters and moves that vector by one
// damped least-squares step. BuildLayerParams comes first, as it sets ParamCount and the block
// starts the other steps index by. BuildNormalEquations condenses the weighted Jacobian, SolveStep
// solves for one smoothing factor starting from PrevValue, and ApplyStep writes the result into
// Form.Layers, recalculates the data and returns the objective. SearchSmoothingFactor repeats this
// for several factors and ends on the best. All of them work on LayerParams and Form.Layers, so
// each trial overwrites the model the last one left.
bool LogKind(int kind) {
  return kind == 0 || kind == 2 || kind == 3;
}

// Parameter kinds are numbered apart from a layer's value kinds: 2 is a boundary here, so
// velocity, density and susceptibility are 3, 4 and 5 while their values lie in Values[2],
// Values[3] and Values[4].
const char* KindName(int kind) {
  switch (kind) {
    case 0:
      return "resistivity";
    case 1:
      return "IP";
    case 2:
      return "boundary";
    case 3:
      return "velocity";
    case 4:
      return "density";
    default:
      return "susceptibility";
  }
}

std::string Refusal(int kind, int layerIndex, int node, const char* what) {
  const std::string where = kind == 2 ? "Boundary under layer " + std::to_string(layerIndex + 1)
                                      : "Layer " + std::to_string(layerIndex + 1);
  return where + ", " + KindName(kind) + " node " + std::to_string(node + 1) + ": " + what +
         " The inversion was not started.";
}

// A lock array shorter than the node count leaves the nodes past its end free.
bool Flag(const arofboolM& flags, int j) {
  return j < flags.Length() && flags[j];
}

}  // namespace

// Densities and susceptibilities are inverted in their scales, without a transform.
double LayeredInversion::PhysicalValue(const par& p, double value) const {
  if (p.Kind == 4) return value / DensityParamScale;
  if (p.Kind == 5) return value / MagneticParamScale;
  if (Options.LimBasedInv) return BoundedInverse(p.Transform, value);
  return LogKind(p.Kind) ? std::exp(value) : value;
}

// Must stay the inverse of PhysicalValue branch by branch, since values enter here and leave
// there. With the plain logarithm a resistivity of 100 is held as about 4.605. For kind 3 the
// physical value is slowness, not velocity.
double LayeredInversion::TransformedValue(const par& p, double physical) const {
  if (p.Kind == 4) return physical * DensityParamScale;
  if (p.Kind == 5) return physical * MagneticParamScale;
  if (Options.LimBasedInv) return BoundedForward(p.Transform, physical);
  return LogKind(p.Kind) ? std::log(physical) : physical;
}

// Lays the parameters out in blocks (resistivity, IP, boundaries, velocity, density,
// susceptibility), within a block by layer and then node. A start index is set even for an empty
// block and then equals the next one. An empty string means success; the first refusal stops the
// loops and empties the list.
std::string LayeredInversion::BuildLayerParams(const LayeredMethods& flags) {
  LayerParams.clear();
  const alayers& layers = Form.Layers;
  const int n = layers.Length();

  // One parameter of physical value v in (lo, hi): its bounds and value, refused where a
  // logarithm or the bounded transform has nothing to work on.
  const auto add = [&](int kind, int i, int j, double v, double lo, double hi, bool fixed,
                       bool neighbours, int count) -> std::string {
    par p;
    p.Kind = kind;
    p.Layer = i;
    p.Node = j;
    p.Free = fixed ? 0 : 1;
    if (!std::isfinite(v) || !std::isfinite(lo) || !std::isfinite(hi))
      return Refusal(kind, i, j, "the value or its limits are no numbers.");
    if (LogKind(kind) && !(v > 0 && lo > 0 && hi > 0))
      return Refusal(kind, i, j, "the value and its limits must be above 0.");
    // Equal limits are accepted for a plain parameter, which is then pinned to them, but the
    // bounded transform needs an interval of some width.
    const bool bounded = Options.LimBasedInv && kind <= 3;
    if (hi < lo || (bounded && !(hi > lo)))
      return Refusal(kind, i, j, "the lower limit must be below the upper limit.");
    if (bounded) SetupBoundedTransform(p.Transform, LogKind(kind), lo, hi);
    p.Lower = TransformedValue(p, lo);
    p.Upper = TransformedValue(p, hi);
    p.Value = TransformedValue(p, v);
    // The index this parameter gets once pushed. Linking to index - 1 and index + 1 holds only
    // while a layer's nodes are added one after another: with nodes at indexes 4 to 6, the middle
    // one links to 4 and 6.
    const int index = static_cast<int>(LayerParams.size());
    if (neighbours) {
      if (j > 0) p.Neighbours.push_back({index - 1, 1.0});
      if (j + 1 < count) p.Neighbours.push_back({index + 1, 1.0});
    }
    LayerParams.push_back(p);
    return {};
  };

  std::string fault;
  if (flags.Resistivity || flags.MT || flags.TDEM)
    for (int i = 0; i < n && fault.empty(); ++i) {
      const layer& l = layers[i];
      const int count = l.Values[0].Length();
      for (int j = 0; j < count && fault.empty(); ++j) {
        const bool fixed = Flag(l.ValueFixed[0], j);
        fault = add(0, i, j, l.Values[0][j], l.ParLimits[0].re, l.ParLimits[0].im, fixed, !fixed,
                    count);
      }
    }
  if (flags.IP)
    for (int i = 0; i < n && fault.empty(); ++i) {
      const layer& l = layers[i];
      const int count = l.Values[1].Length();
      for (int j = 0; j < count && fault.empty(); ++j) {
        const bool fixed = Flag(l.ValueFixed[1], j);
        // IP is carried at a tenth of the layer's value, limits included, and ParamsToLayers
        // multiplies by 10 again: 5 within 0 to 20 enters as 0.5 within 0 to 2.
        fault = add(1, i, j, l.Values[1][j] / 10, l.ParLimits[1].re / 10, l.ParLimits[1].im / 10,
                    fixed, !fixed, count);
      }
    }
  GeomParamStart = static_cast<int>(LayerParams.size());
  if (Options.InvertBoundaries)
    for (int i = 0; i + 1 < n && fault.empty(); ++i) {
      // Boundary i is the top of layer i + 1, so nodes and locks are read from that layer but the
      // limits from layer i above it.
      const arofcomplexM& boundary = layers[i + 1].Boundary;
      const int count = boundary.Length();
      for (int j = 0; j < count && fault.empty(); ++j) {
        const bool fixed = DepthMode() && Flag(layers[i + 1].BoundaryFixed, j);
        fault = add(2, i, j, Form.GetBoundaryValue(i, j), layers[i].BoundaryMin,
                    layers[i].BoundaryMax, fixed, true, count);
        if (!fault.empty() || !DepthMode()) continue;
        // A boundary is never placed below the bottom of the mesh.
        const double x = layers[1].Boundary[j].re;
        const ModelSectionData& s = *Form.Section;
        // The deepest value the node may take: with the surface at z = 5 and the mesh bottom at z
        // = 45 the room is 40, so an upper limit of 60 becomes 40.
        const double room = s.ZWithTopography(s.ZNodes[s.ZNodes.High()], x) - Form.SurfaceAt(x);
        if (!(room > 0)) {
          fault = Refusal(2, i, j, "it lies at or below the bottom of the mesh.");
          continue;
        }
        par& p = LayerParams.back();
        p.Upper = std::min(p.Upper, TransformedValue(p, room));
      }
    }
  VelParamStart = static_cast<int>(LayerParams.size());
  if (flags.Refraction)
    for (int i = 0; i < n && fault.empty(); ++i) {
      const layer& l = layers[i];
      const int count = l.Values[0].Length();
      if (l.Values[2].Length() < count) {
        fault = Refusal(3, i, 0, "the layer has fewer velocity nodes than parameter nodes.");
        break;
      }
      for (int j = 0; j < count && fault.empty(); ++j) {
        const double v = l.Values[2][j], lo = l.ParLimits[2].re, hi = l.ParLimits[2].im;
        // Tested before add because the reciprocals are formed in the call, where a zero would
        // turn infinite.
        if (!(v > 0 && lo > 0 && hi > 0)) {
          fault = Refusal(3, i, j, "the value and its limits must be above 0.");
          break;
        }
        // The parameter is slowness, so the limits change places: velocity 2 within 1 to 4 becomes
        // 0.5 within 0.25 to 1.
        fault = add(3, i, j, 1.0 / v, 1.0 / hi, 1.0 / lo, Flag(l.ValueFixed[2], j), true, count);
      }
    }
  // Densities (kind 4) and susceptibilities (kind 5) over the resistivity nodes.
  const auto addScaled = [&](int kind, bool flagged) {
    const int valueKind = kind - 1;
    for (int i = 0; i < n && flagged && fault.empty(); ++i) {
      const layer& l = layers[i];
      const int count = l.Values[0].Length();
      if (l.Values[valueKind].Length() < count) {
        fault = Refusal(kind, i, 0, "the layer has fewer values than parameter nodes.");
        break;
      }
      for (int j = 0; j < count && fault.empty(); ++j)
        fault = add(kind, i, j, l.Values[valueKind][j], l.ParLimits[valueKind].re,
                    l.ParLimits[valueKind].im, Flag(l.ValueFixed[valueKind], j), true, count);
    }
  };
  DensParamStart = static_cast<int>(LayerParams.size());
  addScaled(4, flags.Gravity);
  MagParamStart = static_cast<int>(LayerParams.size());
  addScaled(5, flags.Magnetic);
  ParamCount = static_cast<int>(LayerParams.size());
  if (!fault.empty()) {
    LayerParams.clear();
    ParamCount = 0;
    return fault;
  }
  if (std::none_of(LayerParams.begin(), LayerParams.end(), [](const par& p) { return p.Free; }))
    return "Every parameter of the layered model is fixed: there is nothing to invert.";
  for (par& p : LayerParams) p.Value = std::clamp(p.Value, p.Lower, p.Upper);
  return {};
}

// Roughness times the departure from the reference, for the right-hand side in SolveStep.
// SolveStep does not rebuild it, so it describes the model at the time of this call.
void LayeredInversion::BuildRoughnessGradient() {
  RoughnessProduct.assign(ParamCount, 0.0);
  for (int i = 0; i < ParamCount; ++i)
    for (int j = 0; j < ParamCount; ++j)
      RoughnessProduct[i] += (LayerParams[j].Value - LayerParams[j].RefValue) * Roughness[i][j];
}

void LayeredInversion::BuildNormalEquations() {
  const std::size_t nd = LayerData.size();
  DataWeights.assign(nd, 0.0f);
  for (std::size_t d = 0; d < nd; ++d) DataWeights[d] = static_cast<float>(LayerData[d].Weight);
  // The weights go into the Jacobian in place, so this may run only once per freshly calculated
  // Jacobian; a second call would weight the columns twice.
  for (auto& column : Jacobian)
    for (std::size_t d = 0; d < nd && d < column.size(); ++d) column[d] *= DataWeights[d];
  const auto dot = [nd](const std::vector<float>& a, const std::vector<float>& b) {
    double s = 0.0;
    for (std::size_t d = 0; d < nd; ++d) s += static_cast<double>(a[d]) * b[d];
    return s;
  };
  Gradient.assign(ParamCount, 0.0);
  NormalMatrix.assign(ParamCount, std::vector<double>(ParamCount, 0.0));
  for (int p = 0; p < ParamCount; ++p) {
    Gradient[p] = dot(Jacobian[p], Residuals);
    for (int q = p; q < ParamCount; ++q)
      NormalMatrix[p][q] = NormalMatrix[q][p] = dot(Jacobian[p], Jacobian[q]);
  }
  // Slowness and density rows are brought to the scale of the others.
  for (int p = 0; p < ParamCount; ++p) {
    const int kind = LayerParams[p].Kind;
    const double diagonal = NormalMatrix[p][p];
    // Scaling a row together with its gradient leaves the equation itself unchanged but alters its
    // weight against the smoothing added later. A diagonal of 4 gives s = 0.5 and becomes 2.
    // Columns are not scaled, so the matrix need not be symmetric afterwards.
    const double s = (kind == 3 || kind == 4) && diagonal > 0 ? 1.0 / std::sqrt(diagonal) : 1.0;
    Gradient[p] *= s;
    for (double& v : NormalMatrix[p]) v *= s;
  }
}

double LayeredInversion::SolveStep(double lnLambda) {
  const double lambda = std::exp(lnLambda);
  for (par& p : LayerParams) p.Value = p.PrevValue;
  std::vector<double> s(ParamCount, 1.0);
  Step.assign(ParamCount, 0.0);
  // Each pass solves again with smaller factors s for the parameters that overshot. Without
  // LimBasedInv the first solve stands; overshoot left after the fifth is cut off by ApplyStep.
  for (int pass = 1; pass <= 5; ++pass) {
    ararofdoubleM a(ParamCount);
    arofdoubleM b(ParamCount, 0.0);
    for (int j = 0; j < ParamCount; ++j) {
      // The unknown is x with Step = s x. The data part of equation j is also multiplied by s[j]
      // while the smoothing part is not, so a parameter with a small s is led more by smoothing
      // than by data.
      a[j] = arofdoubleM(ParamCount, 0.0);
      for (int k = 0; k < ParamCount; ++k)
        a[j][k] = NormalMatrix[j][k] * s[j] * s[k] + lambda * Roughness[j][k] * s[k];
      b[j] = Gradient[j] * s[j];
      if (Options.InversionStyle != 0) b[j] -= lambda * 0.5 * RoughnessProduct[j];
    }
    const arofdoubleM x = SolveSvd(a, b, 1e-6);
    for (int j = 0; j < ParamCount; ++j) Step[j] = (j < x.Length() ? x[j] : 0.0) * s[j];
    bool violated = false;
    for (int j = 0; j < ParamCount; ++j) {
      const par& p = LayerParams[j];
      // The Jacobian columns carry Scale, so the solved step is multiplied by it to become a
      // change of Value. Free is 0 for a locked parameter and cancels its step.
      const double h = p.Value + Step[j] * p.Scale * p.Free;
      const auto shrink = [&](double bound) {
        // With the bound at fraction t of the attempted move, s is multiplied by (2t + 1) / 3.
        // Moving from 1 to 5 with a bound at 2 gives t = 0.25 and halves s. The 1e-7 keeps the
        // division finite.
        s[j] = (std::fabs(bound - p.Value) / std::max(std::fabs(h - p.Value), 1e-7) * 2 + 1) *
               s[j] / 3;
        violated = true;
      };
      if (h < p.Lower)
        shrink(p.Lower);
      else if (h > p.Upper)
        shrink(p.Upper);
      if (DepthMode() && p.Kind == 2) {
        if (h < p.StepLower)
          shrink(p.StepLower);
        else if (h > p.StepUpper)
          shrink(p.StepUpper);
      }
    }
    if (!violated || !Options.LimBasedInv) break;
  }
  return ApplyStep(lambda, 1.0);
}

// Adds to Value as it stands, so two calls in a row would move twice; SolveStep resets Value
// beforehand.
double LayeredInversion::ApplyStep(double /*lambda*/, double length) {
  for (int j = 0; j < ParamCount; ++j) {
    par& p = LayerParams[j];
    double v = p.Value + Step[j] * length * p.Scale * p.Free;
    v = std::max(p.Lower, std::min(v, p.Upper));
    if (DepthMode() && p.Kind == 2) v = std::max(p.StepLower, std::min(v, p.StepUpper));
    p.Value = v;
  }
  ParamsToLayers();
  UpdateCalculatedData();
  // The references are exchanged just for the objective and then restored. SetMedianReference
  // writes those of every kind, so boundaries must be set back to PrevValue after it, not before.
  for (par& p : LayerParams) p.SavedRef = p.RefValue;
  if (Options.StartModelAsApriori == 0) SetMedianReference();
  for (par& p : LayerParams)
    if (Options.StartModelAsApriori == 1 || p.Kind == 2) p.RefValue = p.PrevValue;
  const double phi = LayerObjective();
  for (par& p : LayerParams) p.RefValue = p.SavedRef;
  return phi;
}

// Squared weighted misfit plus, unless the style is 0, a model term averaged over the parameters.
// Observed 2.3 against calculated 2.1 with weight 10 adds 4.
double LayeredInversion::LayerObjective() const {
  double phi = 0.0;
  for (const LayerDatum& d : LayerData) {
    const double r = (d.ObservedT - d.CalculatedT) * d.Weight;
    phi += r * r;
  }
  if (Options.InversionStyle != 0 && ParamCount > 0) {
    double outer = 0.0;
    for (int i = 0; i < ParamCount; ++i) {
      double inner = 0.0;
      for (int j = 0; j < ParamCount; ++j)
        inner += (LayerParams[j].Value - LayerParams[j].RefValue) * Roughness[i][j];
      outer += std::fabs((LayerParams[i].Value - LayerParams[i].RefValue) * inner);
    }
    phi += Options.DampingFac * 0.5 * std::fabs(outer) / ParamCount;
  }
  return phi;
}

double LayeredInversion::SearchSmoothingFactor(double& lnLambda, int count, double lnMax,
                                               double lnMin) {
  Host->ProcessMessages();
  std::vector<double> x(count), f(count);
  for (int i = count - 1; i >= 0; --i) {
    // Evenly spaced in ln lambda and run from the largest down: five trials between -4 and 0 take
    // 0, -1, -2, -3, -4. A single trial uses lnMin, which avoids dividing by zero.
    x[i] = count > 1 ? lnMin + (lnMax - lnMin) * i / (count - 1) : lnMin;
    Host->ProcessMessages();
    f[i] = std::log(SolveStep(x[i]));
    Host->SetStatusText(7, "Smoothing factor optimize Iter " + std::to_string(IterCount) + " " +
                               FormatValue(static_cast<double>(count - i) / count * 100, 0, true) +
                               "%");
  }
  // The strict comparison gives a tie to the smaller factor and passes over a NaN. If no trial
  // lies below 1e19, lnLambda keeps the caller's value.
  double best = 1e19;
  for (int i = 0; i < count; ++i)
    if (f[i] < best) {
      best = f[i];
      lnLambda = x[i];
    }
  // The last trial left the model at the smallest factor, so the best one is solved again.
  return SolveStep(lnLambda);
}

// The reference is a mean, not a median, over each run of equal kind and layer, which relies on
// the order BuildLayerParams gives the list. It averages transformed values: under the plain
// logarithm 10 and 1000 give 100.
void LayeredInversion::SetMedianReference() {
  for (int start = 0; start < ParamCount;) {
    int end = start;
    arofdoubleM run;
    while (end < ParamCount && LayerParams[end].Kind == LayerParams[start].Kind &&
           LayerParams[end].Layer == LayerParams[start].Layer)
      run.Append(LayerParams[end++].Value);
    const double mean = MeanValid(run);
    for (int i = start; i < end; ++i) LayerParams[i].RefValue = mean;
    start = end;
  }
}

// Undoes the conversions of BuildLayerParams: IP times 10, slowness back to velocity, and kinds 3
// to 5 back to value arrays 2 to 4.
void LayeredInversion::ParamsToLayers() {
  alayers& layers = Form.Layers;
  for (const par& p : LayerParams) {
    const double v = PhysicalValue(p, p.Value);
    switch (p.Kind) {
      case 0:
        layers[p.Layer].Values[0][p.Node] = v;
        break;
      case 1:
        layers[p.Layer].Values[1][p.Node] = 10 * v;
        break;
      case 2:
        Form.SetBoundaryValue(p.Layer, p.Node, v);  // top-down: each thickness ends as set
        break;
      case 3:
        layers[p.Layer].Values[2][p.Node] = 1.0 / v;
        break;
      case 4:
        layers[p.Layer].Values[3][p.Node] = v;
        break;
      case 5:
        layers[p.Layer].Values[4][p.Node] = v;
        break;
      default:
        break;
    }
  }
}

}  // namespace qv
