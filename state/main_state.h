#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dataio/raw_import.h"
#include "engine/survey_records.h"
#include "state/boundary_state.h"
#include "state/inversion_menus.h"
#include "state/kept_state.h"
#include "state/mesh_constructor_state.h"
#include "state/model_section_state.h"
#include "state/model_slots.h"
#include "state/noise_settings.h"
#include "state/other_methods.h"
#include "state/polygon_records.h"
#include "state/position_lists.h"
#include "state/prep_settings.h"
#include "state/project_information.h"
#include "state/script_state.h"
#include "state/window_settings.h"

// The working state of the program: the plain data that every subsystem reads and
// writes, in named groups. The main window is a MainState; operations that need no
// window take the state (or the groups they need) as a plain argument, so they run in
// tests and in scripts without a window. The types that only the state holds live in
// this folder beside it; types a lower folder owns (the survey records, the readers'
// hand-off, the section types) stay there. This folder holds data and defaults only:
// the operations on the state sit in the subsystems above it, and later subsystems
// add their groups here.

namespace qv {

// The data set: one record per current-electrode pair and the electrode list its
// indexes point into. Rebuilt from the raw table by PrepareData; anything that points
// into it (record numbers, selections) is stale after a rebuild.
struct SurveyData {
  Asource Sources;
  elecarray Electrodes;
};

// State flags of the main window.
struct StateFlags {
  bool HasData = false;   // measured data are loaded
  bool HasModel = false;  // a model (and so calculated data) exists
  bool GeometryChanged = false;
  bool ModelChanged = false;
  // The electrodes stand in boreholes (asked after each data set construction).
  bool BoreholeSurvey = false;
  bool HasSRT = false;              // seismic refraction data are loaded
  bool HasTDEM = false;             // TEM soundings are loaded
  bool BoundaryMode = false;        // a-priori boundaries are being drawn
  bool SyntheticSurvey = false;     // the survey was made in the program
  bool ResistivityChanged = false;  // the resistivity model changed since its last forward run
  bool MTEffInversion = false;      // MT "Eff inversion"
  // A data set or a model has been opened or created (never cleared): the model views
  // have something to show.
  bool SurveyReady = false;
  // 1 while a script is recorded, 2 while one is played back (0: no script).
  std::int32_t ScriptMode = 0;
  // One window of a long-line inversion is being inverted.
  bool WindowInProgress = false;
  // Every x node of the whole line with its surface (x in re, surface depth in im),
  // filled when a long-line inversion starts: a window's mesh extends along it.
  arofcomplexM LineNodes;
};

// View settings of the main window that the data preparation reads or decides.
struct ViewSettings {
  // 0 resistivity, 1 polarisability: which value pair the working slots of the
  // records hold.
  std::int32_t ParamMode = 0;
  // The parameter the window showed when the project last read was saved (a project
  // holds the resistivity layout whatever was shown); the window returns to it.
  std::int32_t ProjectParamMode = 0;
  // 0 "Iso-CC graphics", 1 "Iso-PsZ graphics", 2 "Iso-PP graphics".
  std::int32_t GraphicsType = 0;
  // "Iso-CC graphics" and "Iso-PP graphics" are enabled (a survey with one reading per
  // source has no curves to draw in them).
  bool IsoGraphsEnabled = true;
  // 0 pseudo-sections, 1 graphs.
  std::int32_t DataPlotType = 0;
  // The pseudosection view draws every N-th record only (long surveys).
  std::int32_t DisplayEveryN = 1;
  // Derived quantity of the model's contour view: 0 relative sensitivity, 1 model
  // quality, 2 depth-of-investigation index.
  std::int32_t ModelQuantityKind = 0;
  // "Absolute coordinates": the depth axes of the sections read elevations.
  bool AbsoluteCoordinates = false;
  // "Smoothness degree": averaging passes over every contour grid (1 .. 30).
  std::int32_t SmoothnessDegree = 1;
  // "High quality isolines" unticked: the isolines are drawn the fast way.
  bool FastIsolines = false;
  // "Display on electrode": the labels of the model section's electrode marks, 0
  // nothing, 1 number, 2 position, 3 misfit (presentation/electrode_labels.h).
  std::int32_t ElectrodeLabelMode = 0;
  // Which array directions the data displays show, one entry per array-kind code.
  std::array<bool, ArrayKindSlots> ShownArrayDirections = [] {
    std::array<bool, ArrayKindSlots> all{};
    all.fill(true);
    return all;
  }();
};

// The vertical frame of the model and the frame of the line: where the model's depth
// axis starts, the water surface in it, and the trend and strike of the line.
struct LineFrame {
  // The highest ground elevation in the electrode span; depth 0 of the model frame.
  double TopographyShift = 0.0;
  // Label offset of the depth axes of the model section and its contour view:
  // -TopographyShift with "Absolute coordinates" and topography, else 0.
  double VerticalLabelShift = 0.0;
  // The water surface in the model's depth frame (TopographyShift - WaterLevel;
  // meaningless without a water level).
  double WaterSurfaceDepth = 0.0;
  // Angle of the geoelectric strike against the normal of the line, degrees.
  double Strike = 0.0;
  // The trend line of a steep topography, z = TrendSlope x + TrendIntercept, and the x
  // about which it was turned level (set once, when the line is rotated).
  double TrendSlope = 0.0;
  double TrendIntercept = 0.0;
  double TrendShift = 0.0;
};

// The tables of crossline offsets and in-plane distances that the calculation object
// tunes its wavenumber integration to (rebuilt by StrikeTransform). The receivers'
// four offset indexes point into CrosslineOffsets; the project file stores it.
struct CrosslineTables {
  arofdoubleM CrosslineOffsets;  // distinct |y(current) - y(potential)|
  arofdoubleM PairDistances;     // distinct in-plane electrode distances, ascending
  arofdoubleM PairOffsets;       // the crossline offset of each PairDistances entry
};

// The homogeneous start model, the colour scales of the model section and the common
// inversion limits (settings keys "minres0" ... "maxres1").
struct StartModelSettings {
  double StartResistivity = 10.0;
  double StartChargeability = 0.0;
  double ResistivityScaleMin = 1.0;
  double ResistivityScaleMax = 100.0;
  double ChargeabilityScaleMin = 0.0;
  double ChargeabilityScaleMax = 1.0;
  double minres0 = 1.0;
  double maxres0 = 10000.0;
  double minres1 = 0.0;
  double maxres1 = 20.0;
};

// What the mesh constructor and the calculation object take from the data preparation.
struct MeshPreparation {
  // Receiver spacing the mesh constructor builds on; NoValue: the receivers are regular
  // and the mesh follows the electrode positions.
  double IrregularReceiverSpacing = NoValue;
  std::string MeshScriptText;  // the mesh constructor's script
  // Some electrode lies off the x nodes of the model read with the file; handed to the
  // calculation object, which then interpolates between nodes.
  bool ElectrodesOffNodes = false;
};

// The program setup's values that the data preparation presets.
struct ProgramSetup {
  // Count of upper model layers with reduced smoothing influence.
  std::int32_t SpinEdit1 = 0;
  // Find the initial smoothing factor automatically.
  bool CheckBox4 = false;
};

// Weights of the other methods' data in a joint inversion.
struct JointWeights {
  double WeightSRT = 1.0;
  double WeightTDEM = 1.0;
  double WeightGravity = 1.0;
  double WeightMagnetic = 1.0;
};

// The four exclusive modes of the Cutting menu.
enum class CutMode : std::int32_t {
  NoCutting = 0,      // "No cutting"
  ByAngle = 1,        // "Cut by angle"
  BySensitivity = 2,  // "Cut by sensitivity"
  UserDefined = 3,    // "User defined"
};

// The trusted part of the model section: the cut mode, the angle of the "Cut by angle"
// lines, their corrections for a sloping line, in a borehole survey the x range of the
// buried electrodes, and the lines drawn by the user and by the seismic ray coverage.
struct CuttingSettings {
  CutMode Mode = CutMode::ByAngle;
  bool PseudosectionBounded = false;  // "Pseudosection bounded"
  // "Semitransparent": the cut-off area is veiled rather than clipped away.
  bool SemitransparentCutting = false;
  double CuttingAngle = 40.0;  // degrees from the vertical
  double CutSlopeLeft = 0.0;   // degrees
  double CutSlopeRight = 0.0;
  double BuriedMinX = NoValue;
  double BuriedMaxX = -NoValue;
  // The user's cutting line ("User defined cutting polygon" dialog) and the ray-coverage
  // line of the seismic window ("Cut by rays"): (x, z) in the model frame, left to
  // right; empty when none. The user's line is applied smoothed (SmoothPolyline).
  arofcomplexM UserCuttingPolygon;
  arofcomplexM AppliedUserCuttingPolygon;
  arofcomplexM RayCuttingPolygon;
};

struct MainState {
  // What the last successful reader delivered: RawDataTable, ChannelList, TopoPoints,
  // GeoCoords, ExtraElectrodePositions and the reader's flags. The flags are the
  // window's own fields of the same meaning, kept once: HasIP, WaterLevel (NoValue: no
  // water), SignedResistance, HasYCoordinates, the four remote-column marks
  // (RemoteElectrodes), FlatApparentResistivity ("%"), ModelFromFile, and NTermSign,
  // which the window hands to the calculation object as its current-return factor.
  RawImport raw;
  SurveyData data;
  StateFlags flags;
  ViewSettings view;
  PrepSettings prep;
  PositionLists lists;
  LineFrame frame;
  CrosslineTables crossline;
  StartModelSettings startModel;
  MeshPreparation mesh;
  ProgramSetup setup;
  JointWeights joint;
  CuttingSettings cut;
  // The main window's own groups.
  DisplayModes display;
  SectionScales scales;
  InversionSettings inversion;
  InversionMenus inversionMenus;
  WaterSettings water;
  ChannelState channels;
  ServiceSettings services;
  SyntheticNoiseSettings noise;
  ModelSlotArray ModelSlots;
  // The model section's model (the window's section holds it while the window runs).
  ModelSectionState modelSection;
  // The "Mesh constructor" window's settings and nodes.
  MeshConstructorState meshConstructor;
  OtherMethodStores methods;
  arofstrM ProjectInfo;  // project information texts (instrument name, notes)
  InformationTable Information;  // the print layouts' information table
  // What only the project file keeps so far (kept_state.h).
  KeptState kept;
  BoundaryState boundaries;  // the a-priori boundary lines
  ScriptSession scripts;  // the recorded or loaded script and the batch
  // The parameters every new polygon gets: unassigned at program start, set by the
  // polygon chart (EditorDefaultPolygonParams), the body parameters dialog and the entry
  // into polygon modelling; the polygon edits take it as their `defaults`.
  aaa DefaultPolygonParams;
};

}  // namespace qv
