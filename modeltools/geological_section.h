#pragma once

#include <string>
#include <string_view>

#include "modeltools/polygon_model_file.h"
#include "presentation/background_picture.h"
#include "state/kept_models.h"

// The geological editor's drawing on disk and in the project: its section file (the
// picture's path and corners, as the main window writes them, an empty line, then the
// polygon block) and the editor's model as the project file keeps it.
namespace qv {

// The section file's text: the picture path, the corners, an empty third line and the
// polygon block, lines ending in CR LF.
std::string GeologicalSectionText(const std::string& picturePath, const PictureRect& corners,
                                  const PolygonChartModel& model, std::string_view programName);

// Writes the section file whole: a file of that name is replaced only once the new one
// is complete. False with `error` set when it cannot be written.
bool SaveGeologicalSection(const std::string& sectionFile, const std::string& picturePath,
                           const PictureRect& corners, const PolygonChartModel& model,
                           std::string_view programName, std::string& error);

// The picture beside a section file: the same name with ".bmp".
std::string SectionPictureName(const std::string& sectionFile);

// The editor's model as the project keeps it, and back. Back fails (the model is left
// as it was) when the kept model has no frame or a ring points past the nodes.
void KeepGeologicalModel(const PolygonChartModel& model, GeologicalEditorModel& kept);
bool RestoreGeologicalModel(const GeologicalEditorModel& kept, PolygonChartModel& model);

// The model box that "Model setup" asks for: false, with nothing to apply, unless left
// lies below right, neither is the no-value mark and the bottom is a number above 0.
bool ModelSetupBox(double left, double right, double bottom);

}  // namespace qv
