#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// The display state the project file keeps: menu ticks of the main window, the
// background picture, the element toolbox, the settings texts of the charts and curve
// plotters and the 3D viewer's state. The chart texts are in the text form of the chart
// component that wrote them; the file carries each as one string and reads back only
// what it wrote.

namespace qv {

// Menu ticks and settings of the display block, named after their menu items.
struct DisplayTicks {
  bool BGimage1 = false;                   // "BG image"
  bool Alernativecriteria1 = false;        // "CC criteria"
  bool OFFoutofcut1 = false;               // "OFF in cut"
  bool DisplayColorScale1 = false;         // "Display ColorScale"
  bool ColorsfromColorScale1 = false;      // "Colors from ColorScale"
  bool Invertrhoeta1 = false;              // "Invert rho&&IP"
  bool Drawlabels1 = false;                // "Draw labels"
  bool ransparent1 = false;                // "Transparent"
  bool writepointsoutofcut1 = false;       // "Write points out of cut"
  bool invertwater1 = false;               // "invert" of the underwater options
  bool Usebackgroundresistivity1 = false;  // "Use polygons resistivity"
  bool Axisbehind1 = false;                // "Axis behind"
};

// The picture shown under the model section.
struct BackgroundPicture {
  std::string FileName;  // as stored: relative to the project's folder or absolute
  // The file found for FileName when the project was read (FindBackgroundPicture);
  // empty when none could be used. Not stored.
  std::string ResolvedFile;
  bool InsertTopography = false;
  // Its corners: x and z of the first, x and z of the second.
  std::array<double, 4> Placement{0.0, 0.0, 0.0, 0.0};
};

// The "Cross-gradient" and "Correlation CC" settings.
struct InversionTermSettings {
  std::int32_t CrossGradientDownOffLayers = 0;  // "Down Off-layers num": CouplingBottomOffRows
  std::int32_t CorrelationCC = 0;               // 0 "Auto", 1 "Positive", 2 "Negative", 3 "Any"
};

// One element of the element toolbox.
struct ToolboxElement {
  std::int32_t kind = 0;
  std::string name;
  arofcomplexM points;
  std::string text;
};

// Settings texts of the charts of the main window.
struct ChartTexts {
  std::array<std::string, 3> PseudoSectionSeries;  // data points of PseudoSection2d1..3
  std::string ModelSectionSeries;                  // the model section's point series
  std::string ModelSectionColorScale;
  std::string ModelSectionLeftAxis;
  std::string ModelSectionBottomAxis;
  std::array<std::string, 3> PseudoSectionColorScales;  // PseudoSection2d3, 2d1, 2d2
  std::array<std::string, 2> PseudoSection3Axes;        // left, bottom
  std::array<std::string, 2> PseudoSection1Axes;
  std::string PolygonChartSettings;
  std::array<std::string, 2> PolygonChartAxes;
};

// A curve plotter's display parameters and its two style texts.
struct CurvePlotterTexts {
  std::string Params;
  std::array<std::string, 2> Styles;
};

// The 3D fence-diagram viewer.
struct Viewer3DState {
  arofstrM SectionNames;  // the main window's list of section files it shows
  bool HookSwitch = false;
  // The viewer's global flag of its extra drawing hook, set from HookSwitch when a
  // project is read.
  bool HookInstalled = false;
  std::array<double, 3> AxisScales{1.0, 1.0, 1.0};  // x:y:z
  // (lower, upper) pairs; four (1e10, -1e10) when none.
  arofcomplexM Ranges{{1e10, -1e10}, {1e10, -1e10}, {1e10, -1e10}, {1e10, -1e10}};
  bool PaletteStepped = false;
  bool CheckBox5 = true;  // "Draw boreholes", ticked in a new viewer
  bool MSuseext = true;   // "Automatic color scale", ticked in a new viewer
  std::string Palette;  // the colour palette as text
  std::int32_t ChartZoom = 0;
  std::array<double, 2> ChartView{0.0, 0.0};
  std::array<std::string, 3> ChartAxes;  // left, depth, bottom
  std::int32_t PictureButtonImage = 1;  // the slice mode: 0 a level, 1 a depth below the ground
  std::string Edit1;
};

struct DisplayKept {
  DisplayTicks ticks;
  BackgroundPicture picture;
  InversionTermSettings terms;
  DynArray<ToolboxElement> Toolbox;
  ChartTexts charts;
  CurvePlotterTexts ObsGraphs;
  CurvePlotterTexts CalcGraphs;
  Viewer3DState viewer3d;
};

}  // namespace qv
