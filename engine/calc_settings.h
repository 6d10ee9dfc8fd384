#pragma once

#include <cstdint>

#include "engine/background_picture.h"
#include "engine/tem/tem_footprint.h"
#include "numeric/arrays.h"

// The main-window values and menu switches that the calculation reads while it runs.
//
// The window copies them into the calculation object before every run
// (ResForwardInvers::ApplySettings), so the engine never reaches into the window for a
// setting, and a console engine or a test fills the struct itself. Values that the
// window copies into fields of the calculation object (limits, smoothing, water, ...)
// are fields of the object, not of this struct.
//
// Names follow the window: main-window fields by their names, menu switches by the name
// of their menu item (the comment gives its caption). Arrays are shared with the window
// (DynArray reference semantics); the window does not change them during a run.
namespace qv {

struct CalcSettings {
  // Data set and geometry.
  std::int32_t ParamMode = 0;         // 0 resistivity, 1 polarizability (IP)
  bool SignedResistanceData = false;  // the data are signed resistances ("sres")
  double Strike = 0.0;                // strike angle, degrees
  bool OffLineElectrodes = false;     // electrodes off the profile line
  // Distinct strike-direction offsets between current and potential electrodes; the
  // offset indexes of every receiver point into it.
  arofdoubleM StrikeOffsets;
  arofdoubleM DistanceTable;  // distinct in-plane current-potential distances
  // Strike-direction offset of each DistanceTable entry (off-line surveys; empty or
  // zeros in-line).
  arofdoubleM DistanceOffsets;
  arofcomplexM TopoPoints;    // the topography line, (x, z) in (re, im)
  double IPUnitFactor = 1.0;  // display factor of the IP unit

  // The model section's column lines and its surface at them.
  arofdoubleM SectionXNodes;
  arofdoubleM SectionSurface;

  // Water.
  double WaterLevel = NoValue;  // NoValue: no water layer
  bool InvertWater = false;     // "invert" (Underwater options)
  // (x, resistivity) pairs in (re, im); when not empty the water cells take its value
  // at the middle of their column.
  arofcomplexM WaterResistivityProfile;

  // Runs and views.
  bool QuietInversion = false;           // windowed inversion: redraw nothing
  bool PrepareOnly = false;              // prepare the task of the console engine only
  bool WindowedInversionActive = false;  // a window of a windowed inversion runs
  bool PolygonChartVisible = false;      // the polygon model chart is shown
  bool ModelSectionVisible = false;      // the model-section chart is shown
  bool PseudoSectionVisible = false;     // the third pseudosection chart is shown
  // The whole line's surface, (x, z) in (re, im), while a windowed inversion runs: the
  // window's grid extension follows it.
  arofcomplexM FullLineTopography;

  // A-priori boundaries: the points (x, z) in (re, im) of every user-drawn line.
  DynArray<arofcomplexM> BoundaryLines;
  bool BoundaryMode = false;  // apply them after the flatness filter is built
  // The background picture of the image-guided inversion ("BG image"); no picture: the
  // mode is switched off for the run.
  BackgroundPlacement BackgroundImage;

  // Data-set weights of the joint inversion.
  double SeismicDataWeight = 1.0;
  double TDEMDataWeight = 1.0;
  double GravityDataWeight = 1.0;
  double MagneticDataWeight = 1.0;

  // Common limits of resistivity (0) and polarizability (1); the latter also clamp the
  // IP partner model of the cross-gradient inversion.
  double minres0 = NoValue;
  double maxres0 = NoValue;
  double minres1 = NoValue;
  double maxres1 = NoValue;

  // Program setup: find the initial smoothing factor automatically (the first
  // iteration clears it and stores the factor it found).
  bool CheckBox4 = false;

  // Menu switches of the inversion.
  bool Limbasedinv1 = false;             // "Lim based inv": bounded parameter transforms
  bool Lengthstepoptimize1 = false;      // length-step search
  bool Completejacobien1 = true;         // "Complete jacobien"
  std::int32_t ResolutionMode = 1;       // "Resolution": x 1, x 2, x 4, x 8, full normed
  bool RobustSmoothness = false;         // "Robust" (Smoothness)
  bool Diagonalflatnessfilter1 = false;  // "Diagonal flatness filter"
  bool NaturalSmoothness = true;         // "Natural smoothness"
  bool Averagewindow1 = false;           // "Average window 8x4"
  std::int32_t AverageWindowX = 8;       // "X wnd", cells 1..30
  std::int32_t AverageWindowZ = 4;       // "Z wnd", cells 1..30
  bool SelectedReference = false;        // "Selected reference"
  bool Groupcells1 = false;              // "Group cutted off cells"
  bool OFFoutofcut1 = false;             // "OFF in cut"
  bool Bondbypseudosection1 = false;     // "Pseudosection bounded"
  double CuttingAngle = 0.0;             // "Cutting angle", degrees; 0 = no angle cut
  bool Wholemodelinv1 = false;           // "Whole model inv"
  bool InvertTDEMdata1 = false;          // "Invert TDEM data"
  bool Seismic2 = false;                 // "Seismic data"
  bool Gravitydata1 = false;             // "Gravity data"
  bool Magneticdata1 = false;            // "Magnetic data"
  bool IPdata1 = false;                  // "IP data"
  bool BackgroundVoff1 = false;          // "Background V off"
  bool BGimage1 = false;                 // "BG image"
  bool Automaticethascale1 = false;      // "Automatic  IP  scale"
  bool Automaticsresscale1 = false;      // "Automatic sres scale"
  bool Invertvisible1 = false;           // "Invert only visible data"
  bool Fulloptimization1 = false;        // "Full"
  bool Displayprocess1 = false;          // "Display process"
  bool Fittinginpercents1 = false;       // "Misfit in percents"

  // Structural coupling ("Cross-gradient").
  bool Alernativecriteria1 = false;     // "CC criteria"
  std::int32_t CorrelationMode = 0;     // "Correlation CC": Auto, Positive, Negative, Any
  std::int32_t CouplingTopOffRows = 2;  // "Off-layers num", upper
  std::int32_t CouplingBottomOffRows = 0;
  bool LayeredTerm = false;            // "Extra layered term": Enable
  double LayeredTermWeight = 10.0;     // "Pushing factor", 1..1000
  std::int32_t LayeredTopOffRows = 3;  // "Num top layers off"
  std::int32_t LayeredWindow = 2;      // "Window size"
  double CrossGradientWeight = 1.0;    // "Pushing factor"

  // Magnetotelluric and TDEM joint terms.
  bool MTJoint = false;
  bool MTStaticShifts = false;  // "With static shifts"
  double MTWeight = 1.0;
  double MTResistivityWeight = 1.0;
  bool MTEffInversion = false;   // "Eff inversion"
  bool MTBerdImpedance = false;  // "Eff/Berd impedance"
  bool Mmode1 = false;           // "TM inversion"
  bool Emode1 = false;           // "TE inversion"
  bool ipper1 = false;           // "Tipper inversion"
  tem::TEMConeSettings TEMCone;  // "TDEM cone"

  // Seismic window "Gradient auto": the partner start model uses the seismic window's
  // automatic velocity profile.
  bool Gradientauto1 = false;
};

}  // namespace qv
