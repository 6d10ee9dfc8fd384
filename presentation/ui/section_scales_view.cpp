/*
 * Keeps the colour scales and vertical axes of the data panes and model charts as texts in
 * st.scales, so that each parameter and data type gets its own look back. StoreSectionScales files
 * what the charts show under the current modes, so it must run before a mode changes, and
 * RestoreSectionScales after it. InitDefaultSectionScales fills the store by setting up the charts
 * step by step and saving their state as text. The rest copies settings between the two data panes
 * and loads axes and series styles from the settings file.
 */
#include "presentation/ui/section_scales_view.h"

#include <algorithm>

#include "platform/chart/axis_text.h"
#include "platform/chart/series_style_text.h"
#include "platform/settings_file.h"
#include "presentation/ui/data_panes.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

using platform::RgbColor;

constexpr platform::ChartColor kNavy = RgbColor(0, 0, 128);
constexpr platform::ChartColor kBlue = RgbColor(0, 0, 255);
constexpr platform::ChartColor kAqua = RgbColor(0, 255, 255);
constexpr platform::ChartColor kLime = RgbColor(0, 255, 0);
constexpr platform::ChartColor kGreen = RgbColor(0, 128, 0);
constexpr platform::ChartColor kYellow = RgbColor(255, 255, 0);
constexpr platform::ChartColor kRed = RgbColor(255, 0, 0);
constexpr platform::ChartColor kPurple = RgbColor(128, 0, 128);

// Colours evenly spread over a palette.
void SetTicks(TGradPalette& palette, std::initializer_list<platform::ChartColor> colors) {
  // The first colour sits at 0 and the last at 100 percent: four colours give 0, 33.3, 66.7 and
  // 100. A single colour goes to 0, which avoids dividing by n - 1 = 0.
  const int n = static_cast<int>(colors.size());
  palette.TickColors = arofintM(n);
  palette.TickPositions = arofdoubleM(n);
  int i = 0;
  for (platform::ChartColor c : colors) {
    palette.TickColors[i] = c;
    palette.TickPositions[i] = n > 1 ? 100.0 * i / (n - 1) : 0.0;
    ++i;
  }
}

void SetEightColors(TGradPalette& palette) {
  SetTicks(palette, {kNavy, kBlue, kAqua, kLime, kGreen, kYellow, kRed, kPurple});
}

// The result indexes the stored arrays, so any other value is forced to 0 or 1: 3 becomes 1 and -1
// becomes 0.
int Mode(int value) {
  return std::clamp(value, 0, 1);
}

// The model colour limits of a parameter (the block section's).
double& ScaleMinOf(MainState& st, int mode) {
  // The reference lets the same function read a limit and assign it; a mode other than 1 means
  // resistivity.
  return mode == 1 ? st.startModel.ChargeabilityScaleMin : st.startModel.ResistivityScaleMin;
}
double& ScaleMaxOf(MainState& st, int mode) {
  return mode == 1 ? st.startModel.ChargeabilityScaleMax : st.startModel.ResistivityScaleMax;
}

bool BlockView(const MainState& st) {
  return st.display.ModelType == 1;
}

bool ModelParameterShown(const MainState& st) {
  return st.display.ParameterType == 0;
}

// ModelColorBar holds four pairs, each indexed by mode: 0 and 1 for the block section, 2 and 3 for
// the contour view, 4 and 5 for the contour defaults, 6 and 7 for the block defaults. Mode 1
// therefore reads entries 1 and 7 here.
void RestoreModelSection(MainState& st, TTModelSection2d& model, int mode) {
  model.ColorScaleFromString(st.scales.ModelColorBar[mode]);
  model.DefaultScaleLine = st.scales.ModelColorBar[mode + 6];
  // The limits kept in the start model are set after the text and so override it, but only if they
  // span a real range; the signed logarithmic zone is then brought up to date with them.
  if (ScaleMinOf(st, mode) < ScaleMaxOf(st, mode)) {
    model.ScaleMin = ScaleMinOf(st, mode);
    model.ScaleMax = ScaleMaxOf(st, mode);
    model.UpdateSignedLogZone();
  }
}

void RestoreContour(MainState& st, TPseudoSection2d& contour, int mode) {
  contour.ColorScaleFromString(st.scales.ModelColorBar[mode + 2]);
  contour.DefaultScaleLine = st.scales.ModelColorBar[mode + 4];
}

}  // namespace

void StoreSectionScales(MainState& st, MainPanes& panes) {
  SectionScales& sc = st.scales;
  const int p = Mode(st.view.ParamMode), t = Mode(st.display.DataType);
  TPseudoSection2d& upper = *panes.observed;
  // In the graphs only the axis belongs to the parameter and data type; the colour bar is saved
  // from the pseudosection view alone, whose axis is common to all types.
  if (st.view.DataPlotType == 1) {
    sc.GraphAxis[p][t] = platform::AxisToText(upper.LeftAxis());
  } else {
    sc.PseudoAxis = platform::AxisToText(upper.LeftAxis());
    sc.GraphColorBar[p][t] = upper.ColorScaleToString();
  }
  if (!ModelParameterShown(st)) return;
  TTModelSection2d& model = *panes.model;
  // A chart that is off screen may still hold an older scale, and storing it would overwrite the
  // newer one.
  TPseudoSection2d& contour = *panes.contour;
  // Only the chart on screen holds what the user set.
  if (!(BlockView(st) ? model.isVisible() : contour.isVisible())) return;
  if (BlockView(st)) {
    // The contour view follows the block section's scale.
    sc.ModelColorBar[p] = model.ColorScaleToString();
    contour.LogScale = model.ScaleMode != 0;
    model.Palette.AssignTo(contour.ImagePalette);
    contour.FreeTexture();
    // Equal limits span no range, so they are not handed on and the contour view and start model
    // keep theirs.
    if (model.ScaleMin != model.ScaleMax) {
      contour.UserMin = model.ScaleMin;
      contour.UserMax = model.ScaleMax;
      contour.UserLimits = true;
      ScaleMinOf(st, p) = model.ScaleMin;
      ScaleMaxOf(st, p) = model.ScaleMax;
    }
    // The text is taken last, once the contour view has its new palette, scale type and limits.
    sc.ModelColorBar[p + 2] = contour.ColorScaleToString();
  } else {
    // The block section follows the contour view's scale, in its steps.
    sc.ModelColorBar[p + 2] = contour.ColorScaleToString();
    // The contour view knows only logarithmic or not. Mode 2 of the block section therefore
    // survives a logarithmic contour scale, while modes 0 and 1 both end up as 1.
    if (contour.LogScale)
      model.ScaleMode = model.ScaleMode == 2 ? 2 : 1;
    else
      model.ScaleMode = 0;
    contour.ImagePalette.AssignTo(model.Palette);
    // Levels are the borders between colours, so 15 levels need 16 steps. The colour table is
    // built from the step count and has to follow it.
    model.Palette.StepCount = contour.LevelCount + 1;
    model.Palette.ColorTable = model.Palette.BuildColorTable(model.ColorTableHigh);
    if (contour.ScaleMin != contour.ScaleMax) {
      model.ScaleMin = contour.ScaleMin;
      model.ScaleMax = contour.ScaleMax;
      model.UpdateSignedLogZone();
      ScaleMinOf(st, p) = contour.ScaleMin;
      ScaleMaxOf(st, p) = contour.ScaleMax;
    }
    sc.ModelColorBar[p] = model.ColorScaleToString();
  }
}

void RestoreSectionScales(MainState& st, MainPanes& panes) {
  const SectionScales& sc = st.scales;
  const int p = Mode(st.view.ParamMode), t = Mode(st.display.DataType);
  for (TPseudoSection2d* pane : {panes.observed, panes.calculated}) {
    // The two panes share one stored look, chosen by the view that is showing now.
    if (st.view.DataPlotType == 1) {
      platform::AxisFromText(pane->LeftAxis(), sc.GraphAxis[p][t]);
    } else {
      platform::AxisFromText(pane->LeftAxis(), sc.PseudoAxis);
      pane->ColorScaleFromString(sc.GraphColorBar[p][t]);
      pane->DefaultScaleLine = sc.GraphDefaultColorBar[p][t];
      pane->FreeTexture();
    }
    pane->Invalidate();
  }
  // Misfits and weights keep the lower pane's own linear scale (and its colours follow).
  if (st.view.DataPlotType == 0 && st.display.AddDataType != 0 && st.flags.HasData &&
      st.flags.HasModel) {
    // The loop above gave the lower pane the upper one's colours, so its own scale is set again
    // here: first its settings, then the limits, and the points last because they depend on both.
    SyncCalculatedSection(st, panes);
    panes.calculated->UpdateColorScaleLimits();
    panes.calculated->RefreshPoints();
  }
  if (ModelParameterShown(st)) RestoreContour(st, *panes.contour, p);
  // In the block view the model section is restored whatever parameter is shown; the contour view
  // only for the model parameter itself.
  if (BlockView(st) || ModelParameterShown(st)) RestoreModelSection(st, *panes.model, p);
  panes.contour->Invalidate();
  panes.model->Invalidate();
}

void RestoreNewModelScales(MainState& st, MainPanes& panes) {
  const int p = Mode(st.view.ParamMode);
  RestoreContour(st, *panes.contour, p);
  // Cleared after the restore, so the new model starts with automatic limits whatever the stored
  // text brought along.
  panes.contour->UserLimits = false;
  RestoreModelSection(st, *panes.model, p);
  panes.contour->Invalidate();
  panes.model->Invalidate();
}

void InitDefaultSectionScales(MainState& st, MainPanes& panes, const std::string& settingsFile) {
  SectionScales& sc = st.scales;
  TPseudoSection2d& contour = *panes.contour;
  TTModelSection2d& model = *panes.model;
  TPseudoSection2d& upper = *panes.observed;

  // 1. The contour view: four colours in 16 steps, automatic limits.
  SetTicks(contour.ImagePalette, {kBlue, kGreen, kYellow, kRed});
  // The contour view itself serves as the template: it is set up once and its text saved twice,
  // with the logarithmic scale for resistivity (entry 2) and the linear one for polarisability
  // (entry 3). Entries 4 and 5 keep these texts as the defaults.
  contour.ImagePalette.Stepped = true;
  contour.ImagePalette.StepCount = 16;
  contour.UserLimits = false;
  contour.LogScale = true;
  sc.ModelColorBar[2] = contour.ColorScaleToString();
  contour.LogScale = false;
  sc.ModelColorBar[3] = contour.ColorScaleToString();
  sc.ModelColorBar[4] = sc.ModelColorBar[2];
  sc.ModelColorBar[5] = sc.ModelColorBar[3];

  // 2. The block section: eight colours on a logarithmic scale for resistivity, four
  // on a linear one for polarisability.
  SetEightColors(model.Palette);
  model.ScaleMode = 1;
  model.ScaleMin = 1.0;
  model.ScaleMax = 100.0;
  sc.ModelColorBar[0] = model.ColorScaleToString();
  SetTicks(model.Palette, {kBlue, kGreen, kYellow, kRed});
  model.ScaleMode = 0;
  model.ScaleMin = 0.0;
  model.ScaleMax = 10.0;
  sc.ModelColorBar[1] = model.ColorScaleToString();
  sc.ModelColorBar[6] = sc.ModelColorBar[0];
  sc.ModelColorBar[7] = sc.ModelColorBar[1];
  // The section was last set up for polarisability, so it goes back to the resistivity scale and
  // its limits of 1 to 100.
  model.ColorScaleFromString(sc.ModelColorBar[0]);
  model.ScaleMin = 1.0;
  model.ScaleMax = 100.0;

  // 3. The model charts' axes from the settings file.
  LoadChartAxes(model, settingsFile, "ms_axi");
  LoadChartAxes(contour, settingsFile, "ms_axi");

  // 4. The vertical axis of the data panes: depth downward in the pseudosections;
  // values upward in the graphs, logarithmic except the apparent chargeability.
  platform::ChartAxis& left = upper.LeftAxis();
  // The upper pane's axis is the template for all stored axis texts. Each text captures the axis
  // as it stands at that moment, so the order of assignments and saves matters.
  left.SetAutomatic(true);
  left.Logarithmic = false;
  sc.PseudoAxis = platform::AxisToText(left);
  sc.PseudoAxisDefault = sc.PseudoAxis;
  left.Inverted = false;
  left.Logarithmic = true;
  sc.GraphAxis[0][0] = platform::AxisToText(left);
  sc.GraphAxis[0][1] = sc.GraphAxis[0][0];
  sc.GraphAxis[1][1] = sc.GraphAxis[0][0];
  left.Logarithmic = false;
  // Parameter 1 with data type 0 is the one linear graph axis; the other three combinations share
  // the logarithmic text.
  sc.GraphAxis[1][0] = platform::AxisToText(left);
  // The axis is turned back to depth downward, the state the pseudosection needs.
  left.Inverted = true;

  // 5. The data colour scales.
  const bool logScale = upper.LogScale;
  // The same method for the data colours, indexed by parameter and data type: eight colours for
  // [0][0], yellow to blue for [0][1] and [1][1], all logarithmic, and blue to red on a linear
  // scale for [1][0].
  SetEightColors(upper.ImagePalette);
  upper.LogScale = true;
  sc.GraphColorBar[0][0] = upper.ColorScaleToString();
  SetTicks(upper.ImagePalette, {kYellow, kLime, kGreen, kBlue});
  sc.GraphColorBar[0][1] = upper.ColorScaleToString();
  sc.GraphColorBar[1][1] = sc.GraphColorBar[0][1];
  SetTicks(upper.ImagePalette, {kBlue, kLime, kYellow, kRed});
  upper.LogScale = false;
  sc.GraphColorBar[1][0] = upper.ColorScaleToString();
  // The defaults are copied before the user can change a scale, so they remain what a reset
  // returns to.
  sc.GraphDefaultColorBar = sc.GraphColorBar;
  upper.LogScale = logScale;
  upper.ColorScaleFromString(sc.GraphColorBar[0][0]);
  panes.calculated->ColorScaleFromString(sc.GraphColorBar[0][0]);

  // 6. Axes and series styles kept in the settings file.
  LoadChartAxes(upper, settingsFile, "ps_axi");
  LoadChartAxes(*panes.calculated, settingsFile, "ps_axi");
  LoadSeriesStyle(*upper.StationSeries, settingsFile, "Quarvelin_stser");
  LoadSeriesStyle(*upper.MarkerSeries, settingsFile, "Quarvelin_elec");
  LoadSeriesStyle(*upper.PointSeries, settingsFile, "Quarvelin_grdser");
  LoadSeriesStyle(*contour.PointSeries, settingsFile, "Quarvelin_mgrdser");
  for (TPseudoSection2d* pane : {panes.observed, panes.calculated}) {
    pane->LeftAxis().SetAutomatic(true);
    pane->BottomAxis().SetAutomatic(true);
    pane->RightAxis().SetAutomatic(true);
  }
}

void CopyPseudoSectionSettings(MainState& st, MainPanes& panes, TPseudoSection2d& source,
                               TPseudoSection2d& twin) {
  twin.LabelFont = source.LabelFont;
  // Read before the loop below, which overwrites every axis of the twin, this flag included.
  const bool upperAutomatic = twin.LeftAxis().Automatic();
  for (platform::AxisPosition position :
       {platform::AxisPosition::Left, platform::AxisPosition::Top, platform::AxisPosition::Right,
        platform::AxisPosition::Bottom})
    platform::AxisFromText(twin.Axis(position), platform::AxisToText(source.Axis(position)));
  // The observed pane's vertical range follows its own data.
  if (&twin == panes.observed && st.flags.HasData) twin.LeftAxis().SetAutomatic(upperAutomatic);
  // Colours, levels and visibility are carried over separately from the axes, so both panes draw
  // the same isolines.
  twin.ColorScaleFromString(source.ColorScaleToString());
  twin.FixedLevels = source.FixedLevels;
  twin.LevelVisible = CopyBools(source.LevelVisible);
  twin.IntervalColors = CopyInts(source.IntervalColors);
  twin.IsolineColors = CopyInts(source.IsolineColors);
  const bool lowerShowsOther = st.display.AddDataType != 0;
  // With an additional data type the lower pane shows another quantity, to which the source's
  // level values do not apply. The level list is emptied and the fixed flag copied above is taken
  // back.
  if (lowerShowsOther) {
    twin.Levels = arofdoubleM();
    twin.FixedLevels = false;
  } else {
    twin.Levels = CopyDoubles(source.Levels);
    twin.LevelCount = source.LevelCount;
  }
  platform::SeriesStyleFromText(*twin.PointSeries,
                                platform::SeriesStyleToText(*source.PointSeries));
  platform::SeriesStyleFromText(*twin.MarkerSeries,
                                platform::SeriesStyleToText(*source.MarkerSeries));
  if (st.flags.HasData || st.flags.HasModel) {
    SyncCalculatedSection(st, panes);
    // Points are refreshed only in the pseudosection view, and a section picture is cleared only
    // if one exists, since it was drawn with the old settings.
    if (st.view.DataPlotType == 0) twin.RefreshPoints();
    if (!twin.ImageTool->Picture().isNull()) twin.ClearSection();
  }
  twin.Invalidate();
}

void TwinSectionChanged(MainState& st, MainPanes& panes, TPseudoSection2d& sender) {
  // The panes are told apart by address; a sender that is neither of the two changes nothing.
  if (&sender == panes.observed)
    CopyPseudoSectionSettings(st, panes, *panes.observed, *panes.calculated);
  else if (&sender == panes.calculated)
    CopyPseudoSectionSettings(st, panes, *panes.calculated, *panes.observed);
}

void LoadChartAxes(platform::Chart& chart, const std::string& settingsFile,
                   const std::string& name) {
  // The name "ps_axi", for example, reads the keys left, right, top and bottom of the section
  // "ps_axi_axes".
  const std::string section = name + "_axes";
  const std::pair<const char*, platform::AxisPosition> keys[] = {
      {"left", platform::AxisPosition::Left},
      {"right", platform::AxisPosition::Right},
      {"top", platform::AxisPosition::Top},
      {"bottom", platform::AxisPosition::Bottom}};
  for (const auto& [key, position] : keys) {
    const std::string text = platform::ReadSettingsValue(settingsFile, section, key);
    if (!text.empty()) platform::AxisFromText(chart.Axis(position), text);
    // Set after the text, so a stored axis brings its other settings but never a fixed range, and
    // an axis without an entry becomes automatic as well.
    chart.Axis(position).SetAutomatic(true);
  }
}

void LoadSeriesStyle(platform::ChartSeries& series, const std::string& settingsFile,
                     const std::string& name) {
  // The key contains the series' object name, so that name must be set before the call and stay
  // the same between runs. Without an entry the series keeps its present style.
  const std::string text = platform::ReadSettingsValue(settingsFile, name + "_serie",
                                                       "ser_" + series.objectName().toStdString());
  if (!text.empty()) platform::SeriesStyleFromText(series, text);
}

}  // namespace qv
