#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dataio/raw_import.h"
#include "numeric/arrays.h"
#include "state/kept_display.h"
#include "state/kept_models.h"

// State that the project file saves and restores but that no window or subsystem of the
// program reads yet: menu ticks not mirrored elsewhere, the calculation object's kept
// settings and tables and the boreholes. The file's fields are kept here item by item, so
// that a project reopens exactly; each group moves to its owner when that owner is built
// (the owner then reads and writes the same fields). Defaults are those of a fresh program.

namespace qv {

// Menu ticks of the main window that no state field mirrors yet (named after the menu
// item; the comment gives the caption).
struct MenuTicks {
  bool Gravitydata1 = false;             // "Gravity data"
  bool Magneticdata1 = false;            // "Magnetic data"
  bool Seismic2 = false;                 // "Seismic data"
  bool BackgroundVoff1 = false;          // "Background V off"
  bool IPdata1 = false;                  // "IP data"
  bool Diagonalflatnessfilter1 = false;  // "Diagonal flatness filter"
  bool Completejacobien1 = true;         // "Complete jacobien"
  bool Invertvisible1 = false;           // "Invert only visible data"
  bool Averagewindow1 = false;           // "Average window 8x4"
  bool Selectedreference1 = false;       // "Selected reference": the reference model's groups
  bool Smoothtopo1 = false;              // "Splined intermediate"
  bool Extendednodes1 = false;           // "Include extended nodes" (Extra, "Before loading")
  bool Displayprocess1 = false;          // "Display process"
  bool Lengthstepoptimize1 = false;      // "Length step"
};

// Settings and tables the calculation object keeps between runs; the window hands them
// to ForwardInvers and takes them back.
struct CalcObjectState {
  std::int32_t WavenumberCount = 12;
  arofdoubleM Wavenumbers;
  arofdoubleM TransformTable;       // a real table of the transform set-up
  ararofdoubleM WavenumberWeights;  // one row per transverse offset
};

// The "Create survey" dialog's values.
struct CreateSurveySettings {
  std::int32_t LevelsNumber = 3;
  std::int32_t PointNumber = 10;
  std::int32_t PointSeparation = 1;
  double MinimalSeparation = 1.0;
  std::int32_t ElectrodeArray = 0;  // 0 "Wenner" ... 8 "VES"
};

// One borehole with its logging curve and layers. `text2` is the source name, `ints`
// the scaling mode (0 common limits, 1 common limits/med, 2 med), the data index and the
// curve colour, `real1` the robust mean of the display values; `displayKind` 0 is a
// logging curve, 1 and 3 columns coloured by value, 2 a lithological column.
struct carotagedata {
  std::string caption;
  std::int32_t displayKind = 0;  // 0 the curve as a line, otherwise the picture tool
  bool logScale = false;
  double position = 0.0;  // along the profile
  double x = NoValue;
  double y = NoValue;
  double z = NoValue;
  complex columnSpan{0.0, 0.0};  // left and right x of the column as last drawn
  double columnWidth = 0.0;      // percent of the horizontal axis span
  arofcomplexM curve;            // (depth, value)
  arofintM layerPatterns;
  arofintM layerColors;
  complex valueRange{0.0, 0.0};
  std::string text2;
  std::array<std::int32_t, 3> ints{0, 0, 0};
  double real1 = 0.0;
  arofstrM layerTexts;
  arofdoubleM layerThicknesses;
  arofdoubleM layerDepths;
  double inclination = 0.0;  // degrees from the vertical
  double spareValue = 0.0;   // kept with the borehole, nothing else reads it
  arofcomplexM displayCurve;  // the curve as drawn (logarithm, centring); not stored
  std::int32_t hintIndex = -1;  // layer whose hint was shown last; not stored
};

struct KeptState {
  MenuTicks menus;
  CalcObjectState calc;
  CreateSurveySettings createSurvey;

  std::int32_t MaxIterNext = 5;  // "Max iter numb for next"
  std::int32_t UtmZone = 0;      // negative in the southern hemisphere
  double StoredNumber = 0.0;
  bool BackgroundPictureShown = false;
  double WaterLevelShift = 0.0;
  // The model section's set value of parameter 0 as the window keeps it.
  double SectionSetValue = 0.0;
  TopoReference TopoReferenceKept;  // the copy data preparation restores
  arofcomplexM TopoAsLoaded;        // the topography as read with the data
  // The four real grids of the joint inversion ([column][row]: velocity, anomalous
  // velocity, density, susceptibility; the last two drawn by the "Gravity&Magnetic data"
  // window, empty until a gravity or magnetic partner run) and the "Cross-gradient"
  // settings.
  std::array<ararofdoubleM, 4> JointGrids;
  double CrossGradientPushing = 1.0;        // "Pushing factor": the engine's CrossGradientWeight
  std::int32_t CrossGradientOffLayers = 2;  // "Off-layers num": CouplingTopOffRows
  // "MinMax range": the engine's PartnerRange (re minimum, im maximum; NoValue no limit).
  // Not saved; a new calculation object starts without limits.
  complex PartnerRange{NoValue, NoValue};
  // Which array directions the time-domain window's curves show (forward, reverse, two
  // more).
  arofboolM ArrayDirectionFilter{true, true, true, true};
  ararofdoubleM PolygonRho;  // the polygon model per model cell
  ararofdoubleM PolygonEta;
  arofdoubleM PseudoLevelDepths;  // depths of the pseudo-section levels
  // Fields nothing but the project file reads or writes.
  bool ReservedSwitch = false;
  std::array<double, 2> ReservedReals{0.0, 0.0};
  std::int32_t ReservedInt = 0;
  bool ReservedSwitch2 = false;
  arofdoubleM ReservedList;

  DynArray<carotagedata> Boreholes;
  ModelWindowsState models;
  DisplayKept display;
};

}  // namespace qv
