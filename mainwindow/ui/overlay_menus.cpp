// "G-Res plot": the readings' resistances against their geometric factors in a window
// of their own; the water drawn over the model section; the release of the contour
// view's traced isoline; the user's cutting line dialog.

#include "mainwindow/ui/overlay_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/user_cutting_form.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/resistance_plot_window.h"
#include "presentation/water_body.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

// GResplot1Click asks ProgramWindow for this same string, so the two must change together; a
// lookup that yields no Tkrplot makes the click do nothing.
void RegisterOverlayWindows() {
  RegisterWindowFactory("Tkrplot", [] { return new Tkrplot; });
}

TOverlayMenus::TOverlayMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("OverlayMenus1");
  QMenu* viewMenu = BarMenu(form_.menuBar(), "View1", "View");
  GResplot1 = AddItem(viewMenu, "GResplot1", "G-Res plot");
  connect(GResplot1, &QAction::triggered, this, [this] { GResplot1Click(); });

  // The handler already bound is copied and called after the water, so the colour bar is painted
  // on top of it. Assigning the new handler without this chain would drop the bar.
  const auto colorBar = form_.TModelSection2d1->OnAfterDraw;
  form_.TModelSection2d1->OnAfterDraw = [this, colorBar](QPainter& painter) {
    drawwater(*form_.TModelSection2d1, painter);
    if (colorBar) colorBar(painter);
  };
  form_.PseudoSection2d3->OnMouseUp = [this](QMouseEvent&) { PseudoSection2d3MouseUp(); };
}

void TOverlayMenus::GResplot1Click() {
  auto* window = qobject_cast<Tkrplot*>(ProgramWindow("Tkrplot"));
  if (!window || !form_.flags.HasData) return;
  window->Draw(form_.data.Sources);
  window->show();
}

// The outline comes from the model section's nodes, but pixels come from the axes of the chart
// passed in, so the polygon chart can have the same water drawn at its own scale.
void TOverlayMenus::drawwater(platform::Chart& chart, QPainter& painter) {
  const TTModelSection2d& model = *form_.TModelSection2d1;
  if (chart.isHidden()) return;
  const std::vector<complex> outline =
      WaterBodyOutline(model.XNodes, model.SurfaceDepth, form_.raw.WaterLevel, form_.frame.WaterSurfaceDepth);
  if (outline.empty()) return;
  // The adjusted rectangle keeps the fill one pixel off the plot's left and top edges.
  const QRectF clip =
      model.ImageTool->ImageRect().intersected(chart.PlotRectF().adjusted(1.0, 1.0, 0.0, 0.0));
  QPolygonF polygon;
  for (const complex& p : outline)
    polygon << QPointF(chart.BottomAxis().ValueToPixel(p.re), chart.LeftAxis().ValueToPixel(p.im));
  painter.save();
  painter.setClipRect(clip, Qt::IntersectClip);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::blue);
  painter.drawPolygon(polygon);
  painter.restore();
}

void TOverlayMenus::PseudoSection2d3MouseUp() {
  // Deleting a null pointer does nothing, so a release without a traced line is harmless; the
  // reset to null keeps the next release from deleting the same series twice.
  delete form_.BoundaryMenus1->IsolineSeries;
  form_.BoundaryMenus1->IsolineSeries = nullptr;
  form_.PseudoSection2d3->MouseHeld = false;
  form_.PseudoSection2d3->Invalidate();
}

void TOverlayMenus::ShowUserCuttingDialog() {
  auto* dialog = qobject_cast<Tctngfrm*>(ProgramWindow("Tctngfrm"));
  if (!dialog || !form_.flags.HasModel) return;
  // The dialog gets pointers into the form's own state, so its edits are already there when the
  // modal call returns.
  dialog->Cutting = &form_.cut;
  dialog->Sources = &form_.data.Sources;
  dialog->ShowModelSection(*form_.TModelSection2d1);
  dialog->ShowUserLine();
  form_.RunModelToolDialog(*dialog);
  // One point cannot cut anything: a line of length 1 in user mode ends as NoCutting, while the
  // other modes stay as they were.
  if (form_.cut.UserCuttingPolygon.Length() < 2 && form_.cut.Mode == CutMode::UserDefined)
    form_.cut.Mode = CutMode::NoCutting;
  form_.RefreshModelView();
}

}  // namespace qv
