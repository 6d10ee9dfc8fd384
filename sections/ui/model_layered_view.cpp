/*
 * Draws the layered model's labels and nodes into the picture and edits the model with the mouse.
 * Drawing works in image coordinates, hit testing in chart pixels. A press records what it hit in
 * LayerHitKind, LayerHitLayer and LayerHitIndex. The release acts only if LayerHitKind is still 0,
 * a grabbed node. Locking, value entry and node moves finish with DrawCells to show the result.
 */
#include <QFontMetricsF>
#include <algorithm>

#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

// The layered model on the model-section chart: the value labels and the boundary
// nodes drawn over the picture, and the mouse in layered edit mode (drag, lock, type).
namespace qv {
namespace {

constexpr int kNodeRadius = 2;

}  // namespace

void TTModelSection2d::DrawLayerLabels(QImage& picture) const {
  if (Layers.IsEmpty() || picture.isNull()) return;
  const ModelSectionHost& host = TheHost();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (host.LayerLabelsDrawn()) {
    platform::ChartFont font;
    font.name = QStringLiteral("Small fonts");
    font.size = 6;
    const QFont qfont = font.ToQFont();
    painter.setFont(qfont);
    const QFontMetricsF metrics(qfont);
    const double height = metrics.height();
    for (const LayerLabel& label : LayerLabels(LeftAxis().Maximum())) {
      const QString text = QString::fromStdString(FormatValue(label.Value, 1, true));
      const double width = metrics.horizontalAdvance(text);
      // label.X is the anchor: for an anchor at 100 and a width of 30 the box starts at 70 when
      // right aligned, 85 when centred and 100 otherwise.
      double left = XToImage(label.X);
      if (label.Align == LabelAlign::Right) left -= width;
      if (label.Align == LabelAlign::Centre) left -= width / 2;
      const QRectF box(left, ZToImage(label.Z) - height / 2, width, height);
      painter.fillRect(box, label.Locked ? Qt::red : Qt::white);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), text);
    }
  }
  if (host.LayerEditMode() && !ImportedLayers) {
    // Starts at 1, so the boundary of layer 0 gets no node marks.
    for (int L = 1; L < Layers.Length(); ++L) {
      const layer& boundary = Layers[L];
      for (int j = 0; j < boundary.Boundary.Length(); ++j) {
        // BoundaryFixed may be shorter than Boundary; nodes past its end count as unlocked.
        const bool locked = j < boundary.BoundaryFixed.Length() && boundary.BoundaryFixed[j];
        const QColor color = locked ? Qt::red : Qt::black;
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawEllipse(
            QPointF(XToImage(boundary.Boundary[j].re), ZToImage(boundary.Boundary[j].im)),
            kNodeRadius, kNodeRadius);
      }
    }
  }
}

QPointF TTModelSection2d::ModelPointAt(const QPointF& pixel) const {
  const platform::ChartSeries* series = Series(0);
  const double x = series->PixelToX(pixel.x()), z = series->PixelToY(pixel.y());
  // A mouse position outside the model lands on its edge: with an extent of 0 to 100, x = 130
  // becomes 100. The min and max calls allow for extents stored in reverse.
  return {std::clamp(x, std::min(XMin, XMax), std::max(XMin, XMax)),
          std::clamp(z, std::min(ZMin, ZMax), std::max(ZMin, ZMax))};
}

bool TTModelSection2d::HandleLayeredMouseDown(QMouseEvent& event) {
  if (!LayeredMode || !SmoothMode || !TheHost().LayerEditMode() || ImportedLayers) return false;
  const platform::ChartSeries* series = Series(0);
  // Takes model coordinates to chart pixels, the units of the mouse position, so that the hit test
  // compares like with like.
  const auto toPixel = [series](double x, double z, double& px, double& py) {
    const QPointF p = series->ToPixel(x, z);
    px = p.x();
    py = p.y();
  };
  int index = -1, layerIndex = -1, kind = -1;
  const QPointF at = event.position();
  // Forgets the former hit first, so that a press that misses cannot leave a node for the next
  // release to move.
  LayerHitKind = LayerHitLayer = LayerHitIndex = -1;
  if (!HitTestLayers(at.x(), at.y(), toPixel, index, layerIndex, kind)) return false;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  // Nodes are taken with the left button, labels with the right, never with Shift.
  const Qt::MouseButton wanted = kind == 0 ? Qt::LeftButton : Qt::RightButton;
  if (event.button() != wanted || shift) return false;
  // Stored only once the button is accepted; after a press with the wrong button the kind stays -1
  // and the release does nothing.
  LayerHitKind = kind;
  LayerHitLayer = layerIndex;
  LayerHitIndex = index;

  if (kind == 1) {
    if (ctrl) {
      ToggleLayerValueLock(layerIndex, index);
      LayerHitKind = -1;
    } else {
      // The host's choice indexes Values directly, so it is forced into the valid range.
      const int chosen = std::clamp(TheHost().LayeredParameterKind(), 0, LayerParameterKinds - 1);
      const arofdoubleM& values = Layers[layerIndex].Values[chosen];
      const std::string shown = FormatValue(values[index], 1, true);
      // A cancelled box, or an entry that is no number, keeps the value.
      if (const auto answer = platform::InputBox("Set parameter", "", shown)) {
        const double value = StrToValue(*answer);
        if (value != NoValue) SetLayerValue(layerIndex, index, value);
      }
    }
    DrawCells();
    return true;
  }
  // Ctrl only toggles the lock. Setting the kind to -1 stops the release of this same click from
  // moving the node. Without Ctrl the model is unchanged until the release.
  if (ctrl) {
    ToggleBoundaryNodeLock(layerIndex, index);
    LayerHitKind = -1;
    DrawCells();
  }
  return true;
}

bool TTModelSection2d::HandleLayeredMouseUp(QMouseEvent& event) {
  if (LayerHitKind != 0) return false;
  const QPointF point = ModelPointAt(event.position());
  CursorX = point.x();
  CursorZ = point.y();
  // Only the depth is handed over, so the mouse's horizontal position does not enter the call.
  ReleaseLayerNode(CursorZ, event.modifiers() & Qt::AltModifier);
  DrawCells();
  return true;
}

}  // namespace qv
