#pragma once

#include <QIcon>

// Pictures of the polygon and model-line edit modes for the tool buttons that choose
// them: the thing edited (a body, a sub-polygon, a node, a line) with a mark of what
// happens to it (added, deleted, moved, joined, split, divided).
namespace qv {

// The picture of edit mode `mode` (0 .. 11 polygons, 1001 .. 1008 model lines); an empty
// icon for any other code.
QIcon PolygonToolIcon(int mode);

}  // namespace qv
