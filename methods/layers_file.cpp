/*
 * Writes a layered model as text, parses such text back and turns the result into layers in one of
 * two ways. ApplyLayersFile resamples the file onto the node layout of an existing model, taken by
 * LayersTemplateOf, while ReadLayersFile keeps the file's own nodes. Both convert lengths between
 * metres and kilometres and work on the parsed content, whose error has to be checked first.
 * Writer and parser depend on the same line order, so a change to one needs the matching change in
 * the other.
 */
#include "methods/layers_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "dataio/readers/text_lines.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

// Changes only the letters A to Z, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return out;
}

bool Holds(std::string_view line, std::string_view key) {
  return line.find(key) != std::string_view::npos;
}

// "rho 100 150": the values in value text, single blanks between them.
std::string ValueLine(const char* key, const arofdoubleM& values) {
  std::string line = std::string(key) + " ";
  for (int i = 0; i < values.Length(); ++i) {
    if (i > 0) line += " ";
    line += FormatValue(values[i], 1, true);
  }
  return line + "\n";
}

std::string LimitsLine(double min, double max) {
  return "MinMax: " + DefaultRealText(min) + " " + DefaultRealText(max) + "\n";
}

// One number per node, each followed by a blank.
std::string NodeLine(const arofdoubleM& values) {
  std::string line;
  for (double v : values) line += DefaultRealText(v) + " ";
  return line + "\n";
}

// Whether the writer writes the parameter of this load slot.
bool SlotWritten(int slot, const LayersFileScene& scene) {
  // A parameter is written only when the scene has the survey it belongs to; slot 0 is written in
  // every case.
  switch (slot) {
    case 0:
      return true;
    case 1:
      return scene.HasIP;
    case 2:
      return scene.HasSRT;
    case 3:
      return scene.GravitySurvey;
    case 4:
      return scene.MagneticSurvey;
    default:
      return false;
  }
}

// x of node j of n spread over [a, b]; a single node in the middle.
double SpreadNode(double a, double b, int j, int n) {
  // The single node is a case of its own because n - 1 would be 0. Three nodes over [0, 10] fall
  // at 0, 5 and 10.
  return n == 1 ? (a + b) / 2 : a + (b - a) * j / (n - 1);
}

struct ParseError {
  int line;  // counted from 1
  std::string reason;
};

}  // namespace

std::string LayersFileText(const alayers& layers, const LayersFileScene& scene) {
  std::string text = std::string(LayersFileFirstLine) + "\n";
  text += scene.ProgramFileName + "\n";
  // The parser reads the unit back by looking for "km" in the third line.
  text += Holds(Lower(scene.ProgramFileName), "mt") ? "units: km\n" : "units: m\n";
  text += "NumLay: " + std::to_string(layers.Length()) + "\n";
  const double a =
      layers.Length() > 1 && !layers[1].Boundary.IsEmpty() ? layers[1].Boundary[0].re : 0.0;
  const double b =
      layers.Length() > 1 && !layers[1].Boundary.IsEmpty() ? layers[1].Boundary.back().re : 0.0;
  // ReadLayersFile takes the numbers of this fifth line by position: x range at 0 and 1, bottom at
  // 2, shift at 3. The coordinates therefore have to stay at the end.
  text += "MinMaxX: " + DefaultRealText(a) + " " + DefaultRealText(b) +
          " logbottom: " + DefaultRealText(scene.BottomValue) +
          " topo_shift: " + DefaultRealText(scene.TopoShift) + " geocoord: ";
  for (std::size_t i = 0; i < scene.GeoCoords.size(); ++i) {
    if (i > 0) text += " ";
    text += FormatValue(scene.GeoCoords[i], 1, true);
  }
  text += "\n";
  for (int l = 0; l < layers.Length(); ++l) {
    const layer& lay = layers[l];
    text += "bound" + std::to_string(l + 1) + "\n";
    // The first block holds the surface on the mesh and has no limits line; the parser expects
    // limits only from the second block on.
    if (l == 0) {
      text += NodeLine(scene.MeshX);
      text += NodeLine(scene.SurfaceZ);
    } else {
      arofdoubleM x(lay.Boundary.Length()), z(lay.Boundary.Length());
      for (int j = 0; j < lay.Boundary.Length(); ++j) {
        x[j] = lay.Boundary[j].re;
        z[j] = lay.Boundary[j].im;
      }
      text += NodeLine(x);
      text += NodeLine(z);
      text += LimitsLine(lay.BoundaryMin, lay.BoundaryMax);
    }
    for (const LayersFileField& field : LayersFileFields) {
      if (field.LoadSlot < 0 || !SlotWritten(field.LoadSlot, scene)) continue;
      text += ValueLine(field.Key, lay.Values[field.LoadSlot]);
      text += LimitsLine(lay.ParLimits[field.LoadSlot].re, lay.ParLimits[field.LoadSlot].im);
    }
  }
  return text;
}

// The factor turns file lengths into the program's unit: 1500 from a file in metres becomes 1.5 in
// a program that works in kilometres.
double LayersFileLengthFactor(bool programInKilometres, bool fileInKilometres) {
  if (programInKilometres == fileInKilometres) return 1.0;
  return programInKilometres ? 0.001 : 1000.0;
}

LayersFileContent ParseLayersText(const std::vector<std::string>& lines,
                                  const std::string& fileName, int line5Numbers) {
  // Text without the marker in its first line comes back unrecognised and without an error, so a
  // caller can tell a foreign file from a damaged one.
  LayersFileContent content;
  if (lines.empty() || !Holds(Lower(lines[0]), "vesklay")) return content;
  content.Recognised = true;
  const int count = static_cast<int>(lines.size());
  auto parse = [&]() -> ParseError {
    if (count < 5) return {count + 1, "the header ends early"};
    content.Kilometres = Holds(Lower(lines[2]), "km");
    // Checked before the conversion to int. Non-integers are refused, and 30 lines allow at most
    // 10 layers, so an absurd count cannot start a long loop.
    const arofdoubleM layerCount = SplitToDoubles(lines[3], 0);
    // Every block takes at least three lines.
    if (layerCount.IsEmpty() || layerCount[0] < 1 || layerCount[0] != std::floor(layerCount[0]) ||
        layerCount[0] > count / 3.0)
      return {4, "the layer count does not fit the file"};
    const int layersInFile = static_cast<int>(layerCount[0]);
    content.Line5 = SplitToDoubles(lines[4], 0);
    // The caller says how many numbers it will index later; ReadLayersFile asks for 4.
    if (content.Line5.Length() < line5Numbers) return {5, "the x range is missing"};
    int i = 5;
    for (int l = 0; l < layersInFile; ++l) {
      const std::string bound = "bound" + std::to_string(l + 1);
      if (i >= count) return {i + 1, "the file ends before " + bound};
      if (!Holds(lines[i], "bound")) return {i + 1, bound + " was expected"};
      // The x and z lines are both needed, so i + 2 must still be inside the file before either is
      // read.
      if (i + 2 >= count) return {count + 1, "the nodes of " + bound + " are missing"};
      LayersFileBlock block;
      block.X = SplitToDoubles(lines[i + 1], 0);
      block.Z = SplitToDoubles(lines[i + 2], 0);
      if (block.X.IsEmpty()) return {i + 2, "no x values"};
      if (block.Z.Length() != block.X.Length())
        return {i + 3, "the z values do not match the x values"};
      // i now stands behind the heading, x and z lines. For the first block, with its heading at
      // index 5, that is index 8.
      i += 3;
      if (l > 0) {
        const arofdoubleM limits = i < count ? SplitToDoubles(lines[i], 0) : arofdoubleM();
        if (limits.Length() < 2) return {i + 1, "the boundary limits are missing"};
        block.BoundaryMin = limits[0];
        block.BoundaryMax = limits[1];
        ++i;
      }
      // The number of parameters is not stored, so the block runs until the next heading or the
      // end of the file. Unknown lines are skipped one by one, whereas a known key takes two
      // lines, values and limits.
      while (i < count && !Holds(lines[i], "bound")) {
        const auto* field =
            std::find_if(LayersFileFields.begin(), LayersFileFields.end(),
                         [&](const LayersFileField& f) { return Holds(lines[i], f.Key); });
        if (field == LayersFileFields.end()) {
          ++i;
          continue;
        }
        LayersFileValues values;
        values.Field = static_cast<int>(field - LayersFileFields.begin());
        values.Values = SplitToDoubles(lines[i], 0);
        if (values.Values.IsEmpty())
          return {i + 1, std::string("no values on the ") + field->Key + " line"};
        const arofdoubleM limits = i + 1 < count ? SplitToDoubles(lines[i + 1], 0) : arofdoubleM();
        if (limits.Length() < 2)
          return {i + 2, std::string("the limits of ") + field->Key + " are missing"};
        values.Min = limits[0];
        values.Max = limits[1];
        block.Parameters.push_back(std::move(values));
        i += 2;
      }
      content.Blocks.push_back(std::move(block));
    }
    return {0, ""};
  };
  const ParseError error = parse();
  if (error.line > 0) {
    // Blocks read before the fault are dropped, so a damaged file does not yield half a model.
    content.Blocks.clear();
    content.Error = "The layers file " + fileName + " is damaged at line " +
                    std::to_string(error.line) + ": " + error.reason + ".";
  }
  return content;
}

LayersFileContent ParseLayersFile(const std::string& fileName, int line5Numbers) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    LayersFileContent content;
    // Marked as recognised although nothing was read, so that the failure is reported and not
    // taken for a foreign file.
    content.Recognised = true;
    content.Error = "The layers file " + fileName + " could not be read.";
    return content;
  }
  return ParseLayersText(*lines, fileName, line5Numbers);
}

// Returns an empty string on success and leaves out untouched on failure. Two boundary nodes are
// the minimum because the x range is taken from the first and the last; parameter counts are
// raised to at least 1.
std::string LayersTemplateOf(const alayers& current, LayersTemplate& out) {
  if (current.Length() < 2 || current[1].Boundary.Length() < 2)
    return "Load layers needs a layered model of at least two layers.";
  out.X1 = current[1].Boundary[0].re;
  out.X2 = current[1].Boundary.back().re;
  out.GeometryNodes = current[1].Boundary.Length();
  out.ParNodesFirst = std::max(1, static_cast<int>(current[0].ParNodeCount));
  out.ParNodesOthers = std::max(1, static_cast<int>(current[1].ParNodeCount));
  return {};
}

// Needs at least two numbers in Line5 and a template accepted by LayersTemplateOf. With shift 100
// and factor 1000 a file x of 0.5 becomes 600, while a depth of 0.02 becomes 20.
void ApplyLayersFile(const LayersFileContent& file, const LayersTemplate& geometry, double shift,
                     double factor, alayers& built) {
  const double xa = shift + factor * file.Line5[0];
  const double xb = shift + factor * file.Line5[1];
  // Surplus blocks are ignored, and surplus layers of built keep what they had.
  const int layers = std::min(built.Length(), static_cast<int>(file.Blocks.size()));
  const int g = geometry.GeometryNodes;
  for (int l = 0; l < layers; ++l) {
    const LayersFileBlock& block = file.Blocks[l];
    layer& lay = built[l];
    arofdoubleM x(block.X.Length()), z(block.X.Length());
    for (int j = 0; j < x.Length(); ++j) {
      x[j] = shift + factor * block.X[j];  // the shift moves the profile, not the depths
      z[j] = factor * block.Z[j];
    }
    if (l > 0) {
      lay.BoundaryMin = factor * block.BoundaryMin;
      lay.BoundaryMax = factor * block.BoundaryMax;
    }
    lay.Boundary = arofcomplexM(g);
    // Nodes of the resampled boundary do not correspond to the old ones, so no fixed flag is
    // carried over.
    lay.BoundaryFixed = arofboolM(g, false);
    for (int j = 0; j < g; ++j) {
      const double xj = SpreadNode(geometry.X1, geometry.X2, j, g);
      lay.Boundary[j] = complex{xj, InterpolateXY(x, z, xj)};
    }
    const int p = l == 0 ? geometry.ParNodesFirst : geometry.ParNodesOthers;
    lay.ParNodeCount = p;
    for (const LayersFileValues& values : block.Parameters) {
      const int slot = LayersFileFields[values.Field].LoadSlot;
      if (slot < 0) continue;
      const int m = values.Values.Length();
      arofdoubleM at(m);
      // The file stores no positions for parameter values; they are taken as evenly spread over
      // its x range, then interpolated at the template's nodes. A single value sits in the middle.
      for (int j = 0; j < m; ++j) at[j] = SpreadNode(xa, xb, j, m);
      lay.Values[slot] = arofdoubleM(p);
      for (int j = 0; j < p; ++j)
        lay.Values[slot][j] =
            InterpolateXY(at, values.Values, SpreadNode(geometry.X1, geometry.X2, j, p));
      // Fixed flags survive when the node count is unchanged; otherwise they would no longer match
      // the values, and all are released.
      if (lay.ValueFixed[slot].Length() != p) lay.ValueFixed[slot] = arofboolM(p, false);
      lay.ParLimits[slot] = complex{values.Min, values.Max};
    }
  }
}

// On failure the result holds no layers. Its Error is empty for an unrecognised file and filled
// for an unreadable or damaged one.
LayersImport ReadLayersFile(const std::string& fileName, bool programInKilometres) {
  LayersImport result;
  const LayersFileContent file = ParseLayersFile(fileName, 4);
  if (!file.Recognised || !file.Error.empty()) {
    result.Error = file.Error;
    return result;
  }
  const double f = LayersFileLengthFactor(programInKilometres, file.Kilometres);
  result.TopoShift = f * file.Line5[3];
  result.Bottom = f * file.Line5[2];
  result.Layers = alayers(static_cast<int>(file.Blocks.size()));
  for (int l = 0; l < result.Layers.Length(); ++l) {
    const LayersFileBlock& block = file.Blocks[l];
    layer& lay = result.Layers[l];
    lay.Boundary = arofcomplexM(block.X.Length());
    for (int j = 0; j < block.X.Length(); ++j)
      lay.Boundary[j] = complex{f * block.X[j], f * block.Z[j]};
    lay.BoundaryFixed = arofboolM(block.X.Length(), false);
    for (const LayersFileValues& values : block.Parameters) {
      const LayersFileField& field = LayersFileFields[values.Field];
      // Cloned so that the layer owns its values and does not share them with the parsed content.
      lay.Values[field.ImportSlot] = values.Values.Clone();
      lay.ParNodeCount = values.Values.Length();
      // The key is kept as the slot's name, the form that LayersImportLabel expects.
      result.SlotNames[field.ImportSlot] = field.Key;
    }
    for (int s = 0; s < LayerParameterKinds; ++s)
      lay.ValueFixed[s] = arofboolM(lay.Values[s].Length(), false);
  }
  return result;
}

// In the Symbol font the letters s, r, h and c appear as sigma, rho, eta and chi. A name without a
// symbol is shown as it is.
std::string LayersImportLabel(const std::string& slotName) {
  const std::string unit = "<font name=arial size=-3>m";
  if (slotName == "vel") return "<font name=arial>V" + unit;
  if (slotName == "grav") return "<font name=symbol>s" + unit;
  if (slotName == "rho") return "<font name=symbol>r" + unit;
  if (slotName == "eta") return "<font name=symbol>h" + unit;
  if (slotName == "mag") return "<font name=symbol>c" + unit;
  return "<font name=arial>" + slotName + unit;
}

}  // namespace qv
