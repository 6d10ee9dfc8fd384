#pragma once

#include <array>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The layered (boundary) model of the settings window "Settings", page "Start model":
// a stack of layers whose boundaries are polylines of movable nodes across the profile
// and whose parameters vary laterally through a few parameter nodes per layer. This is
// the window's state and operations without the window: the controls are plain fields
// that the window (layered/ui/layered_settings_window.h) copies to and from its widgets.
//
// Conventions: z grows downward as in the model section; boundary node j of n lies at
// x0 + (xN - x0) j / (n - 1) over the first and last mesh x node; parameter node k of
// n at x0 + |x0 - xN| k / (n - 1), a single node at the middle. Parameter kinds: 0
// resistivity, 1 polarizability (shown times the IP display factor), 2 velocity, 3
// density, 4 magnetic susceptibility, 5 spare.
namespace qv {

class ModelSectionData;

// What the layered model reads of the main window's state; the window copies it in
// before each operation.
struct LayeredContext {
  double minres0 = 0.1, maxres0 = 10000.0;  // resistivity limits of the inversion
  double minres1 = 0.0, maxres1 = 20.0;     // polarizability limits
  double StartResistivity = 100.0;
  double StartPolarizability = 0.0;
  bool HasIP = false;
  bool HasSRT = false;
  bool GravitySurvey = false;
  bool MagneticSurvey = false;
  double IPDisplayFactor = 1.0;
  std::int32_t ParamMode = 0;  // 0 resistivity, 1 polarizability active
  // The section's left-axis offset, added to every z an export writes ("Absolute
  // coordinates"), and the left axis' maximum (the bottom of the section shown;
  // NoValue: the model bottom).
  double AxisOffset = 0.0;
  double AxisMaximum = NoValue;
  // The mesh model kept while the section shows the layers, and the velocity grid
  // ([column][row]); read by LoadFromMesh.
  ararofdoubleM PolygonRho, PolygonEta, VelocityGrid;
};

// The reason a layered model cannot be used (empty when it can): fewer than two
// layers, boundaries of unequal or too few nodes, node x not ascending, a node count
// unlike its arrays, lock arrays of another length, or values, limits or nodes that
// are not finite. Models from projects and layers files pass through here before use.
std::string LayeredModelFault(const alayers& layers);

// Indexes of the nodes around x: (i, i + 1) for the last i with x strictly between
// them; a node at exactly x then sets lower to its index. -1 where none.
void FindBracketingNodes(const arofcomplexM& nodes, double x, int& lower, int& upper);

// The (x, value) nodes of one parameter of a layer over [x0, xN]; resistivity (kind 0)
// in the natural logarithm.
arofcomplexM ParameterProfile(const layer& l, int kind, double x0, double xN);

// The x of parameter node k of n over [x0, xN].
double ParameterNodeX(int k, int n, double x0, double xN);

class LayeredModelForm {
 public:
  LayeredModelForm();

  // ---- Accepted ranges of the grid's columns par, Pmin, Pmax, per kind (bounds
  // inclusive); kind 1 has no lower bound.
  static bool ValueAccepted(int kind, double value);

  // ---- State
  ModelSectionData* Section = nullptr;  // the main window's model section (not owned)
  LayeredContext Context;
  alayers Layers;
  double StartThickness = 2.0;
  double ThicknessFactor = 2.5;
  std::array<double, LayerParameterKinds> StartValues{};
  std::array<complex, LayerParameterKinds> KindLimits{};  // (min, max)
  bool ThicknessMode = true;  // the grid shows thicknesses "H"; false: depths "Z"
  int GridKind = -1;          // the kind the grid shows; -1 before it was filled

  // ---- Controls
  std::string Edit1 = "2";    // "  Start thickness"
  std::string Edit2 = "2.5";  // "  Thickness factor"
  std::string Edit3 = "100";  // "  Par value"
  int SpinEdit1 = 3;          // "  Layers number", 2 .. 10
  int SpinEdit3 = 10;         // "  Geometry nodes", 4 .. 100
  int SpinEdit6 = 5;          // "  Par nodes 1 layer", 1 .. 100
  int SpinEdit4 = 3;          // "  Par nodes 2-n layers", 1 .. 20
  int ComboIndex = 0;         // the kind shown
  bool ForZ = false;          // "for Z"
  std::array<std::string, 7> Headers{"N", "par", "Pmin", "Pmax", "H", "Hmin", "Hmax"};
  std::vector<std::vector<std::string>> Cells;  // [row][column], row 0 the headers' row

  // ---- Start model
  void ApplyLayerMode();
  void BuildLayers();
  void FillLayerGrid(int kind);
  void NewLayeredModel(int kind);

  // ---- Boundary accessors; row is the layer above the boundary (0 .. count - 2).
  double GetBoundaryValue(int row, int col) const;
  void SetBoundaryValue(int row, int col, double value);
  double GetBoundaryBase(int row, int col) const;
  void PlaceBoundaryBelow(int row, int col, double thickness);

  // ---- Handlers. Each returns whether the section's layered model was replaced.
  bool SpeedButton1Click();  // "Build"
  // The kind combo changed to ComboIndex (nothing while the window is hidden).
  bool ComboBox1Change(bool visible);
  void CheckBox1Click();
  // A grid edit of column c, row r to text v: true when accepted (the model is then
  // updated and handed to the section).
  bool AdvStringGrid1CellValidate(int c, int r, const std::string& v);

  // ---- On the mesh (layers_on_mesh.cpp)
  void FillMeshFromLayers();
  void SaveToMesh() { FillMeshFromLayers(); }
  ararofdoubleM LayersToGrid(int kind) const;
  double CellMeanValue(const arofcomplexM& cell, const std::vector<arofcomplexM>& profiles) const;
  // False with nothing changed when the section holds no usable layered model or the
  // kept mesh grids do not fit the mesh.
  bool LoadFromMesh();
  ararofdoubleM GetMeshGrid(int parameter) const;
  double BoundaryStep(int layerIndex, int node) const;
  // Fractional mesh row of z at x, or -1; the z of a fractional row at x.
  double MeshRowPosition(double z, double x) const;
  double MeshRowDepth(double r, double x) const;

  // ---- Helpers the exports share
  double SurfaceAt(double x) const;
  double ModelBottom() const;
  // The layer's outline: top left to right, then bottom right to left; the last
  // layer's bottom is its own boundary lowered to max(z + 100, model bottom + 10).
  arofcomplexM LayerOutline(int layerIndex) const;

 private:
  // The model is replaced by a deep copy in the section (and redrawn by the caller).
  void HandToSection();
  double ZAt(int layerIndex, int node) const;
  bool KindAvailable(int kind) const;
};

alayers CopyLayerArray(const alayers& source);

}  // namespace qv
