// The "Buffer" menu of the main window: five model slots to keep inversion results
// in, with "Open" showing the stored models of the first four side by side in the
// buffer sections window, and the two other views of that window.

#include "mainwindow/ui/buffer_menus.h"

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

int ChooseWithDialog(TMainForm& form, const std::string& slotName) {
  QMessageBox box(&form);
  box.setWindowTitle("Working with buffer");
  box.setText(QString::fromStdString(slotName));
  QPushButton* to = box.addButton("To buffer", QMessageBox::AcceptRole);
  QPushButton* from = box.addButton("From buffer", QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  if (box.clickedButton() == to) return BufferChoice::ToBuffer;
  if (box.clickedButton() == from) return BufferChoice::FromBuffer;
  return BufferChoice::None;
}

}  // namespace

int (*TBufferMenus::ChooseBufferAction)(TMainForm&, const std::string&) = &ChooseWithDialog;

void RegisterBufferWindows() {
  RegisterWindowFactory("Tbufffrm", [] { return new Tbufffrm; });
}

TBufferMenus::TBufferMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("BufferMenus1");
  Buffer1 = BarMenu(form_.menuBar(), "Buffer1", "Buffer");
  const char* names[] = {"Model11", "Model21", "Model31", "Model41", "Model51"};
  for (int k = 0; k < ModelSlotCount; ++k) {
    const std::string caption = "Model " + std::to_string(k + 1);
    BufferSlotItems[k] = AddItem(Buffer1, names[k], caption.c_str(), true);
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

void TBufferMenus::Buffer1Click() {
  for (int k = 0; k < ModelSlotCount; ++k) {
    BufferSlotItems[k]->setText(QString::fromStdString(form_.ModelSlots[k].name));
    BufferSlotItems[k]->setChecked(!form_.ModelSlots[k].IsEmpty());
  }
}

void TBufferMenus::BufferSlotClick(int k) {
  if (k < 0 || k >= ModelSlotCount) return;
  if (form_.ModelSlots[k].IsEmpty()) {
    form_.StoreModelSlot(k);
  } else {
    switch (ChooseBufferAction(form_, form_.ModelSlots[k].name)) {
      case BufferChoice::ToBuffer:
        form_.StoreModelSlot(k);
        break;
      case BufferChoice::FromBuffer:
        form_.RestoreModelSlot(k);
        break;
      default:
        break;
    }
  }
  Buffer1Click();  // the item's check follows the slot, not the click
}

Tbufffrm* TBufferMenus::BufferWindow() const {
  return qobject_cast<Tbufffrm*>(ProgramWindow("Tbufffrm"));
}

int TBufferMenus::Drawbuff() {
  Tbufffrm* window = BufferWindow();
  if (!window || form_.TModelSection2d1->XNodes.IsEmpty()) return 0;
  BufferDrawInput in;
  in.models = &form_.ModelSlots;
  in.paramMode = form_.view.ParamMode;
  in.ipUnitFactor = form_.display.IPUnitFactor;
  in.smoothContours = form_.display.Smoothcontours1;
  in.smoothnessDegree = form_.view.SmoothnessDegree;
  if (form_.PseudoSection2d3->isVisible()) {
    in.colors = {&form_.PseudoSection2d3->ImagePalette, form_.PseudoSection2d3->ScaleMin,
                 form_.PseudoSection2d3->ScaleMax};
  } else {
    in.colors = {&form_.TModelSection2d1->Palette, form_.TModelSection2d1->ScaleMin,
                 form_.TModelSection2d1->ScaleMax};
  }
  in.leftLabelOffset = form_.TModelSection2d1->LeftAxis().LabelOffset;
  in.leftLabelFactor = form_.TModelSection2d1->LeftAxis().LabelFactor;
  in.bindPane = [this](TPseudoSection2d& pane) { BindBufferPaneClipping(pane); };
  return qv::Drawbuff(in, *window);
}

void TBufferMenus::ShowBufferWindowModally(int mode) {
  Tbufffrm* window = BufferWindow();
  if (!window) return;
  window->DisplayMode = mode;
  window->HideAllPanes();
  window->StartIndex = 0;
  if (form_.ShowModalWindow) form_.ShowModalWindow(*window);
}

}  // namespace qv

namespace qv {

// The panes are cut as the main window's contour view is.
void TBufferMenus::BindBufferPaneClipping(TPseudoSection2d& pane) {
  BindClipping(*pane.ImageTool, CuttingPolygonClipping(form_, *form_.TModelSection2d1, form_.Hosts()),
               [&pane](platform::ChartImageTool&, QPainter& painter) {
                 pane.DrawLabelsAfterImage(painter);
               });
}

}  // namespace qv
