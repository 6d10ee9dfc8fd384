#pragma once

#include <QRectF>
#include <functional>

#include "numeric/arrays.h"
#include "platform/chart/cursor_tool.h"

// The resolution cursor of the model views: a square around the mouse whose half-size
// 1.5 / sqrt(S) (model units) shows how finely the data resolve the model near the
// cell under the mouse, S being the cell's cumulative sensitivity from the last
// inversion.
namespace qv {

class ModelSectionData;

class ResolutionCursorTool : public platform::ChartCursorTool {
 public:
  // The grid [column][row] of cumulative sensitivities; empty when there is none.
  using SensitivityGrid = std::function<const ararofdoubleM&()>;

  ResolutionCursorTool(const ModelSectionData& section, SensitivityGrid grid,
                       platform::Chart* chart = nullptr);

  // The grid has one value per cell of the section.
  bool GridFitsSection() const;
  // Draws the last square again unchanged (the cursor stays where it was).
  bool Keep = false;
  // The square drawn last, in pixels; empty when none was drawn.
  QRectF LastSquare() const { return lastSquare_; }

  // Half-size of the square for sensitivity s; false where none can be drawn (s not
  // above 0 or not finite: the square would have no size).
  static bool HalfSize(double s, double& half);

  void DrawOverSeries(QPainter& painter) override;

 private:
  // The cell under (x, z) of the section, by its nodes and its surface.
  bool CellUnder(double x, double z, int& column, int& row) const;

  const ModelSectionData& section_;
  SensitivityGrid grid_;
  QRectF lastSquare_;
};

}  // namespace qv
