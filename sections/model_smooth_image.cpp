#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

// The smooth model picture: every cell shaded from the values at its four corners
// through the colour table, as four triangles meeting at its centre, by the software
// rasteriser of the section images. With the depth of investigation as transparency
// each node is as opaque as 1 - tanh(π·d⁶), d its depth-of-investigation value, so
// the model fades out where the data no longer see it.
namespace qv {
namespace {

// The four cells around node (i, j) of a [column][row] grid, indexes clamped to it.
template <class Combine>
ararofdoubleM AroundNodes(const ararofdoubleM& grid, Combine&& combine) {
  const int columns = grid.Length();
  const int rows = columns > 0 ? grid[0].Length() : 0;
  ararofdoubleM nodes(columns > 0 && rows > 0 ? columns + 1 : 0);
  for (int i = 0; i < nodes.Length(); ++i) {
    nodes[i] = arofdoubleM(rows + 1);
    for (int j = 0; j <= rows; ++j) {
      double cells[4];
      int n = 0;
      for (int c : {i - 1, i})
        for (int r : {j - 1, j}) {
          const arofdoubleM& column = grid[std::clamp(c, 0, columns - 1)];
          cells[n++] = column.IsEmpty() ? 0.0 : column[std::clamp(r, 0, column.High())];
        }
      nodes[i][j] = combine(cells);
    }
  }
  return nodes;
}

double Mean(const double (&v)[4]) {
  return (v[0] + v[1] + v[2] + v[3]) / 4.0;
}

}  // namespace

void ModelSectionData::BuildColorLookup() {
  LookupColors = Palette.ColorTable.Clone();
  ColorLookup = Palette.ColorTable.Clone();
}

void ModelSectionData::ClearColorLookup() {
  FreeColorLookup();
  RenderImage();
  PublishImage();
}

void ModelSectionData::RebuildColorLookup() {
  BuildColorLookup();
  RenderImage();
  PublishImage();
}

ararofdoubleM ModelSectionData::NodeValues() const {
  if (ValueLayers.IsEmpty()) return {};
  const double zone = SignedLogZone;
  switch (ScaleModeInUse()) {
    case 1:
      return AroundNodes(ValueLayers[0], [](const double(&v)[4]) {
        return std::exp((std::log(v[0]) + std::log(v[1]) + std::log(v[2]) + std::log(v[3])) / 4);
      });
    case 2:
      return AroundNodes(ValueLayers[0], [zone](const double(&v)[4]) {
        double s = 0.0;
        for (double x : v) s += SignedLog10(x, zone);
        return SignedExp10(s / 4, zone);
      });
    default:
      return AroundNodes(ValueLayers[0], Mean);
  }
}

void ModelSectionData::RenderImage() {
  if (ColorLookup.IsEmpty()) BuildColorLookup();
  ModelImage.Reset(ModelImage.Width, ModelImage.Height, SectionImageClearColor);
  DrawCellsSmooth();
}

void ModelSectionData::DrawCellFan(const RasterCorner (&k)[4], bool blended) {
  RasterCorner centre;
  for (const RasterCorner& c : k) {
    centre.X += c.X / 4;
    centre.Y += c.Y / 4;
    centre.T += c.T / 4;
  }
  centre.A = (k[0].A + k[1].A + k[2].A + k[3].A) / 4;
  for (int i = 0; i < 4; ++i) {
    if (blended)
      DrawBlendedTriangle(ModelImage, centre, k[i], k[(i + 1) % 4], ColorLookup);
    else
      DrawTexturedTriangle(ModelImage, centre, k[i], k[(i + 1) % 4], ColorLookup);
  }
}

void ModelSectionData::DrawCellsSmooth() {
  const ModelSectionHost& host = TheHost();
  const bool cells = !LayeredMode || (host.LayersTransparent() && !ImportedLayers);
  if (cells && !ValueLayers.IsEmpty() && !ValueLayers[0].IsEmpty()) {
    const ararofdoubleM& model = ValueLayers[0];
    const int columns = std::min({LastColumn, XNodes.Length() - 2, model.High()});
    const int rows = std::min({LastRow, ZNodes.Length() - 2, model[0].High()});

    // The depth of investigation counts only when its grid fits the model.
    ararofdoubleM opacity;
    if (host.DoiTransparency() && !LayeredMode) {
      const ararofdoubleM doi = host.DepthOfInvestigation();
      bool fits = doi.Length() == model.Length();
      for (int c = 0; fits && c < doi.Length(); ++c) fits = doi[c].Length() == model[c].Length();
      if (fits)
        opacity = AroundNodes(doi, [](const double(&v)[4]) {
          const double d = Mean(v);
          return 1.0 - std::tanh(std::numbers::pi * std::pow(d, 6));
        });
    }
    const bool blended = !opacity.IsEmpty();

    const ararofdoubleM nodes = NodeValues();
    for (int c = 0; c <= columns; ++c)
      for (int r = 0; r <= rows; ++r) {
        RasterCorner k[4];
        const int ci[4] = {c, c + 1, c + 1, c};
        const int ri[4] = {r, r, r + 1, r + 1};
        for (int n = 0; n < 4; ++n) {
          k[n].X = XToImage(XNodes[ci[n]]);
          k[n].Y = ZToImage(NodeZ(ci[n], ri[n]));
          k[n].T = ScalePosition(nodes[ci[n]][ri[n]]);
          k[n].A = blended ? opacity[ci[n]][ri[n]] : 1.0;
        }
        DrawCellFan(k, blended);
      }
  }
  if (LayeredMode) DrawLayersSmooth();
}

}  // namespace qv
