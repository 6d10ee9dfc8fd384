#pragma once

class QPainter;

namespace qv {

struct ScenePicture;

// The 3D view drawn through OpenGL with a depth buffer. `painter` paints on an OpenGL
// device (the view's host widget or a framebuffer) with a context current. The painter
// draws the background, the axes' frame, the map and the colour bar; the faces of the
// rows, the borehole columns and curves go to OpenGL, coloured through the palette as a
// texture, and the depth buffer decides what covers what, so that crossing sections and
// the slice meet where they cross whatever the order of their faces. See-through drawing
// keeps the faces' order by distance (farthest first) with blending and without writing
// the depth, over the opaque columns and curves.
void DrawSceneGL(QPainter& painter, const ScenePicture& picture);

}  // namespace qv
