/*
 * Paints the triangles of a section into a raster image, with colour running between the corner
 * values. RenderSectionImage fixes the size, ImagePixelPositions scales the raw coordinates to it,
 * and RenderTriangles draws the shown triangles, using TexCoordOfValue to turn each corner value
 * into a position in the colour table. RenderTriangles builds that table only while TextureBuffer
 * is empty, so after a palette change BuildTexture has to run again.
 */
#include "sections/pseudo_image.h"

#include <algorithm>
#include <cmath>

namespace qv {

double PseudoSectionData::TexCoordOfValue(double value) const {
  // A logarithmic scale needs positive limits; without them the scale stays linear.
  double t;
  if (LogScale && ScaleMin > 0 && ScaleMax > 0)
    t = std::log(value / ScaleMin) / std::log(ScaleMax / ScaleMin);
  else
    t = (value - ScaleMin) / (ScaleMax - ScaleMin);
  // Values beyond the limits take the colours near the ends of the table, not its
  // outermost texels. A value the scale cannot place counts as below it.
  if (!(t == t)) return 0.01;
  // The NaN test comes first because std::clamp would let a NaN through. With linear limits 0 and
  // 200, a value of 50 gives 0.25, while 400 gives 2 and is cut to 0.99.
  return std::clamp(t, 0.01, 0.99);
}

void PseudoSectionData::BuildTexture() {
  ImagePalette.ColorTable = ImagePalette.BuildColorTable(SectionTextureSize - 1);
  TextureBuffer = ImagePalette.ColorTable.Clone();
}

void PseudoSectionData::RenderTriangles(RasterImage& image, const arofdoubleM& pixelX,
                                        const arofdoubleM& pixelY) {
  image.Reset(image.Width, image.Height, SectionImageClearColor);
  if (TextureBuffer.Length() == 0) BuildTexture();
  const int points = std::min({PointCount, Vertices.Length(), pixelX.Length(), pixelY.Length()});
  const int count = std::min(TriangleCount, Triangles.High());
  for (int t = 1; t <= count; ++t) {
    const TriangleRec& tri = Triangles[t];
    if (tri.Hidden) continue;
    RasterCorner corner[3];
    bool valid = true;
    for (int c = 0; c < 3; ++c) {
      const int v = tri.Vertex[c];
      // Points count from 1 and `points` is one past the last; a triangle with one bad corner is
      // dropped whole.
      if (v < 1 || v >= points) {
        valid = false;
        break;
      }
      corner[c] = {pixelX[v], pixelY[v], TexCoordOfValue(Vertices[v].Value)};
    }
    if (valid) DrawTexturedTriangle(image, corner[0], corner[1], corner[2], TextureBuffer);
  }
}

void ImagePixelPositions(const PseudoSectionData& section, int width, int height,
                         arofdoubleM& pixelX, arofdoubleM& pixelY) {
  const int n = std::min(section.PointCount, section.Vertices.Length());
  pixelX = arofdoubleM(n);
  pixelY = arofdoubleM(n);
  double xmin, xmax, zmin, zmax;
  if (!section.RawExtent(xmin, xmax, zmin, zmax)) return;
  // An extent of zero width gets scale 0, which puts its points at pixel 0 instead of dividing by
  // zero. For width 800 and x from 10 to 50, the scale is 20 and x = 30 lands at 400.
  const double sx = xmax > xmin ? width / (xmax - xmin) : 0.0;
  const double sz = zmax > zmin ? height / (zmax - zmin) : 0.0;
  for (int i = 1; i < n; ++i) {
    pixelX[i] = (section.Vertices[i].RawX - xmin) * sx;
    pixelY[i] = (section.Vertices[i].RawZ - zmin) * sz;
  }
}

RasterImage RenderSectionImage(PseudoSectionData& section, int width, int height) {
  RasterImage image;
  image.Width = std::max(width, 0);
  image.Height = std::max(height, 0);
  arofdoubleM px, py;
  ImagePixelPositions(section, image.Width, image.Height, px, py);
  section.RenderTriangles(image, px, py);
  return image;
}

}  // namespace qv
