/*
 * Loads a model file and brings its cell values onto the current section's mesh. Load12dModel
 * reads the file and converts the lengths, then either changes the section through
 * InterpolateModelOntoSection or returns one grid from InterpolatedParameterGrid. Both ask
 * SameMesh first: matching meshes take the values cell for cell, others go down each loaded column
 * onto the section's rows (Resampled) and then sideways between column centres (Interpolate). The
 * lengths must be converted before that, because the comparison and both steps work on bare
 * coordinates.
 */
#include "presentation/model_interpolation.h"

#include <cmath>

#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "platform/messages.h"
#include "presentation/layer_resampling.h"
#include "presentation/mod2d_reader.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// The tolerance grows with the larger node: 100 against 100.005 gives about 5e-5 and passes, 100
// against 100.02 gives 2e-4 and fails. The 1e-9 keeps two zero nodes from dividing zero by zero.
bool Near(const arofdoubleM& a, const arofdoubleM& b) {
  if (a.Length() != b.Length()) return false;
  for (int k = 0; k < a.Length(); ++k)
    if (std::abs(a[k] - b[k]) / (std::max(std::abs(a[k]), std::abs(b[k])) + 1e-9) > 1e-4)
      return false;
  return true;
}

// Per loaded column its centre and its values on the section's rows.
struct LoadedColumns {
  std::vector<double> centre;
  std::vector<arofdoubleM> values;
};

LoadedColumns Resampled(const Mod2dModel& m, const ararofdoubleM& grid, const arofdoubleM& rows) {
  LoadedColumns out;
  // The layer tops are the depth nodes without the last, which is only the bottom of the lowest
  // layer. At least one depth node is needed here.
  arofdoubleM tops(m.ZNodes.Length() - 1);
  for (int k = 0; k < tops.Length(); ++k) tops[k] = m.ZNodes[k];
  // Stops at the shorter of mesh and grid, so missing grid columns give fewer loaded columns.
  for (int i = 0; i + 1 < m.XNodes.Length() && i < grid.Length(); ++i) {
    out.centre.push_back((m.XNodes[i] + m.XNodes[i + 1]) / 2);
    out.values.push_back(ResampleLayersToRows(grid[i], tops, rows));
  }
  return out;
}

// Every current column from the loaded columns on either side of its centre; `logs`
// interpolates the logarithms. A column with no loaded column keeps its values.
void Interpolate(const LoadedColumns& loaded, const ModelSectionData& s, bool logs,
                 ararofdoubleM& grid) {
  const int count = static_cast<int>(loaded.centre.size());
  for (int j = 0; j <= s.LastColumn; ++j) {
    const double c = (s.XNodes[j] + s.XNodes[j + 1]) / 2;
    int d = -1, f = -1;
    // d becomes the first loaded centre at or right of c, f the last one left of it; this relies
    // on ascending centres. Centres 5, 15, 25 and c = 12 give f = 0 and d = 1.
    for (int i = 0; i < count; ++i) {
      if (d < 0 && loaded.centre[i] >= c) d = i;
      if (loaded.centre[i] < c) f = i;
    }
    // Outside the loaded centres the nearest one serves as both sides, so its values carry on
    // unchanged: with the centres above, c = 2 gives d = f = 0. Both stay -1 only when nothing was
    // loaded.
    if (d < 0) d = f;
    if (f < 0) f = d;
    if (d < 0) continue;
    const double xf = loaded.centre[f], xd = loaded.centre[d];
    for (int k = 0; k <= s.LastRow && k < loaded.values[f].Length(); ++k) {
      const double vf = loaded.values[f][k], vd = loaded.values[d][k];
      // Equal centres leave no interval to interpolate over. With `logs`, halfway between 10 and
      // 1000 gives 100 instead of 505; this branch needs positive values.
      if (xf == xd)
        grid[j][k] = vf;
      else if (logs)
        grid[j][k] = std::exp(LinInterp(c, xf, xd, std::log(vf), std::log(vd)));
      else
        grid[j][k] = LinInterp(c, xf, xd, vf, vd);
    }
  }
}

// Raising each value to at least 1e-300 gives zero and negative cells a finite logarithm, about
// -690.8.
ararofdoubleM Logarithms(const ararofdoubleM& grid) {
  ararofdoubleM out = CopyDoubleMatrix(grid);
  for (arofdoubleM& column : out)
    for (double& v : column) v = std::log(std::max(v, 1e-300));
  return out;
}

}  // namespace

// The reference leads to one string shared by the whole program, so an assignment to it changes
// the unit of later loads. The initial name holds no "mt", so metres apply until it is set.
std::string& ModelProgramName() {
  static std::string name = "quarvelin";
  return name;
}

// Units other than exactly "m" or "km" leave the lengths alone. A node at 2500 in an "m" file
// becomes 2.5 in kilometres.
double ModelLengthFactor(const std::string& units, bool programInKilometres) {
  if (units == "m" && programInKilometres) return 0.001;
  if (units == "km" && !programInKilometres) return 1000.0;
  return 1.0;
}

void ScaleModelLengths(Mod2dModel& m, double factor, bool withPoints) {
  // An exact comparison is enough, as ModelLengthFactor returns the literal 1.0 when nothing needs
  // converting.
  if (factor == 1.0) return;
  for (arofdoubleM* list : {&m.XNodes, &m.ZNodes, &m.SurfaceDepths})
    for (double& v : *list) v *= factor;
  m.TopoShift *= factor;
  if (!withPoints) return;
  for (arofcomplexM* list : {&m.GeoCoords, &m.Cutting})
    for (complex& p : *list) p = complex{p.re * factor, p.im * factor};
}

bool SameMesh(const Mod2dModel& m, const ModelSectionData& s) {
  return Near(m.XNodes, s.XNodes) && Near(m.ZNodes, s.ZNodes) &&
         Near(m.SurfaceDepths, s.SurfaceDepth) && m.TopoCoefficient == s.TopoDecay;
}

// Searches to the end without stopping: among "rho", "eta", "rho2" the part "rho" gives 2. Only
// the stored name is lower-cased, so `part` must be passed in lower case.
int LastParameterNamed(const Mod2dModel& m, const std::string& part) {
  int found = -1;
  for (std::size_t k = 0; k < m.Parameters.size(); ++k)
    if (Contains(LowerCaseAscii(m.Parameters[k].Name), part)) found = static_cast<int>(k);
  return found;
}

bool InterpolateModelOntoSection(const Mod2dModel& m, ModelSectionData& s, int paramMode,
                                 bool hasIP) {
  const int rho = LastParameterNamed(m, "rho");
  const int eta = hasIP ? LastParameterNamed(m, "eta") : -1;
  if (rho < 0 || s.LastColumn < 0) return false;
  if (SameMesh(m, s)) {
    SetParameterGrid(s, paramMode, kResistivity, m.Parameters[rho].Values);
    if (eta >= 0) SetParameterGrid(s, paramMode, kPolarizability, m.Parameters[eta].Values);
    return true;
  }
  // Starting from the current grid matters, because Interpolate leaves cells it cannot reach as
  // they were. Resistivity is interpolated in logarithms, polarizability directly.
  ararofdoubleM grid = ParameterGrid(s, paramMode, kResistivity);
  Interpolate(Resampled(m, m.Parameters[rho].Values, s.ZNodes), s, true, grid);
  SetParameterGrid(s, paramMode, kResistivity, grid);
  if (eta >= 0) {
    grid = ParameterGrid(s, paramMode, kPolarizability);
    Interpolate(Resampled(m, m.Parameters[eta].Values, s.ZNodes), s, false, grid);
    SetParameterGrid(s, paramMode, kPolarizability, grid);
  }
  return true;
}

ararofdoubleM InterpolatedParameterGrid(const Mod2dModel& m, int index, const ModelSectionData& s) {
  ararofdoubleM grid = ParameterGrid(s, 0, kResistivity);
  if (index < 0 || index >= static_cast<int>(m.Parameters.size()) || s.LastColumn < 0) return grid;
  const Mod2dParameter& p = m.Parameters[index];
  if (SameMesh(m, s)) return CopyDoubleMatrix(p.Values);
  const bool logs = Contains(LowerCaseAscii(p.Name), "rho");
  // Logarithms are resampled and interpolated, and the result turned back into values.
  const ararofdoubleM source = logs ? Logarithms(p.Values) : p.Values;
  ararofdoubleM result = logs ? Logarithms(grid) : grid;
  // `logs` is false because source and result already hold logarithms; true would take them twice.
  // The untouched cells of result are logarithms too, so the exponential below has to run over the
  // whole grid.
  Interpolate(Resampled(m, source, s.ZNodes), s, false, result);
  if (logs)
    for (arofdoubleM& column : result)
      for (double& v : column) v = std::exp(v);
  return result;
}

bool Load12dModel(const std::string& fileName, bool apply, ararofdoubleM& grid,
                  ModelSectionData& section, int paramMode, bool hasIP,
                  const std::function<int(const std::vector<std::string>&)>& choose) {
  Mod2dModel model;
  std::string error;
  if (!ReadMod2dFile(fileName, model, error)) {
    platform::ShowMessage(error, platform::MessageKind::Warning);
    return false;
  }
  const bool km = Contains(LowerCaseAscii(ModelProgramName()), "mt");
  ScaleModelLengths(model, ModelLengthFactor(model.Units, km), true);
  if (apply) {
    if (!InterpolateModelOntoSection(model, section, paramMode, hasIP)) {
      platform::ShowMessage("The model file " + fileName + " holds no resistivity (\"rho\").",
                            platform::MessageKind::Warning);
      return false;
    }
    return true;
  }
  // The first parameter is used when there is only one, when no chooser is given, and when the
  // answer lies outside the list, such as -1.
  int index = 0;
  if (model.Parameters.size() >= 2 && choose) {
    std::vector<std::string> names;
    for (const Mod2dParameter& p : model.Parameters) names.push_back(p.Name);
    index = choose(names);
    if (index < 0 || index >= static_cast<int>(names.size())) index = 0;
  }
  grid = InterpolatedParameterGrid(model, index, section);
  return true;
}

}  // namespace qv
