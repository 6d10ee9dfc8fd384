// The "Buffer" menu of the main window: five model slots to keep inversion results
// in, with "Open" showing the stored models of the first four side by side in the
// buffer sections window, and the two other views of that window.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "presentation/ui/buffer_sections.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Moves models between the window and the slots in ModelSlots, and opens the window that shows
// them. A click on an empty slot stores the current model at once; on a filled one
// ChooseBufferAction decides between storing and restoring. The menu's texts and checks are read
// back from the slots whenever it opens and after each click. The three view items share one
// Tbufffrm window: "Open" fills it from the current display settings, the other two set its mode
// and show it modally.
int ChooseWithDialog(TMainForm& form, const std::string& slotName) {
  QMessageBox box(&form);
  box.setWindowTitle("Working with buffer");
  box.setText(QString::fromStdString(slotName));
  QPushButton* to = box.addButton("To buffer", QMessageBox::AcceptRole);
  QPushButton* from = box.addButton("From buffer", QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  // Both buttons have the accept role, so only the clicked button itself tells them apart. Cancel
  // falls through to None, which leaves the slot as it was.
  if (box.clickedButton() == to) return BufferChoice::ToBuffer;
  if (box.clickedButton() == from) return BufferChoice::FromBuffer;
  return BufferChoice::None;
}

}  // namespace

int (*TMainForm::ChooseBufferAction)(TMainForm&, const std::string&) = &ChooseWithDialog;

void RegisterBufferWindows() {
  // The name must stay the same as the one BufferWindow asks for.
  RegisterWindowFactory("Tbufffrm", [] { return new Tbufffrm; });
}

void TMainForm::BuildBufferMenus() {
  Buffer1 = BarMenu(menuBar(), "Buffer1", "Buffer");
  // These names must match the slot names in BindCommandStates, which finds the items by them. The
  // list must hold at least ModelSlotCount names, or the loop reads past its end.
  const char* names[] = {"Model11", "Model21", "Model31", "Model41", "Model51"};
  for (int k = 0; k < ModelSlotCount; ++k) {
    const std::string caption = "Model " + std::to_string(k + 1);
    BufferSlotItems[k] = AddItem(Buffer1, names[k], caption.c_str(), true);
    // The slot number is captured by value, because the loop variable is gone by the time the item
    // is clicked.
    connect(BufferSlotItems[k], &QAction::triggered, this, [this, k] { BufferSlotClick(k); });
  }
  Buffer1->addSeparator();
  Openbuffer1 = AddItem(Buffer1, "Openbuffer1", "Open");
  Multisectionresults1 = AddItem(Buffer1, "Multisectionresults1", "Multi-section results");
  Viewiterations1 = AddItem(Buffer1, "Viewiterations1", "View iterations");
  connect(Buffer1, &QMenu::aboutToShow, this, [this] { Buffer1Click(); });
  connect(Openbuffer1, &QAction::triggered, this, [this] { Drawbuff(); });
  connect(Multisectionresults1, &QAction::triggered, this,
          [this] { ShowBufferWindowModally(buffermode::TimeLapse); });
  connect(Viewiterations1, &QAction::triggered, this,
          [this] { ShowBufferWindowModally(buffermode::Iterations); });
}

void TMainForm::Buffer1Click() {
  for (int k = 0; k < ModelSlotCount; ++k) {
    BufferSlotItems[k]->setText(QString::fromStdString(ModelSlots[k].name));
    BufferSlotItems[k]->setChecked(!ModelSlots[k].IsEmpty());
  }
}

void TMainForm::BufferSlotClick(int k) {
  if (k < 0 || k >= ModelSlotCount) return;
  // An empty slot has nothing to lose, so it is filled without a question. A filled one would be
  // overwritten, so the user is asked first.
  if (ModelSlots[k].IsEmpty()) {
    StoreModelSlot(k);
  } else {
    switch (ChooseBufferAction(*this, ModelSlots[k].name)) {
      case BufferChoice::ToBuffer:
        StoreModelSlot(k);
        break;
      case BufferChoice::FromBuffer:
        RestoreModelSlot(k);
        break;
      default:
        break;
    }
  }
  Buffer1Click();  // the item's check follows the slot, not the click
}

Tbufffrm* TMainForm::BufferWindow() const {
  // The cast gives null when there is no such window or it is of another type; both callers test
  // for that.
  return qobject_cast<Tbufffrm*>(ProgramWindow("Tbufffrm"));
}

int TMainForm::Drawbuff() {
  Tbufffrm* window = BufferWindow();
  if (!window || TModelSection2d1->XNodes.IsEmpty()) return 0;
  BufferDrawInput in;
  // The slots are passed by pointer, not copied.
  in.models = &ModelSlots;
  in.paramMode = view.ParamMode;
  in.ipUnitFactor = display.IPUnitFactor;
  in.smoothContours = display.Smoothcontours1;
  in.smoothnessDegree = view.SmoothnessDegree;
  // The colours and their limits come from the pudo-section while it is on screen, otherwise from
  // the model section. The axis labels below come from the model section in both cases.
  if (PseudoSection2d3->isVisible()) {
    in.colors = {&PseudoSection2d3->ImagePalette, PseudoSection2d3->ScaleMin,
                 PseudoSection2d3->ScaleMax};
  } else {
    in.colors = {&TModelSection2d1->Palette, TModelSection2d1->ScaleMin,
                 TModelSection2d1->ScaleMax};
  }
  in.leftLabelOffset = TModelSection2d1->LeftAxis().LabelOffset;
  in.leftLabelFactor = TModelSection2d1->LeftAxis().LabelFactor;
  in.bindPane = [this](TPseudoSection2d& pane) { BindBufferPaneClipping(pane); };
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments and hides the free function.
  return qv::Drawbuff(in, *window);
}

void TMainForm::ShowBufferWindowModally(int mode) {
  Tbufffrm* window = BufferWindow();
  if (!window) return;
  window->DisplayMode = mode;
  // The panes are hidden and the start index reset before the window is shown, so nothing of an
  // earlier use of the shared window is carried over.
  window->HideAllPanes();
  window->StartIndex = 0;
  if (ShowModalWindow) ShowModalWindow(*window);
}

}  // namespace qv

namespace qv {

// The panes are cut as the main window's contour view is.
void TMainForm::BindBufferPaneClipping(TPseudoSection2d& pane) {
  // The cut follows the main model section, not the pane. The callback holds a reference to the
  // pane, so the binding must not be used after the pane is gone.
  BindClipping(*pane.ImageTool, CuttingPolygonClipping(*this, *TModelSection2d1, *hosts_),
               [&pane](platform::ChartImageTool&, QPainter& painter) {
                 pane.DrawLabelsAfterImage(painter);
               });
}

}  // namespace qv
