/*
 * Adds two display commands to the main window's menus and keeps them in step with what the model
 * view can show. One flips a display flag and is offered only while a DOI grid matches the model's
 * cells; the other opens a modal setup on the overlay's renderer. Both end in a refresh of the
 * model view, which is where a change becomes visible.
 */
#include "mainwindow/ui/model_view_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "presentation/ui/pseudo_setup_form.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

void ExecIsolineSetup(TPseudosetupForm& form) {
  form.exec();
}

}  // namespace

void (*TModelViewMenus::RunIsolineSetup)(TPseudosetupForm& form) = &ExecIsolineSetup;

TModelViewMenus::TModelViewMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ModelViewMenus1");
  QMenu* model = BarMenu(form_.menuBar(), "Model1", "Model");
  DOIastransparence1 = AddItem(model, "DOIastransparence1", "DOI as transparence", true);
  DOIastransparence1->setStatusTip(
      "The smooth section fades out where the data do not resolve the model (DOI index).");
  DOIastransparence1->setVisible(false);
  // Model type, smoothing and the DOI grid can change between two openings, so the item is judged
  // anew each time the menu is about to appear.
  connect(model, &QMenu::aboutToShow, this, [this] {
    DOIastransparence1->setVisible(DOITransparencyOffered());
    DOIastransparence1->setChecked(form_.display.DOIastransparence1);
  });
  connect(DOIastransparence1, &QAction::triggered, this, [this] { DOIastransparence1Click(); });

  // Beside "Display Rho&&IP together", whose overlay it sets up.
  Isolinesetup1 = new QAction("Extra isolines color  settings ", this);
  Isolinesetup1->setObjectName("Isolinesetup1");
  Isolinesetup1->setStatusTip("Levels and colours of the other parameter's isolines.");
  QAction* together = form_.Displaytwoparameters1;
  for (QMenu* pane : form_.menuBar()->findChildren<QMenu*>()) {
    const QList<QAction*> items = pane->actions();
    const qsizetype at = items.indexOf(together);
    if (at < 0) continue;
    // A null position makes Qt append: with the neighbour at index 4 of 5 items, 5 < 5 fails and
    // the new item goes last.
    pane->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, Isolinesetup1);
    connect(pane, &QMenu::aboutToShow, this,
            [this] { Isolinesetup1->setEnabled(form_.raw.HasIP && form_.display.ModelType == 0); });
    break;
  }
  connect(Isolinesetup1, &QAction::triggered, this, [this] { Isolinesetup1Click(); });
}

// The DOI grid must match the first value layer column by column, as equal column counts do not
// rule out columns of different length.
bool TModelViewMenus::DOITransparencyOffered() const {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  if (form_.display.ModelType != 1 || !section.SmoothMode || section.ValueLayers.IsEmpty())
    return false;
  const ararofdoubleM& doi = form_.ForwardInvers->sensRecord.cellGrids[kDOIMode];
  const ararofdoubleM& cells = section.ValueLayers[0];
  if (doi.IsEmpty() || doi.Length() != cells.Length()) return false;
  for (int c = 0; c < doi.Length(); ++c)
    if (doi[c].Length() != cells[c].Length()) return false;
  return true;
}

void TModelViewMenus::DOIastransparence1Click() {
  form_.display.DOIastransparence1 = !form_.display.DOIastransparence1;
  DOIastransparence1->setChecked(form_.display.DOIastransparence1);
  form_.RefreshModelView();
}

void TModelViewMenus::Isolinesetup1Click() {
  // Repeats the menu's condition, since the enabled state is refreshed only when the menu opens.
  if (!form_.raw.HasIP || form_.display.ModelType != 0) return;
  // The dialog edits the overlay's renderer; what it makes of the scale stays the
  // overlay's for the other parameter.
  TwoParametersOverlay& overlay = form_.Overlay;
  // The overlay is prepared before the dialog loads its renderer, and the scale is kept once the
  // dialog is destroyed. The dialog's result is not asked for, so both steps also run after a
  // cancel.
  overlay.PrepareSetup(form_);
  {
    TPseudosetupForm setup(&form_);
    setup.LoadFromSection(overlay.Renderer());
    RunIsolineSetup(setup);
  }
  overlay.KeepUserScale(form_);
  form_.RefreshModelView();
}

}  // namespace qv
