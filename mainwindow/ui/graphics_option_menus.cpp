// Options > "Graphics": the smoothing of the contour grids, the isoline quality, the
// colours of the data taken over by the model, and the user's isolines.

#include "mainwindow/ui/graphics_option_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cmath>
#include <vector>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/isolines_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/isoline_levels.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

bool ExecDialog(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool (*TGraphicsOptionMenus::RunIsolinesDialog)(QDialog& dialog) = &ExecDialog;

TGraphicsOptionMenus::TGraphicsOptionMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("GraphicsOptionMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  Graphics1 = SubMenu(options, "Graphics1", "Graphics");
  Smoothnessdegree1 = AddItem(Graphics1, "Smoothnessdegree1", "Smoothness degree");
  Highqualityisolines1 = AddItem(Graphics1, "Highqualityisolines1", "High quality isolines", true);
  Axisbehind1 = AddItem(Graphics1, "Axisbehind1", "Axis behind", true);
  Copypseudocolorstomodel1 =
      AddItem(Graphics1, "Copypseudocolorstomodel1", "Copy pseudo colors to model");
  Setuserisolines1 = AddItem(Graphics1, "Setuserisolines1", "Set user isolines");
  Smoothnessdegree1->setStatusTip("Number of smoothing passes over the contoured model (1..30).");
  Highqualityisolines1->setStatusTip("Isolines and colour bands are drawn anti-aliased.");
  Axisbehind1->setStatusTip("The axes are drawn behind the model section.");
  Copypseudocolorstomodel1->setStatusTip(
      "The model takes the colour scale of the apparent resistivity data.");
  Setuserisolines1->setStatusTip("Choose your own isolines on a histogram of the model values.");
  // The texts and ticks are set at each opening, because a loaded project or another command can
  // change the settings behind them.
  connect(Graphics1, &QMenu::aboutToShow, this, [this] { Graphics1Click(); });
  // View > "Graphs" shows which graph kind is drawn, and the view menus their states.
  connect(form_.Graphs1, &QMenu::aboutToShow, this, [this] { form_.UpdateDataMenuChecks(); });
  // The inner function copies this and the handler, so it stays valid after bind itself is gone.
  // It also drops the checked argument that triggered sends, which the handlers do not take.
  auto bind = [this](QAction* item, void (TGraphicsOptionMenus::*handler)()) {
    connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Smoothnessdegree1, &TGraphicsOptionMenus::Smoothnessdegree1Click);
  bind(Highqualityisolines1, &TGraphicsOptionMenus::Highqualityisolines1Click);
  bind(Axisbehind1, &TGraphicsOptionMenus::Axisbehind1Click);
  bind(Copypseudocolorstomodel1, &TGraphicsOptionMenus::Copypseudocolorstomodel1Click);
  bind(Setuserisolines1, &TGraphicsOptionMenus::Setuserisolines1Click);
  // The pseudosections draw their isolines as the item shows.
  PlainVectorImage = form_.view.FastIsolines;
}

void TGraphicsOptionMenus::Graphics1Click() {
  // The caption carries the current number: a degree of 5 shows as "Smoothness    5".
  Smoothnessdegree1->setText(
      QString::fromStdString("Smoothness    " + std::to_string(form_.view.SmoothnessDegree)));
  // The item is the opposite of the flag: ticked means FastIsolines is false.
  Highqualityisolines1->setChecked(!form_.view.FastIsolines);
  Axisbehind1->setChecked(form_.kept.display.ticks.Axisbehind1);
  // The user's isolines are levels of the model parameter on the contour view.
  Setuserisolines1->setVisible(form_.display.ModelType == 0 && form_.display.ParameterType == 0);
}

void TGraphicsOptionMenus::Smoothnessdegree1Click() {
  const auto answer =
      platform::InputBox("Set smoothness ", "1..30", std::to_string(form_.view.SmoothnessDegree));
  if (!answer) return;
  const double v = StrToValue(*answer, 1, 30, true);
  // Text that gives no number leaves the degree as it was. The test for finite values must stay
  // before the cast, since converting an infinity or NaN to an integer is undefined.
  if (v == NoValue || !std::isfinite(v)) return;
  // Rounds to the nearest whole number, and halves to the even one in the default rounding mode:
  // 4.6 gives 5, 2.5 gives 2.
  form_.view.SmoothnessDegree = static_cast<std::int32_t>(std::nearbyint(v));
  // Only the contour view is redrawn at once; with other model types the number is just kept.
  if (form_.display.ModelType == 0) form_.RefreshModelView();
}

// The flag is the source here and the tick is set from it, unlike in Axisbehind1Click, where the
// item's tick is the source. PlainVectorImage has to change before the redraws, or they would
// still draw in the old manner.
void TGraphicsOptionMenus::Highqualityisolines1Click() {
  form_.view.FastIsolines = !form_.view.FastIsolines;
  Highqualityisolines1->setChecked(!form_.view.FastIsolines);
  // Fast isolines are the plain vector picture; high quality ones are anti-aliased.
  PlainVectorImage = form_.view.FastIsolines;
  form_.DrawData(true);
  form_.DrawData(false);
  form_.RefreshModelView();
}

void TGraphicsOptionMenus::Axisbehind1Click() {
  // Qt has already toggled the item when this runs, so its tick is the new state and needs no
  // inversion.
  form_.kept.display.ticks.Axisbehind1 = Axisbehind1->isChecked();
  ApplyAxisBehind();
  form_.RefreshModelView();
}

void TGraphicsOptionMenus::ApplyAxisBehind() {
  const bool behind = form_.kept.display.ticks.Axisbehind1;
  std::vector<platform::Chart*> charts{form_.TModelSection2d1, form_.PseudoSection2d3,
                                       form_.PolygonChart1};
  // The polygon menus may not exist, and null chart pointers are skipped below. If both lists name
  // the same chart, its second turn finds the value already set and does nothing.
  if (form_.PolygonModeMenus1) charts.push_back(form_.PolygonModeMenus1->PolygonChart1);
  for (platform::Chart* chart : charts)
    if (chart && chart->AxisBehind != behind) {
      // Only a chart whose setting really differs is changed and repainted, so this can be called
      // again at no cost.
      chart->AxisBehind = behind;
      chart->Invalidate();
    }
}

// Copies the look of the data section into the model section and the contour view. Palettes and
// limits come first, the colour tables are built from them next, and the redraw comes last; a
// table built earlier would still hold the old colours.
void TGraphicsOptionMenus::Copypseudocolorstomodel1Click() {
  // The colours mean apparent resistivity only while the data panes show it.
  if (!form_.flags.HasData || form_.display.DataType != 0) return;
  TPseudoSection2d& data = *form_.PseudoSection2d1;
  TPseudoSection2d& contour = *form_.PseudoSection2d3;
  TTModelSection2d& model = *form_.TModelSection2d1;
  data.ImagePalette.AssignTo(model.Palette);
  data.ImagePalette.AssignTo(contour.ImagePalette);
  data.IsolinePalette.AssignTo(contour.IsolinePalette);
  // Limits are taken over only when they span a range and the upper one is not zero: 10 to 500 is
  // used, while 5 to 5 or 0 to 0 leaves the model's own limits.
  if (data.ScaleMin != data.ScaleMax && data.ScaleMax != 0.0) {
    model.ScaleMin = data.ScaleMin;
    model.ScaleMax = data.ScaleMax;
  }
  model.Palette.ColorTable = model.Palette.BuildColorTable(model.ColorTableHigh);
  contour.ImagePalette.ColorTable = contour.ImagePalette.BuildColorTable(1023);
  // The contour view takes the data's levels only while it shows the model parameter; for other
  // parameter types it gets the palettes alone. The arrays are cloned so that a later change of
  // the contour's levels does not reach the data section.
  if (form_.display.ParameterType == 0) {
    contour.LevelCount = data.LevelCount;
    contour.Levels = data.Levels.Clone();
    contour.IntervalColors = data.IntervalColors.Clone();
    contour.IsolineColors = data.IsolineColors.Clone();
    contour.LevelVisible = data.LevelVisible.Clone();
    contour.UserMin = data.ScaleMin;
    contour.UserMax = data.ScaleMax;
    contour.ScaleMin = data.ScaleMin;
    contour.ScaleMax = data.ScaleMax;
    contour.UserLimits = true;
    contour.FixedLevels = true;
  }
  form_.RefreshModelView();
  // In polygon modelling the section lies under the polygon chart: the scale shows in the
  // bodies coloured from it and in the colour bar drawn beside the chart.
  TPolygonModeMenus* polygons = form_.PolygonModeMenus1;
  if (!form_.PolygonChartVisible || !polygons) return;
  polygons->RecolorPolygonsFromScale();
  polygons->PolygonChart1->Invalidate();
  const DisplayTicks& ticks = form_.kept.display.ticks;
  // The message appears only when both options are off, because then the polygon view would show
  // no sign of the new scale.
  if (!ticks.ColorsfromColorScale1 && !ticks.DisplayColorScale1)
    platform::ShowMessage(
        "The model's colour scale is now the data's. The polygons keep colours of their own: "
        "Modeling > \"Colors from ColorScale\" gives them the scale's, \"Display ColorScale\" "
        "draws the scale beside them.");
}

void TGraphicsOptionMenus::Setuserisolines1Click() {
  auto* dialog = qobject_cast<Tcntfrm*>(ProgramWindow("Tcntfrm"));
  if (!dialog) return;
  TPseudoSection2d& contour = *form_.PseudoSection2d3;
  // The scale kind is set first, because the statistics below are built with it.
  dialog->IsolineLog = contour.LogScale;
  dialog->IsolineLevels.assign(contour.Levels.begin(), contour.Levels.end());
  dialog->IsolineLevelsBackup = dialog->IsolineLevels;
  const arararofdoubleM& layers = form_.TModelSection2d1->ValueLayers;
  // The histogram uses the first value layer; without layers it starts from empty statistics.
  dialog->Statistics =
      layers.Length() > 0 ? BuildIsolineLevels(layers[0], dialog->IsolineLog) : IsolineStatistics{};
  dialog->DrawLevelHistogram();
  // A missing runner counts as a cancelled dialog, and the contour view stays as it was.
  if (!RunIsolinesDialog || !RunIsolinesDialog(*dialog)) return;
  const std::vector<int> chosen = dialog->GetLevelColorIndexes();
  // Nothing chosen also leaves the contour view unchanged, rather than hiding its isolines.
  if (chosen.empty()) return;
  // The count is read after the dialog has closed, since the levels may have been edited in it.
  const int n = static_cast<int>(dialog->IsolineLevels.size());
  contour.LevelCount = n;
  contour.Levels = arofdoubleM(n);
  contour.LevelVisible = arofboolM(n);
  // All the dialog's levels are kept, hidden at first, and the chosen ones are switched on
  // afterwards. With five levels and choices 1 and 3, the second and fourth become visible; an
  // index of 5 or more, or a negative one, is passed over.
  for (int i = 0; i < n; ++i) {
    contour.Levels[i] = dialog->IsolineLevels[static_cast<std::size_t>(i)];
    contour.LevelVisible[i] = false;
  }
  for (int index : chosen)
    if (index >= 0 && index < n) contour.LevelVisible[index] = true;
  contour.UserLimits = true;
  contour.FixedLevels = true;
  contour.IsolinesVisible = true;
  // The points are refreshed before the repaint is requested, so that the picture shows the new
  // levels.
  contour.RefreshPoints();
  contour.update();
}

}  // namespace qv
