/*
 * Rebuilds the layered model from a layers file on a working copy of the form, then writes form
 * and section together at the end. The node counts come from the section's present layers, so a
 * section without a usable model is refused before the file is looked at.
 */
#include "mainwindow/layers_load.h"

#include <algorithm>

#include "sections/model_section_data.h"

namespace qv {

std::string LoadLayersIntoModel(LayeredModelForm& constructor, const LayersFileContent& file,
                                const std::string& fileName, double shift,
                                bool programInKilometres) {
  if (!constructor.Section) return "There is no model section for the layers.";
  LayersTemplate geometry;
  const std::string noModel = LayersTemplateOf(constructor.Section->Layers, geometry);
  if (!noModel.empty()) return noModel;
  const int inFile = static_cast<int>(file.Blocks.size());
  // A file of 12 layers is cut to 10 and accepted; a file of 1 is raised to 2, which exceeds
  // `inFile` and is refused below.
  const int layers = std::clamp(inFile, 2, 10);
  if (layers > inFile)
    return "The layers file " + fileName + " holds " + std::to_string(inFile) +
           " layer; at least two are needed.";

  LayeredModelForm built = constructor;
  // The counts are set ahead of BuildLayers, whose result must hold exactly `layers` layers.
  built.SpinEdit1 = layers;
  built.SpinEdit6 = geometry.ParNodesFirst;
  built.SpinEdit4 = geometry.ParNodesOthers;
  built.SpinEdit3 = geometry.GeometryNodes;
  built.BuildLayers();
  if (built.Layers.Length() != layers) return "The layered model could not be built on this mesh.";
  ApplyLayersFile(file, geometry, shift,
                  LayersFileLengthFactor(programInKilometres, file.Kilometres), built.Layers);
  const std::string fault = LayeredModelFault(built.Layers);
  if (!fault.empty()) return "The layers file " + fileName + " gives no usable model: " + fault;

  constructor.SpinEdit1 = built.SpinEdit1;
  constructor.SpinEdit6 = built.SpinEdit6;
  constructor.SpinEdit4 = built.SpinEdit4;
  constructor.SpinEdit3 = built.SpinEdit3;
  constructor.Layers = built.Layers;
  constructor.Section->Layers = CopyLayers(constructor.Layers);
  return {};
}

}  // namespace qv
