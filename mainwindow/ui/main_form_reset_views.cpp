// Before new data are shown: what the views kept of the previous data set goes.

#include <QImage>

#include "mainwindow/axis_string.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "platform/chart/image_tool.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

void TMainForm::ResetViewsForNewData() {
  // The toolbox's elements were drawn over the old sections (a project brings its own).
  if (Tmrkfrm* toolbox = ProgramElementToolbox()) toolbox->RemoveAllElements();
  // Cutting lines drawn for the old line, and a filter on its records, mean nothing for
  // the new one.
  cut.RayCuttingPolygon = arofcomplexM();
  cut.AppliedUserCuttingPolygon = arofcomplexM();
  cut.UserCuttingPolygon = arofcomplexM();
  prep.RecordFilterIndex = -1;
  cut.Mode = CutMode::ByAngle;

  // The a-priori boundaries of the old model, with their series.
  boundaries.Lines = DynArray<BoundaryLine>();
  BoundaryMenus1->SyncBoundarySeries();
  if (BoundaryDrawSeries) BoundaryDrawSeries->Clear();

  // Automatic axes and levels: the new values set their own ranges.
  for (TPseudoSection2d* pane : {PseudoSection2d1, PseudoSection2d2, PseudoSection2d3}) {
    pane->LeftAxis().SetAutomatic(true);
    pane->BottomAxis().SetAutomatic(true);
    pane->FixedLevels = false;
    pane->UserLimits = false;
  }
  // The stored axis settings of the observed pane and of the two model views go back to
  // automatic limits.
  ChartTexts& charts = kept.display.charts;
  for (std::string* axis : {&charts.PseudoSection1Axes[0], &charts.PseudoSection1Axes[1],
                            &charts.ModelSectionLeftAxis, &charts.ModelSectionBottomAxis,
                            &charts.PseudoSection3Axes[0], &charts.PseudoSection3Axes[1]})
    ResetAxisString(*axis);

  // The points of the old data and their pictures.
  for (TPseudoSection2d* pane : {PseudoSection2d1, PseudoSection2d2}) {
    pane->PointSeries->Clear();
    pane->MarkerSeries->Clear();
    pane->ImageTool->SetPicture(QImage());
    pane->Invalidate();
  }

  // The 3D viewer's rows belong to the old line.
  if (Viewer3DMenus1) Viewer3DMenus1->ClearViewer();
}

}  // namespace qv
