#pragma once

#include <string>

#include "layered/layered_model.h"
#include "methods/layers_file.h"

// "Load layers": a checked layers file put onto the model section's layered model.
namespace qv {

// Rebuilds the layered model of `constructor` with the file's layer count (held to 2 ..
// 10) and the current model's boundary and parameter nodes, puts the file on it (x
// moved by `shift`, lengths in the program's unit) and hands it to the section. The
// model is built aside and replaces the current one only when everything fits; empty
// on success, else the reason (and nothing changed).
std::string LoadLayersIntoModel(LayeredModelForm& constructor, const LayersFileContent& file,
                                const std::string& fileName, double shift,
                                bool programInKilometres);

}  // namespace qv
