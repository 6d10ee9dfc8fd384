// The "Buffer" menu of the main window: five model slots to keep inversion results
// in, with "Open" showing the stored models of the first four side by side in the
// buffer sections window, and the two other views of that window.

#include "mainwindow/ui/buffer_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/information_form.h"
#include "engine/res_forward_invers.h"
#include "presentation/buffer_paging.h"
#include "presentation/node_grids.h"
#include "numeric/array_helpers.h"
#include "presentation/ui/buffer_sections.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Both action buttons carry AcceptRole, so the role can't tell them apart and the clicked button
// itself is compared. Cancel, Esc or closing the box matches neither and gives None, which leaves
// slot and model as they are.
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

// BufferSlotClick calls through this pointer without a check, so a replacement must be a real
// function that returns a BufferChoice value.
int (*TBufferMenus::ChooseBufferAction)(TMainForm&, const std::string&) = &ChooseWithDialog;

// The name registered here has to stay the string that BufferWindow looks up; with another
// spelling the menu's window commands would find no window and quietly do nothing.
void RegisterBufferWindows() {
  RegisterWindowFactory("Tbufffrm", [] { return new Tbufffrm; });
}

// The form is the QObject parent, so this object is deleted with it. Using `this` as the context
// of each connection also ends the lambdas when the object goes.
TBufferMenus::TBufferMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("BufferMenus1");
  Buffer1 = BarMenu(form_.menuBar(), "Buffer1", "Buffer");
  // One object name per slot, indexed by the loop below: raising ModelSlotCount above five needs
  // more names here.
  const char* names[] = {"Model11", "Model21", "Model31", "Model41", "Model51"};
  for (int k = 0; k < ModelSlotCount; ++k) {
    // A provisional caption, "Model 1" for k = 0; Buffer1Click replaces it with the slot's own
    // name whenever the menu opens.
    const std::string caption = "Model " + std::to_string(k + 1);
    BufferSlotItems[k] = AddItem(Buffer1, names[k], caption.c_str(), true);
    // k is captured by value, so each item keeps its own slot number after the loop has moved on.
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

// An empty slot is filled without asking, since nothing can be lost. A filled one asks first,
// because storing overwrites the kept model and restoring replaces the one in the main window.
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

// Finds the window by its registered name and gives it a print preview on first use; a hook that
// is already set stays. The result may be null, so callers check it.
Tbufffrm* TBufferMenus::BufferWindow() const {
  auto* window = qobject_cast<Tbufffrm*>(ProgramWindow("Tbufffrm"));
  if (window && !window->PrintPreview)
    window->PrintPreview = [](Tbufffrm& w) {
      auto* preview = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
      if (!preview) return;
      // The fourth pane tells the layouts apart: when it is visible all panes are printed as
      // sections, otherwise the third pane goes to the preview as the chart beside two sections.
      if (w.PseudoSection2d4->isVisible())
        preview->PreviewFourSections(&w, w.Panes());
      else
        preview->PreviewTwoSectionsAndChart(&w, *w.PseudoSection2d1, *w.PseudoSection2d2,
                                            *w.PseudoSection2d3);
    };
  return window;
}

// Collects slots, units, contour settings and colours from the form and leaves the drawing to the
// free function of the same name. Without a window or a model mesh it returns 0 and draws nothing.
int TBufferMenus::Drawbuff() {
  Tbufffrm* window = BufferWindow();
  if (!window || form_.TModelSection2d1->XNodes.IsEmpty()) return 0;
  BufferDrawInput in;
  in.models = &form_.ModelSlots;
  in.paramMode = form_.view.ParamMode;
  in.ipUnitFactor = form_.display.IPUnitFactor;
  in.smoothContours = form_.display.Smoothcontours1;
  in.smoothnessDegree = form_.view.SmoothnessDegree;
  // The stored models take the palette and scale limits of the view now on screen, so their
  // colours can be compared directly with it.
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
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  return qv::Drawbuff(in, *window);
}

// Prepares the shared window for one of its paged views. Mode, page indices, section list and
// hooks are all set before the first ShowSections, so that nothing of an earlier use of the window
// shows through.
void TBufferMenus::ShowBufferWindowModally(int mode) {
  Tbufffrm* window = BufferWindow();
  if (!window) return;
  window->DisplayMode = mode;
  window->HideAllPanes();
  window->StartIndex = 0;
  window->LowestIndex = 0;
  std::vector<std::string> parameters;
  // Without a calculation object the list stays empty; the iteration view then falls back to
  // "Resistivity", for which IterationSections also returns an empty list.
  if (form_.ForwardInvers) parameters = IterationParameters(form_.ForwardInvers->IterHistory);
  window->Sections = mode == buffermode::Iterations
                         ? IterationSections(parameters.empty() ? "Resistivity" : parameters[0])
                         : ChannelSections();
  {
    // Clearing and refilling the list changes its current index, which would otherwise signal a
    // parameter choice in mid-setup. The inner block ends the blocking before the user can choose.
    const QSignalBlocker blocker(window->ComboBox1);
    window->ComboBox1->clear();
    for (const std::string& p : parameters) window->ComboBox1->addItem(QString::fromStdString(p));
  }
  // Another parameter rebuilds the sections but keeps StartIndex, so the same iterations stay on
  // view.
  window->OnParameterChosen = [this, window](const std::string& parameter) {
    window->Sections = IterationSections(parameter);
    ShowSections(*window, window->StartIndex, false);
  };
  window->OnIterationChosen = [this](int index) { IterationToModel(index); };
  TTModelSection2d& model = *form_.TModelSection2d1;
  // The visible view is checked at each call, not once here, so the palette follows the view shown
  // at that moment.
  window->AssignPalette = [this](TPseudoSection2d& pane) {
    if (form_.PseudoSection2d3->isVisible())
      form_.PseudoSection2d3->ImagePalette.AssignTo(pane.ImagePalette);
    else
      form_.TModelSection2d1->Palette.AssignTo(pane.ImagePalette);
  };
  // `model` is a local reference, but its capture refers to the form's section itself and so
  // remains valid after this method returns.
  window->BindPane = [this, &model](TPseudoSection2d& pane) {
    pane.LeftAxis().LabelOffset = model.LeftAxis().LabelOffset;
    pane.LeftAxis().LabelFactor = model.LeftAxis().LabelFactor;
    BindBufferPaneClipping(pane);
  };
  ShowSections(*window, 0, true);
  // Showing the window is left to the form's hook; if none is set, the window is filled but not
  // opened here.
  if (form_.ShowModalWindow) form_.ShowModalWindow(*window);
}

namespace {

// The main model section's mesh for a paged section.
void TakeModelMesh(const TTModelSection2d& model, BufferSection& s) {
  s.XNodes = CopyDoubles(model.XNodes);
  s.ZNodes = model.GetDepthNodes();
  // Surface depths count only when there is one for each X node; otherwise a new array of XNodes
  // length stands in, so the lengths still agree.
  s.Topography = model.SurfaceDepth.Length() == model.XNodes.Length()
                     ? model.GetTopography()
                     : arofdoubleM(model.XNodes.Length());
  s.TopoCoefficient = model.TopoDecay;
}

}  // namespace

// One section per channel, in list order. Kind decides the presentation: Kind 1 gives a
// logarithmic resistivity section with factor 1, Kind 2 a linear polarizability section scaled by
// IPUnitFactor.
std::vector<BufferSection> TBufferMenus::ChannelSections() const {
  std::vector<BufferSection> list;
  // Read once from the main window's mode, so Geometric is the same for the whole list, while
  // LogScale follows each channel's Kind.
  const bool resistivity = form_.view.ParamMode == 0;
  for (const timelapsrec& channel : form_.raw.ChannelList) {
    BufferSection s;
    const bool ip = channel.Kind > 1;
    s.Title = (ip ? "Polarizability contour-section " : "Resistivity contour-section ") +
              channel.Name;
    s.Units = IterationUnits(ip ? "Chargeability" : "Resistivity");
    s.LogScale = !ip;
    s.ValueScale = ip ? form_.display.IPUnitFactor : 1.0;
    s.Geometric = resistivity;
    s.Cells = channel.ChannelGrid;
    TakeModelMesh(*form_.TModelSection2d1, s);
    list.push_back(s);
  }
  return list;
}

// The index is checked against the first list, which must hold the iteration. Without a
// calculation object or value layers the model stays untouched.
void TBufferMenus::IterationToModel(int index) {
  if (!form_.ForwardInvers) return;
  const alliter& history = form_.ForwardInvers->IterHistory;
  if (index < 0 || index >= history.lists[0].Length()) return;
  TTModelSection2d& model = *form_.TModelSection2d1;
  if (model.ValueLayers.IsEmpty()) return;
  const IterationTargets targets = IterationTargetsOf(history, form_.view.ParamMode == 1);
  // A grid whose shape differs from its target is skipped, as when the mesh has changed since the
  // run: 39 columns are not put into a model of 40. Copying keeps later model edits out of the
  // history.
  auto put = [](const ararofdoubleM& grid, ararofdoubleM& into) {
    if (!GridHasShape(grid, into.Length(), into.IsEmpty() ? 0 : into[0].Length())) return;
    into = CopyDoubleMatrix(grid);
  };
  put(history.lists[0][index].grid, targets.FirstIntoShown ? model.ValueLayers[0] : model.OtherValues);
  // The second list may be shorter: its iteration is taken only when it exists.
  if (targets.SecondIntoOther && index < history.lists[1].Length())
    put(history.lists[1][index].grid, model.OtherValues);
  form_.RefreshModelView();
}

// Fewer than two iterations give an empty list. Otherwise each iteration gets a section, even one
// without cells, so position i in the list is always iteration i.
std::vector<BufferSection> TBufferMenus::IterationSections(const std::string& parameter) const {
  std::vector<BufferSection> list;
  if (!form_.ForwardInvers) return list;
  const alliter& history = form_.ForwardInvers->IterHistory;
  const ariterrec& first = history.lists[0];
  if (first.Length() < 2) return list;
  for (int i = 0; i < first.Length(); ++i) {
    BufferSection s;
    // May be null when the parameter has no record for this iteration; the title then gets NoValue
    // as misfit and the section keeps no cells.
    const iterrec* it = IterationOf(history, parameter, i);
    const bool resistivity = parameter == "Resistivity";
    s.Title = IterationTitle(parameter, i, it ? it->rms : NoValue);
    s.Units = IterationUnits(parameter);
    s.LogScale = s.Geometric = resistivity;
    // Only chargeability is converted to the display unit; other parameters are shown as stored.
    s.ValueScale = parameter == "Chargeability" ? form_.display.IPUnitFactor : 1.0;
    // Which iterations qualify is decided on the first list.
    if (it && first[i].grid.Length() > 1) s.Cells = it->grid;
    TakeModelMesh(*form_.TModelSection2d1, s);
    list.push_back(s);
  }
  return list;
}

}  // namespace qv

namespace qv {

// The panes are cut as the main window's contour view is.
void TBufferMenus::BindBufferPaneClipping(TPseudoSection2d& pane) {
  // The label callback keeps a reference to the pane, which is sound because it is bound to that
  // pane's own image tool.
  BindClipping(*pane.ImageTool, CuttingPolygonClipping(form_, *form_.TModelSection2d1, form_.Hosts()),
               [&pane](platform::ChartImageTool&, QPainter& painter) {
                 pane.DrawLabelsAfterImage(painter);
               });
}

}  // namespace qv
