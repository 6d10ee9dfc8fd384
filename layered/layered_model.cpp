/*
 * Builds a layered start model, lets it be edited as a text grid and hands copies to the section.
 * The boundary under layer i is stored in Layers[i + 1].Boundary, while the top layer's own
 * boundary only supplies node x. BuildLayers creates the layers from the start settings,
 * FillLayerGrid writes them as text for one value kind, and NewLayeredModel reads that text back.
 * The grid therefore has to be read with the kind and mode it was filled for. ThicknessMode
 * decides whether boundary numbers mean depths below the surface or thicknesses; the stored z
 * values are the same in both.
 */
#include "layered/layered_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// The first boundary is lowered in steps of this size until it lies the start
// thickness below the surface at every mesh x node.
constexpr double kLoweringStep = 0.01;

// Accepted ranges of the grid's value columns per kind (NoValue: no bound).
struct ValueRange {
  double min, max;
};
// Only a minimum may be NoValue, because ValueAccepted compares the maximum without testing for
// it. The row after index 4 is not reached there, as higher kinds are refused first.
constexpr ValueRange kAccepted[LayerParameterKinds] = {
    {0.001, 1e8}, {NoValue, 100.0}, {0.1, 9.0}, {-9.0, 9.0}, {-10000.0, 10000.0}, {0.0, 0.0}};

std::string Number(double v) {
  return FormatValue(v, 0, true);
}

// One number, or the smallest and the largest joined by "-".
std::string RangeText(const arofdoubleM& values, double factor) {
  if (values.IsEmpty()) return "*";
  double lo = values[0] * factor, hi = lo;
  for (double v : values) {
    lo = std::min(lo, v * factor);
    hi = std::max(hi, v * factor);
  }
  // Values that differ by rounding alone (a thickness from two depths) are one.
  const std::string a = Number(lo), b = Number(hi);
  // The tolerance is relative for numbers above 1 and absolute below: around 200, ends up to 2e-7
  // apart are shown as one number.
  return a == b || std::fabs(hi - lo) <= 1e-9 * std::max(1.0, std::fabs(hi)) ? a : a + "-" + b;
}

// A cell's text read as its numbers: every "-" a separator.
arofdoubleM CellNumbers(std::string text) {
  std::replace(text.begin(), text.end(), '-', ' ');
  return SplitToDoubles(text, 0);
}

// Needs at least one value, as does Smallest, because the first element is read unconditionally;
// callers check for an empty list beforehand.
double Largest(const arofdoubleM& values) {
  double v = values[0];
  for (double x : values) v = std::max(v, x);
  return v;
}

double Smallest(const arofdoubleM& values) {
  double v = values[0];
  for (double x : values) v = std::min(v, x);
  return v;
}

bool Finite(double v) {
  return std::isfinite(v);
}

// x of node j of n spread from x0 to xN.
double SpreadX(int j, int n, double x0, double xN) {
  return n > 1 ? x0 + (xN - x0) * j / (n - 1) : x0;
}

// Flags are carried over by index: surplus ones are dropped and added nodes start unlocked.
arofboolM Resized(const arofboolM& flags, int n) {
  arofboolM out(n, false);
  for (int i = 0; i < n && i < flags.Length(); ++i) out[i] = flags[i];
  return out;
}

}  // namespace

// Returns the first fault found, or an empty string for a usable model; FillLayerGrid and
// NewLayeredModel do nothing unless it is empty. An empty lock list is accepted, one of the wrong
// length is not. The node count is compared before the nodes are read, so the comparison with the
// top layer stays in range.
std::string LayeredModelFault(const alayers& layers) {
  if (layers.Length() < 2) return "it has fewer than two layers";
  const int nodes = layers[0].Boundary.Length();
  if (nodes < 2) return "its boundaries have fewer than two nodes";
  for (int i = 0; i < layers.Length(); ++i) {
    const layer& l = layers[i];
    const std::string where = " (layer " + std::to_string(i + 1) + ")";
    if (l.Boundary.Length() != nodes) return "its boundaries have unequal node counts" + where;
    if (!l.BoundaryFixed.IsEmpty() && l.BoundaryFixed.Length() != nodes)
      return "a boundary has locks for another node count" + where;
    for (int j = 0; j < nodes; ++j) {
      if (!Finite(l.Boundary[j].re) || !Finite(l.Boundary[j].im))
        return "a boundary node is no number" + where;
      if (j > 0 && !(l.Boundary[j].re > l.Boundary[j - 1].re))
        return "the boundary nodes are not in ascending x" + where;
      // The x values must be equal to the last bit, so the boundaries have to get their nodes from
      // the same formula with the same ends and count.
      if (l.Boundary[j].re != layers[0].Boundary[j].re)
        return "the boundaries have nodes at different x" + where;
    }
    if (l.ParNodeCount < 1) return "a layer has no parameter nodes" + where;
    for (int k = 0; k < LayerParameterKinds; ++k) {
      if (l.Values[k].Length() != l.ParNodeCount)
        return "the parameter node count differs from its values" + where;
      if (!l.ValueFixed[k].IsEmpty() && l.ValueFixed[k].Length() != l.ParNodeCount)
        return "a parameter has locks for another node count" + where;
      for (double v : l.Values[k])
        if (!Finite(v)) return "a parameter value is no number" + where;
      if (!Finite(l.ParLimits[k].re) || !Finite(l.ParLimits[k].im))
        return "a parameter limit is no number" + where;
    }
    if (!Finite(l.Thickness) || !Finite(l.BoundaryMin) || !Finite(l.BoundaryMax))
      return "a thickness or boundary limit is no number" + where;
    // ParameterProfile takes the logarithm of these values, so zero and negative ones must not
    // pass.
    for (double v : l.Values[0])
      if (!(v > 0)) return "a resistivity is not positive" + where;
  }
  return {};
}

// Tells three cases apart for ascending nodes. With nodes at 0, 10 and 20, x = 5 gives 0 and 1, x
// = 10 gives 1 and -1, and x = 25 gives -1 and -1. Callers have to test each index before using
// it.
void FindBracketingNodes(const arofcomplexM& nodes, double x, int& lower, int& upper) {
  lower = upper = -1;
  for (int i = 0; i + 1 < nodes.Length(); ++i)
    if (nodes[i].re < x && x < nodes[i + 1].re) {
      lower = i;
      upper = i + 1;
    }
  for (int i = 0; i < nodes.Length(); ++i)
    if (nodes[i].re == x) lower = i;
}

// Spreads the nodes evenly from x0, which must not exceed xN; a single node sits in the middle,
// which also avoids dividing by zero. From 0 to 100, three nodes lie at 0, 50 and 100, and one
// lies at 50.
double ParameterNodeX(int k, int n, double x0, double xN) {
  return n == 1 ? (x0 + xN) / 2 : x0 + std::fabs(x0 - xN) * k / (n - 1);
}

// Kind 0 is returned as logarithms, so whoever interpolates in this profile has to take the
// exponential of the result.
arofcomplexM ParameterProfile(const layer& l, int kind, double x0, double xN) {
  const arofdoubleM& values = l.Values[kind];
  arofcomplexM profile(values.Length());
  for (int k = 0; k < values.Length(); ++k)
    profile[k] = {ParameterNodeX(k, values.Length(), x0, xN),
                  kind == 0 ? std::log(values[k]) : values[k]};
  return profile;
}

alayers CopyLayerArray(const alayers& source) {
  return CopyLayers(source);
}

LayeredModelForm::LayeredModelForm() {
  StartValues = {100.0, 0.0, 0.3, 0.0, 0.0, 0.0};
  KindLimits = {complex{0.1, 10000.0}, complex{0.0, 20.0},     complex{0.1, 3.0},
                complex{-2.0, 2.0},    complex{-100.0, 100.0}, complex{0.0, 0.0}};
  StartThickness = 2.0;
  ThicknessFactor = 2.5;
}

// Both ends of a range are accepted. The value is expected in stored units, so display units have
// to be converted first.
bool LayeredModelForm::ValueAccepted(int kind, double value) {
  if (kind < 0 || kind > 4 || !Finite(value)) return false;
  const ValueRange& r = kAccepted[kind];
  return (r.min == NoValue || value >= r.min) && value <= r.max;
}

double LayeredModelForm::SurfaceAt(double x) const {
  return Section ? Section->SurfaceAt(x) : 0.0;
}

double LayeredModelForm::ModelBottom() const {
  if (!Section || Section->ZNodes.IsEmpty()) return 0.0;
  return Section->ZNodes[Section->ZNodes.High()] + Section->MaxSurfaceDepth;
}

double LayeredModelForm::ZAt(int layerIndex, int node) const {
  return Layers[layerIndex].Boundary[node].im;
}

// ---- Boundary accessors

double LayeredModelForm::GetBoundaryValue(int row, int col) const {
  const complex& node = Layers[row + 1].Boundary[col];
  if (!ThicknessMode) return node.im - SurfaceAt(node.re);
  const double above = row == 0 ? SurfaceAt(node.re) : ZAt(row, col);
  return node.im - above;
}

void LayeredModelForm::SetBoundaryValue(int row, int col, double value) {
  complex& node = Layers[row + 1].Boundary[col];
  if (!ThicknessMode) {
    node.im = SurfaceAt(node.re) + value;
    return;
  }
  // The layers below keep their thicknesses.
  const double d = value - GetBoundaryValue(row, col);
  for (int r = row + 1; r < Layers.Length(); ++r) Layers[r].Boundary[col].im += d;
}

double LayeredModelForm::GetBoundaryBase(int row, int col) const {
  return ThicknessMode ? 0.0 : SurfaceAt(Layers[row + 1].Boundary[col].re);
}

// Always takes a thickness, whatever ThicknessMode says, and leaves deeper boundaries where they
// are. Boundaries therefore have to be placed from the top down.
void LayeredModelForm::PlaceBoundaryBelow(int row, int col, double thickness) {
  const double above = row == 0 ? SurfaceAt(Layers[0].Boundary[col].re) : ZAt(row, col);
  Layers[row + 1].Boundary[col].im = thickness + above;
}

// ---- Start model

void LayeredModelForm::ApplyLayerMode() {
  // Resets only the settings from which the next model is built; existing layers keep their values
  // and limits.
  KindLimits[0] = {Context.minres0, Context.maxres0};
  KindLimits[1] = {Context.minres1, Context.maxres1};
  StartValues[0] = Context.StartResistivity;
  StartValues[1] = Context.StartPolarizability;
  StartValues[2] = 0.3;
  KindLimits[2] = {0.1, 3.0};
  KindLimits[3] = {-5.0, 5.0};
  KindLimits[4] = {-100.0, 100.0};
  SpinEdit1 = 3;
  const double deepest =
      Section && !Section->ZNodes.IsEmpty() ? Section->ZNodes[Section->ZNodes.High()] : 0.0;
  // A tenth of the deepest mesh node: 50 gives a start thickness of 5. Without a mesh it is 0.
  StartThickness = 0.1 * deepest;
  ThicknessFactor = 2.5;
  // The texts have to follow the numbers, because NewLayeredModel reads both settings back from
  // them.
  Edit1 = Number(StartThickness);
  Edit2 = Number(ThicknessFactor);
}

void LayeredModelForm::BuildLayers() {
  // Without at least two mesh x nodes there is no profile to spread the nodes over, and the
  // existing layers stay untouched.
  if (!Section || Section->XNodes.Length() < 2) return;
  const arofdoubleM& xs = Section->XNodes;
  const double x0 = xs[0], xN = xs[xs.High()];
  const int n = std::clamp(SpinEdit1, 2, 10);
  const int geometryNodes = std::clamp(SpinEdit3, 4, 100);
  Layers = alayers(n);
  for (int i = 0; i < n; ++i) {
    layer& l = Layers[i];
    l.Boundary = arofcomplexM(geometryNodes);
    for (int j = 0; j < geometryNodes; ++j)
      l.Boundary[j] = {SpreadX(j, geometryNodes, x0, xN), 0.0};
    l.BoundaryFixed = arofboolM(geometryNodes, false);
    const int count = i == 0 ? std::clamp(SpinEdit6, 1, 100) : std::clamp(SpinEdit4, 1, 20);
    for (int k = 0; k < LayerParameterKinds; ++k) {
      l.ParLimits[k] = KindLimits[k];
      // Kind 2 grows with depth, 0.3, 0.6 and 0.9 for the first three layers when its start value
      // is 0.3; the other kinds start equal in every layer.
      l.Values[k] = arofdoubleM(count, k == 2 ? (i + 1) * StartValues[2] : StartValues[k]);
      l.ValueFixed[k] = arofboolM(count, false);
    }
    l.ParNodeCount = count;
  }

  double h = StartThickness;
  // The first boundary is fully lowered before the second is placed, so the deeper ones are
  // measured from its final position.
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j < geometryNodes; ++j) PlaceBoundaryBelow(i, j, h);
    if (i == 0) {
      // Where the surface bends between boundary nodes, the first boundary is lowered
      // in steps until it lies h below the surface at every mesh x node. Each step
      // lowers the boundary there by exactly one step, so the count is known at once; a
      // mesh x off the nodes by rounding lowers the nearest end node.
      arofcomplexM& b = Layers[1].Boundary;
      for (double xm : xs) {
        int lower, upper;
        FindBracketingNodes(b, xm, lower, upper);
        if (lower < 0 && upper < 0) lower = xm < b[0].re ? 0 : b.High();
        const double shortfall = h - (InterpolatePairs(b, xm) - SurfaceAt(xm));
        if (!(shortfall > 0)) continue;
        // A shortfall of 0.034 needs ceil(3.4) = 4 steps, or 0.04. The small subtraction keeps a
        // quotient that rounding put just above a whole number from costing an extra step. Nodes
        // are only ever lowered, so mesh points handled earlier stay satisfied.
        const double steps = std::ceil(shortfall / kLoweringStep - 1e-9);
        for (int node : {lower, upper})
          if (node >= 0) b[node].im += steps * kLoweringStep;
        // Rounding may leave it a hair short: one more step settles it.
        if (h > InterpolatePairs(b, xm) - SurfaceAt(xm))
          for (int node : {lower, upper})
            if (node >= 0) b[node].im += kLoweringStep;
      }
    }
    h *= ThicknessFactor;
  }

  h = StartThickness;
  double c = 0.0;
  for (int i = 0; i < n; ++i) {
    layer& l = Layers[i];
    l.Thickness = h;
    c += h;
    // With a start thickness of 2 and a factor of 2.5, the second layer has h = 5 and c = 7. Its
    // limits are 2.5 to 10 as a thickness or 3.5 to 14 as a depth.
    l.BoundaryMin = ThicknessMode ? h / 2 : c / 2;
    l.BoundaryMax = ThicknessMode ? 2 * h : 2 * c;
    h *= ThicknessFactor;
  }
}

void LayeredModelForm::FillLayerGrid(int kind) {
  if (!LayeredModelFault(Layers).empty()) return;
  kind = std::clamp(kind, 0, 4);
  ForZ = !ThicknessMode;
  Headers[4] = ThicknessMode ? "H" : "Z";
  Headers[5] = ThicknessMode ? "Hmin" : "Zmin";
  Headers[6] = ThicknessMode ? "Hmax" : "Zmax";
  // Remembers which kind the cells hold, so that ComboBox1Change can read them back as that kind
  // after the selection has moved on.
  GridKind = kind;
  const double f = kind == 1 ? Context.IPDisplayFactor : 1.0;

  Edit1 = Number(StartThickness);
  Edit2 = Number(ThicknessFactor);
  Edit3 = Number(StartValues[kind] * f);
  // The counts are taken from the layers, so reading the grid back does not resample or resize a
  // model that differs from the earlier settings.
  SpinEdit3 = Layers[1].Boundary.Length();
  SpinEdit6 = Layers[0].ParNodeCount;
  SpinEdit4 = Layers[1].ParNodeCount;
  SpinEdit1 = Layers.Length();

  const int count = Layers.Length();
  Cells.assign(count + 1, std::vector<std::string>(7));
  for (int c = 0; c < 7; ++c) Cells[0][c] = Headers[c];
  for (int i = 0; i < count; ++i) {
    const layer& l = Layers[i];
    std::vector<std::string>& row = Cells[i + 1];
    row[0] = std::to_string(i + 1);
    row[1] = RangeText(l.Values[kind], f);
    row[2] = Number(l.ParLimits[kind].re * f);
    row[3] = Number(l.ParLimits[kind].im * f);
    if (i + 1 < count) {
      arofdoubleM values;
      for (int j = 0; j < Layers[i + 1].Boundary.Length(); ++j)
        values.Append(GetBoundaryValue(i, j));
      row[4] = RangeText(values, 1.0);
      row[5] = Number(l.BoundaryMin);
      row[6] = Number(l.BoundaryMax);
    } else {
      row[4] = row[5] = row[6] = "*";
    }
  }
}

// Applies the edit fields, counts and cells to the layers in a fixed order: resample the nodes,
// set the boundaries, then change the number of layers. Cell numbers of kind 1 are in display
// units, hence the inverse factor.
void LayeredModelForm::NewLayeredModel(int kind) {
  if (!Section || Section->XNodes.Length() < 2 || !LayeredModelFault(Layers).empty()) return;
  kind = std::clamp(kind, 0, 4);
  const double f = kind == 1 ? 1.0 / Context.IPDisplayFactor : 1.0;
  const arofdoubleM& xs = Section->XNodes;
  const double x0 = xs[0], xN = xs[xs.High()];
  // Leaves the target alone when the text gives no finite number, so an unreadable entry keeps the
  // earlier setting.
  const auto read = [](const std::string& text, double& target, double factor = 1.0) {
    const double v = StrToValue(text);
    if (v != NoValue && Finite(v * factor)) target = v * factor;
  };
  read(Edit1, StartThickness);
  read(Edit2, ThicknessFactor);
  read(Edit3, StartValues[kind], f);
  const auto cell = [&](int r, int c) -> std::string {
    return r < static_cast<int>(Cells.size()) && c < static_cast<int>(Cells[r].size())
               ? Cells[r][c]
               : std::string();
  };

  const int geometryNodes = std::clamp(SpinEdit3, 4, 100);
  for (int i = 0; i < Layers.Length(); ++i) {
    layer& l = Layers[i];
    const int r = i + 1;
    const int count = i == 0 ? std::clamp(SpinEdit6, 1, 100) : std::clamp(SpinEdit4, 1, 20);
    // All kinds are resampled, not just the one in the grid, because they share ParNodeCount and
    // LayeredModelFault refuses unequal lengths.
    for (int k = 0; k < LayerParameterKinds; ++k) {
      const arofdoubleM& old = l.Values[k];
      arofdoubleM oldX(old.Length());
      for (int m = 0; m < old.Length(); ++m) oldX[m] = ParameterNodeX(m, old.Length(), x0, xN);
      arofdoubleM values(count);
      for (int m = 0; m < count; ++m)
        values[m] = old.IsEmpty() ? StartValues[k]
                                  : InterpolateXY(oldX, old, ParameterNodeX(m, count, x0, xN));
      l.Values[k] = values;
      l.ValueFixed[k] = Resized(l.ValueFixed[k], count);
    }
    l.ParNodeCount = count;
    // A single number overwrites every node of the layer; when StrToValue gives NoValue, the
    // resampled values stay.
    const double v = StrToValue(cell(r, 1));
    if (v != NoValue)
      for (double& node : l.Values[kind]) node = v * f;
    // Every layer keeps the same node count (the top layer's nodes only give x).
    if (l.Boundary.Length() != geometryNodes || i == 0) {
      const arofcomplexM old = l.Boundary;
      l.Boundary = arofcomplexM(geometryNodes);
      for (int j = 0; j < geometryNodes; ++j) {
        const double x = SpreadX(j, geometryNodes, x0, xN);
        l.Boundary[j] = {x, old.IsEmpty() ? 0.0 : InterpolatePairs(old, x)};
      }
      l.BoundaryFixed = Resized(l.BoundaryFixed, geometryNodes);
    }
    read(cell(r, 2), l.ParLimits[kind].re, f);
    read(cell(r, 3), l.ParLimits[kind].im, f);
  }
  // A second loop, because in thickness mode SetBoundaryValue also moves the boundaries of deeper
  // layers, which must have their new node count by then.
  for (int i = 0; i + 1 < Layers.Length(); ++i) {
    const int r = i + 1;
    const double v = StrToValue(cell(r, 4));
    if (v != NoValue)
      for (int j = 0; j < Layers[i + 1].Boundary.Length(); ++j) SetBoundaryValue(i, j, v);
    read(cell(r, 5), Layers[i].BoundaryMin);
    read(cell(r, 6), Layers[i].BoundaryMax);
  }

  const int wanted = std::clamp(SpinEdit1, 2, 10);
  const int had = Layers.Length();
  if (wanted < had) {
    Layers.SetLength(wanted);
  } else if (wanted > had) {
    // Appended layers start as copies of the last one and are spread below it, each
    // the last thickness times the thickness factor.
    double depth = 0.0;
    for (const layer& l : Layers) depth += l.Thickness;
    Layers.SetLength(wanted);
    for (int i = had; i < wanted; ++i) {
      const layer& last = Layers[i - 1];
      layer l = CopyLayers(alayers{last})[0];
      for (int k = 0; k < LayerParameterKinds; ++k)
        l.ValueFixed[k] = arofboolM(l.Values[k].Length(), false);
      l.BoundaryFixed = arofboolM(l.Boundary.Length(), false);
      for (int j = 0; j < l.Boundary.Length(); ++j) {
        const double top = i - 1 == 0 ? SurfaceAt(last.Boundary[j].re) : last.Boundary[j].im;
        // The new layer's boundary is the bottom of the previous last layer, so it lies that
        // layer's thickness below its top. With a last thickness of 5, a summed depth of 7 and a
        // factor of 2.5, the new layer gets thickness 12.5 and the depth becomes 19.5, which gives
        // depth limits of 9.75 and 39.
        l.Boundary[j].im = top + last.Thickness;
      }
      l.Thickness = last.Thickness * ThicknessFactor;
      depth += l.Thickness;
      l.BoundaryMin = ThicknessMode ? l.Thickness / 2 : depth / 2;
      l.BoundaryMax = ThicknessMode ? 2 * l.Thickness : 2 * depth;
      Layers[i] = l;
    }
  }
}

// ---- Handlers

void LayeredModelForm::HandToSection() {
  if (Section) Section->Layers = CopyLayers(Layers);
}

bool LayeredModelForm::KindAvailable(int kind) const {
  switch (kind) {
    case 1:
      return Context.HasIP;
    case 2:
      return Context.HasSRT;
    case 3:
      return Context.GravitySurvey;
    case 4:
      return Context.MagneticSurvey;
    default:
      return kind == 0;
  }
}

bool LayeredModelForm::SpeedButton1Click() {
  const int k = std::clamp(ComboIndex, 0, 4);
  // The order matters: the first call takes over edited settings if a valid model exists, and
  // BuildLayers then replaces the layers. The grid must be refilled before the second call, or the
  // old model's cells would be written into the new layers.
  NewLayeredModel(k);
  BuildLayers();
  if (Layers.Length() < 2) return false;
  FillLayerGrid(k);
  NewLayeredModel(k);
  HandToSection();
  return true;
}

bool LayeredModelForm::ComboBox1Change(bool visible) {
  if (!visible) return false;
  if (!KindAvailable(ComboIndex)) ComboIndex = 0;
  // The cells still belong to the previous kind and are stored under it before the refill
  // overwrites them; -1 means there is nothing to read back yet.
  if (GridKind != -1) NewLayeredModel(GridKind);
  FillLayerGrid(ComboIndex);
  return false;
}

void LayeredModelForm::CheckBox1Click() {
  ThicknessMode = !ForZ;
  FillLayerGrid(ComboIndex);
}

// Checks a typed cell against its range and neighbours and, if it is accepted, passes the whole
// grid on to the layers and the section. Every refusal comes before the first write, so a rejected
// entry leaves the grid unchanged.
bool LayeredModelForm::AdvStringGrid1CellValidate(int c, int r, const std::string& v) {
  const int rows = static_cast<int>(Cells.size());
  if (r < 1 || r >= rows || c < 1 || c > 6) return false;
  const bool lastRow = r == rows - 1;
  const double value = StrToValue(v);
  if (value == NoValue || !Finite(value)) return false;
  const int kind = std::clamp(ComboIndex, 0, 4);
  const auto numbers = [&](int row, int col) {
    return row >= 1 && row < rows ? CellNumbers(Cells[row][col]) : arofdoubleM();
  };
  // Widens a limit that the new value would violate instead of refusing the value: typing 50 where
  // the minimum is 80 sets the minimum to 50.
  const auto setIf = [&](int col, bool lower) {
    const arofdoubleM n = numbers(r, col);
    if (n.IsEmpty()) return;
    if (lower ? Largest(n) > value : Smallest(n) < value) Cells[r][col] = v;
  };
  // Polarizability is typed in display units; the ranges hold for stored values.
  const double f = kind == 1 ? Context.IPDisplayFactor : 1.0;
  const arofdoubleM own = numbers(r, c == 4 || c == 5 || c == 6 ? 4 : 1);
  switch (c) {
    case 4: {
      if (lastRow) return false;
      // Only depths can collide with their neighbours. If the row above shows 3-4, a depth must be
      // at least 4; a thickness needs no such test, since the boundaries below move along with it.
      if (!ThicknessMode) {
        const arofdoubleM above = numbers(r - 1, 4);
        if (r > 1 && !above.IsEmpty() && value < Largest(above)) return false;
        const arofdoubleM below = numbers(r + 1, 4);
        if (!below.IsEmpty() && value > Smallest(below)) return false;
        if (value > ModelBottom()) return false;
      }
      setIf(5, true);
      setIf(6, false);
      break;
    }
    case 5:
      if (lastRow || (!own.IsEmpty() && value > Largest(own))) return false;
      break;
    case 6:
      if (lastRow || (!own.IsEmpty() && value < Smallest(own))) return false;
      break;
    case 1:
      if (!ValueAccepted(kind, value / f)) return false;
      setIf(2, true);
      setIf(3, false);
      break;
    case 2:
      if (!ValueAccepted(kind, value / f) || (!own.IsEmpty() && value > Smallest(own)))
        return false;
      break;
    case 3:
      if (!ValueAccepted(kind, value / f) || (!own.IsEmpty() && value < Largest(own))) return false;
      break;
  }
  // The cell must be stored first, because NewLayeredModel reads the grid and not the argument,
  // and the section should receive the updated layers.
  Cells[r][c] = v;
  NewLayeredModel(kind);
  HandToSection();
  return true;
}

}  // namespace qv
