/*
 * Shows one model section in a floating tool window and draws its picture only inside
 * ImportOutline. The constructor hooks the section's mouse and picture drawing; at each drawing
 * the outline is turned into pixels through the current axes, so it follows a change of scale. A
 * mouse release goes to the section first and then, with Ctrl held, to SameScale.
 */
#include "modeltools/ui/imported_model_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "sections/ui/model_section.h"

namespace qv {

TImpform::TImpform(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("Impform");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TModelSection2d1 = new TTModelSection2d(this);
  TModelSection2d1->setObjectName("TModelSection2d1");
  TModelSection2d1->ZoomEnabled = false;
  TModelSection2d1->Panning = platform::PanMode::None;
  layout->addWidget(TModelSection2d1);
  TModelSection2d1->OnMouseUp = [this](QMouseEvent& event) {
    TModelSection2d1->HandleMouseUp(event);
    TModelSection2d1MouseUp(event);
  };
  // Only the part inside the outline is drawn; the clip ends with the picture.
  TModelSection2d1->ImageTool->OnBeforeDraw = [this](platform::ChartImageTool&, QPainter& painter) {
    // Saved before the return for an empty outline, because OnAfterDraw restores in either case
    // and the pair must balance.
    painter.save();
    if (ImportOutline.IsEmpty()) return;
    painter.setClipRegion(QRegion(OutlinePixels().toPolygon()),
                          painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  };
  TModelSection2d1->ImageTool->OnAfterDraw = [](platform::ChartImageTool&, QPainter& painter) {
    painter.restore();
  };
  resize(578, 251);
}

// The section is a child widget, deleted only after this class's own members are gone, so the
// handlers that use them are taken off first.
TImpform::~TImpform() {
  TModelSection2d1->OnMouseUp = nullptr;
  TModelSection2d1->ImageTool->OnBeforeDraw = nullptr;
  TModelSection2d1->ImageTool->OnAfterDraw = nullptr;
}

void TImpform::CentreOn(const QWidget& over) {
  const QRect frame = over.frameGeometry();
  move(frame.center() - QPoint(width() / 2, height() / 2));
}

QPolygonF TImpform::OutlinePixels() const {
  QPolygonF polygon;
  for (int i = 0; i < ImportOutline.Length(); ++i)
    polygon << QPointF(TModelSection2d1->BottomAxis().ValueToPixel(ImportOutline[i].re),
                       TModelSection2d1->LeftAxis().ValueToPixel(ImportOutline[i].im));
  return polygon;
}

void TImpform::TModelSection2d1MouseUp(QMouseEvent& event) {
  if ((event.modifiers() & Qt::ControlModifier) && SameScale) SameScale(*TModelSection2d1);
}

}  // namespace qv
