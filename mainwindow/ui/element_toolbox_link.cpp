/*
 * Keeps the single toolbox window tied to one main window, whose project stores the elements, and
 * to one chart, on which they are drawn. Bind sets the first tie and AttachToChart the second, and
 * the functions here bind before they attach, so that changes reported from then on reach the
 * right project. Windows of other methods get an event filter that renews both ties on activation.
 * Without a toolbox window the functions do nothing to the elements.
 */
#include "mainwindow/ui/element_toolbox_link.h"

#include <QEvent>
#include <QPointer>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The model section when visible, else the model contour view, else the polygon chart.
platform::Chart* ShownSectionChart(TMainForm& form) {
  if (form.TModelSection2d1 && form.TModelSection2d1->isVisible()) return form.TModelSection2d1;
  if (form.PseudoSection2d3 && form.PseudoSection2d3->isVisible()) return form.PseudoSection2d3;
  if (form.PolygonChart1 && form.PolygonChart1->isVisible()) return form.PolygonChart1;
  return nullptr;
}

// The toolbox's elements become the project's, whenever they change.
void KeepElements(TMainForm& form, const Tmrkfrm& toolbox) {
  // The list is built afresh with cloned points, so later edits in the toolbox do not reach into
  // the project's copy.
  DynArray<ToolboxElement> kept;
  for (const comments& c : toolbox.Toolbox.Elements)
    kept.Append(ToolboxElement{c.kind, c.style, c.points.Clone(), c.text});
  form.kept.display.Toolbox = kept;
}

// The toolbox outlives main windows (tests make several): it keeps the last one's.
void Bind(TMainForm& form, Tmrkfrm& toolbox) {
  // There is one callback, so binding another window replaces the former one. The QPointer turns
  // it into a no-op once its window is gone.
  toolbox.ElementsChanged = [window = QPointer<TMainForm>(&form), &toolbox] {
    if (window) KeepElements(*window, toolbox);
  };
}

// Follows a window's activation.
class ToolboxBinding : public QObject {
 public:
  // The watched window is the parent, so the filter goes when the window goes; the form and the
  // chart may go earlier and are therefore held by QPointer.
  ToolboxBinding(TMainForm& form, QWidget& window, platform::Chart& chart)
      : QObject(&window), form_(&form), chart_(&chart) {
    setObjectName("ToolboxBinding");
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && form_ && chart_)
      if (Tmrkfrm* toolbox = ProgramElementToolbox()) {
        Bind(*form_, *toolbox);
        toolbox->AttachToChart(chart_);
      }
    // The event is observed, not consumed, so the window still handles its own activation.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<TMainForm> form_;
  QPointer<platform::Chart> chart_;
};

}  // namespace

void BindToolboxOnActivation(TMainForm& form, QWidget& window, platform::Chart& chart) {
  // A second filter would repeat the work at each activation. The first binding wins: a later call
  // with another chart for the same window is ignored.
  if (window.findChild<ToolboxBinding*>("ToolboxBinding", Qt::FindDirectChildrenOnly)) return;
  new ToolboxBinding(form, window, chart);
}

Tmrkfrm* ProgramElementToolbox() {
  return qobject_cast<Tmrkfrm*>(ProgramWindow("Tmrkfrm"));
}

void Elementstoolbox1Click(TMainForm& form) {
  Tmrkfrm* toolbox = ProgramElementToolbox();
  if (!toolbox) return;
  Bind(form, *toolbox);
  if (platform::Chart* chart = ShownSectionChart(form)) toolbox->AttachToChart(chart);
  // An empty toolbox is placed 20 pixels in from the window's corner; one with elements keeps its
  // position and has them redrawn.
  if (toolbox->Toolbox.Elements.IsEmpty()) {
    const QPoint corner = form.frameGeometry().topLeft();
    toolbox->move(corner + QPoint(20, 20));
  } else {
    toolbox->RedrawElements();
  }
  // Changing a window flag hides a visible window in Qt, so show() has to come after it.
  toolbox->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  toolbox->show();
  toolbox->raise();
}

void AttachElementToolbox(TMainForm& form) {
  Tmrkfrm* toolbox = ProgramElementToolbox();
  if (!toolbox) return;
  Bind(form, *toolbox);
  if (platform::Chart* chart = ShownSectionChart(form)) toolbox->AttachToChart(chart);
}

void ApplyProjectToolboxElements(TMainForm& form) {
  Tmrkfrm* toolbox = ProgramElementToolbox();
  if (!toolbox) return;
  Bind(form, *toolbox);
  // The project's elements are copied out completely before the toolbox is changed, because the
  // bound callback replaces the very list this loop reads.
  CommentList elements;
  for (const ToolboxElement& e : form.kept.display.Toolbox) {
    comments c;
    c.kind = e.kind;
    c.style = e.name;
    c.points = e.points.Clone();
    c.text = e.text;
    elements.Append(c);
  }
  // Bound to the shown chart first, so that the elements get their series there.
  AttachElementToolbox(form);
  toolbox->SetElements(elements);
}

}  // namespace qv
