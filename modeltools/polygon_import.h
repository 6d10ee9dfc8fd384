#pragma once

#include "modeltools/polygon_model_file.h"

// Putting a set of polygons into a model box: polygons keep their depth below the ground
// surface and follow the model's topography, parts outside the box are squeezed into a
// margin along its sides (a twentieth of its width) and bottom (a tenth of its depth),
// and border and surface nodes are joined to the model frame.
namespace qv {

// A fresh model on `model.box`: the frame (on `topography`, depths below the highest
// point, when it has a point), no polygons, no model lines.
void InitPolygonModel(PolygonModel& model, const arofcomplexM& topography);

// Rebuilds `model` inside its box, on `topography`, from the given nodes and groups
// (changed on the way: pass copies). Group 0 polygon 0 of the given groups is their
// frame; it must run through nodes 0 and 3 (the readers check this).
void FitPolygonsToBox(PolygonModel& model, const arofcomplexM& topography, Tnodes givenNodes,
                      AllSpolygon givenPolygons);

}  // namespace qv
