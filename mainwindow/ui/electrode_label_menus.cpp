// "Display on electrode": what the electrode marks of the model section say.

#include "mainwindow/ui/electrode_label_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "platform/chart/line_series.h"
#include "presentation/electrode_labels.h"
#include "sections/ui/model_section.h"

namespace qv {

// Offers four label modes in the Options menu and applies the chosen one to the electrode marks of
// the model section. The mode itself lives in the form's view settings, not here: a click stores
// it there, relabels the marks and then sets the ticks from it. The ticks are also refreshed
// whenever the submenu opens, so a mode changed elsewhere shows correctly. ApplyElectrodeLabels
// can be called alone when the data have changed but the mode has not.
TElectrodeLabelMenus::TElectrodeLabelMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ElectrodeLabelMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  Displayonelectrode1 = SubMenu(options, "Displayonelectrode1", "Display on electrode");
  Nothing1 = AddItem(Displayonelectrode1, "Nothing1", "Nothing", true);
  Index1 = AddItem(Displayonelectrode1, "Index1", "Index", true);
  Distance1 = AddItem(Displayonelectrode1, "Distance1", "Distance", true);
  RMS1 = AddItem(Displayonelectrode1, "RMS1", "RMS", true);
  Nothing1->setStatusTip("The electrodes of the model section carry no labels.");
  Index1->setStatusTip("The electrodes are labelled with their numbers.");
  Distance1->setStatusTip("The electrodes are labelled with their positions along the line.");
  RMS1->setStatusTip("The electrodes are labelled with the misfit of their readings, in %.");
  connect(Displayonelectrode1, &QMenu::aboutToShow, this, [this] { Displayonelectrode1Click(); });
  // The position in this array is the mode number that gets stored, so the order has to agree with
  // the electrodelabel constants.
  const std::array<QAction*, 4> items{Nothing1, Index1, Distance1, RMS1};
  for (int mode = 0; mode < static_cast<int>(items.size()); ++mode)
    connect(items[static_cast<std::size_t>(mode)], &QAction::triggered, this, [this, mode] {
      SetElectrodeLabelMode(mode);
      // Qt toggles a checkable item on a click, so choosing the ticked item again would clear it;
      // setting all four from the mode brings the tick back.
      Displayonelectrode1Click();
    });
}

void TElectrodeLabelMenus::Displayonelectrode1Click() {
  const int mode = form_.view.ElectrodeLabelMode;
  Nothing1->setChecked(mode == electrodelabel::Nothing);
  Index1->setChecked(mode == electrodelabel::Index);
  Distance1->setChecked(mode == electrodelabel::Distance);
  RMS1->setChecked(mode == electrodelabel::Rms);
}

void TElectrodeLabelMenus::SetElectrodeLabelMode(int mode) {
  form_.view.ElectrodeLabelMode = mode;
  ApplyElectrodeLabels();
}

void TElectrodeLabelMenus::ApplyElectrodeLabels() {
  platform::PointSeries& marks = *form_.TModelSection2d1->ElectrodeSeries;
  const int mode = form_.view.ElectrodeLabelMode;
  if (mode == electrodelabel::Nothing) {
    // Hiding leaves the label texts in place; they are rewritten when another mode is applied.
    marks.Marks.visible = false;
    marks.Changed();
    return;
  }
  const std::vector<std::string> labels = ElectrodeLabels(form_.data.Sources, form_.data.Electrodes, mode);
  // The marks are the electrodes in their order; a list of another length is not theirs.
  if (marks.Count() == static_cast<int>(labels.size()))
    for (int i = 0; i < marks.Count(); ++i)
      marks.SetLabel(i, QString::fromStdString(labels[static_cast<std::size_t>(i)]));
  // Spacing, angle and visibility are set even when the lengths differed and the texts were left
  // as they were.
  marks.Marks.drawEvery = ElectrodeMarkStep(form_.data.Electrodes.Length(), mode);
  marks.Marks.angle = mode == electrodelabel::Index ? 90 : 0;
  marks.Marks.visible = true;
  marks.Changed();
}

}  // namespace qv
