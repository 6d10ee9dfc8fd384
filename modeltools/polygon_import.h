#pragma once

#include <functional>
#include <string>

#include "modeltools/polygon_model_file.h"

// Putting a set of polygons into a model box: polygons keep their depth below the ground
// surface and follow the model's topography, parts outside the box are squeezed into a
// margin along its sides (a twentieth of its width) and bottom (a tenth of its depth),
// and border and surface nodes are joined to the model frame.
namespace qv {

// A fresh model on `model.box`: the frame (on `topography`, depths below the highest
// point, when it has a point), no polygons, no model lines.
void InitPolygonModel(PolygonChartModel& model, const arofcomplexM& topography);

// Rebuilds `model` inside its box, on `topography`, from the given nodes and groups
// (changed on the way: pass copies). Group 0 polygon 0 of the given groups is their
// frame; it must run through nodes 0 and 3 (the readers check this).
void FitPolygonsToBox(PolygonChartModel& model, const arofcomplexM& topography, Tnodes givenNodes,
                      AllSpolygon givenPolygons);

// The user's answer to "Cant normally insert polygons, change model size?".
enum class ResizeAnswer { Yes, No, Closed };

// Loads a polygon file into `model` (on `topography`): the block is read and checked
// first; then the box stays when it holds the file's nodes, or, with `askResize` set and
// the answer Yes, grows to hold them; the polygons are fitted into it and the file's
// model lines taken. False with `error` empty when the file holds no block, with `error`
// set when it is damaged; `model` is unchanged then.
bool LoadPolygonModel(PolygonChartModel& model, const arofcomplexM& topography,
                      const std::string& fileName, const PolygonReadOptions& options,
                      const std::function<ResizeAnswer()>& askResize, std::string& error);

// A new box (the top is kept): false when it equals the current one and `forced` is off.
// When the model has polygons the new box does not hold, `askResize` decides: Yes grows
// the box around them, No squeezes them into the new box, Closed starts an empty model.
bool ChangeModelBox(PolygonChartModel& model, const arofcomplexM& topography, bool forced,
                    const ModelBox& box, const std::function<ResizeAnswer()>& askResize);

// Halves every polygon edge with an inner end: one new inner node at the edge's midpoint,
// shared by every ring with that edge; node classes are then renewed. False (nothing
// changed) when no edge has an inner end.
bool AddEdgeNodes(PolygonChartModel& model);

}  // namespace qv
