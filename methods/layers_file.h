#pragma once

#include <array>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The layers file (".lay"): a layered model as text. After a header of five lines, one
// block per layer: "boundN", the boundary's x and z lines, for every layer but the
// first the "MinMax: " limits of its lower boundary, then per parameter a line of
// values ("rho 100 150") and its "MinMax: " limits. The first block holds the mesh x
// nodes and the surface instead of a boundary.
//
// Two readers: one resamples the file onto the current boundary and parameter nodes
// ("Load layers"), the other keeps the file's own nodes (the import of a layers file).
// Both read the file whole and check every count first, so a damaged file changes
// nothing and gets a message naming the line.
namespace qv {

inline constexpr const char* LayersFileFirstLine = "VeskLayers data ver 1.0";

// The parameter lines of a block. `LoadSlot` is the layer's parameter kind the writer
// writes and "Load layers" fills (-1: not written, not loaded); `ImportSlot` is the
// slot of the import reader, whose slots follow the order of the import windows.
struct LayersFileField {
  const char* Key;
  int LoadSlot;
  int ImportSlot;
};
inline constexpr std::array<LayersFileField, 7> LayersFileFields{{
    {"rho", 0, 0},
    {"eta", 1, 1},
    {"vel", 2, 4},
    {"grav", 3, 3},
    {"mag", 4, 2},
    {"vp", -1, 4},
    {"vs", -1, 5},
}};

// What the writer takes from the main window besides the layers.
struct LayersFileScene {
  std::string ProgramFileName;  // name and extension, no folder
  arofdoubleM MeshX;            // the model section's x nodes
  arofdoubleM SurfaceZ;         // the surface at every x node
  double BottomValue = 0.0;
  double TopoShift = 0.0;
  std::vector<double> GeoCoords;  // x, y, x, y ...
  bool HasIP = false;
  bool HasSRT = false;
  bool GravitySurvey = false;
  bool MagneticSurvey = false;
};

// The whole file as "Save layers" writes it.
std::string LayersFileText(const alayers& layers, const LayersFileScene& scene);

// Length factor of a file read by the program: 0.001 for a file in metres read by a
// program working in kilometres, 1000 the other way round, else 1.
double LayersFileLengthFactor(bool programInKilometres, bool fileInKilometres);

// One parameter line of a block with the limits of the line after it.
struct LayersFileValues {
  int Field = 0;  // index into LayersFileFields
  arofdoubleM Values;
  double Min = 0.0, Max = 0.0;
};

struct LayersFileBlock {
  arofdoubleM X, Z;  // as in the file, not scaled
  double BoundaryMin = 0.0, BoundaryMax = 0.0;
  std::vector<LayersFileValues> Parameters;  // in file order
};

// A file read and checked, nothing scaled yet.
struct LayersFileContent {
  bool Recognised = false;  // the first line names a layers file
  bool Kilometres = false;  // line 3 holds "km"
  arofdoubleM Line5;        // the numbers of the "MinMaxX: " line
  std::vector<LayersFileBlock> Blocks;
  std::string Error;  // why the file cannot be used; empty when it can
};

// Reads and checks a layers file. A file whose first line does not hold "vesklay" is
// not recognised (no error: both readers pass over it silently). Refused with a message
// naming the file and line: a layer count that is no whole number of at least 1 or
// more than the file's lines can hold, a "MinMaxX: " line with fewer than
// `line5Numbers` numbers, a block that does not start with "bound" or lacks its x, z or
// limits lines, x and z lines of different or no lengths, a parameter line without
// values or without its limits line, and a file that ends before its last block.
LayersFileContent ParseLayersFile(const std::string& fileName, int line5Numbers);
LayersFileContent ParseLayersText(const std::vector<std::string>& lines,
                                  const std::string& fileName, int line5Numbers);

// The current model's geometry that "Load layers" keeps: the x range and node count
// of layer 2's boundary and the parameter-node counts of layers 1 and 2.
struct LayersTemplate {
  double X1 = 0.0, X2 = 0.0;
  int GeometryNodes = 0;
  int ParNodesFirst = 0, ParNodesOthers = 0;
};
// Empty when the model has fewer than two layers or layer 2's boundary fewer than two
// nodes (the message is then given by the caller).
std::string LayersTemplateOf(const alayers& current, LayersTemplate& out);

// Puts a parsed file on a model freshly built with the template's counts (as many
// layers as the file's blocks or fewer): boundaries resampled onto the template's
// nodes (x moved by `shift`, lengths times `factor`), parameters onto each layer's
// nodes, limits taken over (parameter limits unscaled).
void ApplyLayersFile(const LayersFileContent& file, const LayersTemplate& geometry, double shift,
                     double factor, alayers& built);

// The import reader's result: the file's own nodes, the slot names found (empty for
// slots the file does not fill), the topography shift and the bottom value.
struct LayersImport {
  alayers Layers;
  std::array<std::string, LayerParameterKinds> SlotNames;
  double TopoShift = 0.0;
  double Bottom = 0.0;
  std::string Error;
};
LayersImport ReadLayersFile(const std::string& fileName, bool programInKilometres);

// The parameter caption of an import window for a slot name.
std::string LayersImportLabel(const std::string& slotName);

}  // namespace qv
