#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// The main window's own settings groups of the working state: which views the panes
// show, the inversion settings the window keeps between runs, the water layer, the
// active data channel and the addresses of the outside services. The values given
// here are those of a freshly created main window before the settings file is read.

namespace qv {

// What the data and model panes show.
struct DisplayModes {
  std::int32_t DataType = 0;     // 0 apparent resistivity, 1 resistance (V/I)
  std::int32_t AddDataType = 0;  // lower data pane: 0 calculated data, 1 misfit, 2 weights
  std::int32_t ModelType = 1;    // 1 block section, 0 contour section
  // 0 the model parameter, 1 a derived quantity (ViewSettings::ModelQuantityKind).
  std::int32_t ParameterType = 0;
  std::int32_t PsZAxis = 1;  // vertical axis of the pseudosections: 0 pseudo-depth, 1 spacing
  std::int32_t GraphSmoothness = 1;
  // The observed (0) and calculated (1) pseudosections must be rebuilt at their next
  // drawing.
  std::array<bool, 2> PseudoSectionRebuild{true, true};
  // Chargeabilities are stored in percent and shown times this: 1 "percents", 10 "mV/V".
  double IPUnitFactor = 1.0;
  bool Fittinginpercents1 = false;  // "Misfit in percents": IP misfits relative
  bool Errorgates1 = false;         // "Error gates" on the observed graphs
  bool Smoothcontours1 = false;     // "Smooth contours": contour grids are smoothed
  bool Alternativesmooth1 = false;  // "Alternative smooth": cell-centred contour grid
  // "Display Rho&&IP together": the other parameter's isolines over the contour view.
  bool Displaytwoparameters1 = false;
  // "DOI as transparence": the smooth block view fades cells out by their
  // depth-of-investigation index (0 opaque, 1 clear).
  bool DOIastransparence1 = false;
};

// The axis and colour-scale settings strings of the data and model views, one per
// parameter (first index ParamMode) and data type (second index DataType), so that a
// switch of either brings back the view the user had for it. Axis strings are the
// chart's axis texts, colour-scale strings the sections' colour-scale lines. The
// default strings (the "reset" scales) and the copy of the pseudosection axis are not
// saved.
struct SectionScales {
  std::array<std::array<std::string, 2>, 2> GraphAxis;  // vertical axis of the data graphs
  std::string PseudoAxis;                               // vertical axis of the data pseudosections
  std::string PseudoAxisDefault;                        // its copy made at start
  std::array<std::array<std::string, 2>, 2> GraphColorBar;         // data pseudosections
  std::array<std::array<std::string, 2>, 2> GraphDefaultColorBar;  // their default scales
  // [0..1] block section, [2..3] contour view, [4..5] contour defaults, [6..7] block
  // defaults; each by ParamMode.
  std::array<std::string, 8> ModelColorBar;
};

// The inversion settings of the main window, handed to the calculation object before
// each run. The common limits ("minres0" ... "maxres1") are StartModelSettings'.
struct InversionSettings {
  double minRMS = 0.1;     // the RMS at which the inversion stops ...
  bool useRms = false;     // ... when this is set
  double RMSred = 1.0;     // the least RMS reduction between iterations ...
  bool UseRMSred = false;  // ... when this is set
  std::int32_t IterNumb = 10;
  bool UseIterNumb = true;
  bool robustweights = true;
  // Reference model: 0 median model, 1 previous model, 2 start model.
  std::int32_t StartModelAsApriori = 0;
  std::int32_t InversionStyle = 1;
  // Secondary instead of total potential: the default, as the total scheme's point source
  // leaves the shortest arrays up to 10 % off on a mesh of two cells per spacing.
  bool SecondaryPotential = true;
  double DampingFac = 0.1;
  double es = 0.01;       // smoothing of the active parameter ...
  double esOther = 0.01;  // ... and of the other one
  double alfa = 0.0;
  double FlatnessRatio = 0.5;
  bool GroupCells = false;
  std::int32_t FlatnessFilterSource = 0;
  bool StoredSwitch = false;
  bool NaturalSmoothness = false;   // "Natural smoothness"
  bool Groupcells1 = true;          // "Group cutted off cells"
  std::int32_t AverageWindowX = 8;  // cells of the averaging window in x ...
  std::int32_t AverageWindowZ = 4;  // ... and in z
  // Groups of inversion-mesh layers: (cells per group, layer).
  Points LayerGroups;
  // Options of the inversion menus that only the console engine's task carries.
  bool QNewtoniteration1 = false;       // "QNewton-iteration"
  std::int32_t InternalIterations = 7;  // "Subiter number": inner iterations of the engine
  bool BufferedSensitivities = true;    // "Buffered"
};

// The water layer over an underwater survey (its level is RawImport::WaterLevel).
struct WaterSettings {
  double WaterResistivity = 1.0;  // ohm m
  bool InvertWater = false;
  std::int32_t WaterSublayers = 10;
  // The water resistivity along the line, (distance, resistivity), and whether it was
  // loaded ("load res profile").
  bool ResistivityProfileLoaded = false;
  arofcomplexM WaterResistivityProfile;
};

// The data channel the working values of the records come from.
struct ChannelState {
  // The channel number of every entry of the active-channel box.
  arofintM ChannelIndex;
  // The channel last loaded into the working values; -1 before any.
  std::int32_t ActiveChannel = -1;
  // "Next from previous" ticked: a channel without a model of its own keeps the model.
  bool NextFromPrevious = false;
  // "Time lapse inversion" enabled: the same.
  bool TimeLapseInversion = false;
};

// Addresses and keys of the outside services, and the paths of outside programs.
struct ServiceSettings {
  // The outside profiling program run by the "ProfileR" inversion style; empty: none.
  std::string ProfilerPath;
  std::string ServerAddress;  // web server of the updates and news; empty: none
  std::string MapApiKey;      // the user's web-map key (kept in the private settings file)
  std::string ScripterPath;   // the contouring program's script runner
  // Host of the web-map service, without scheme; empty: none.
  std::string MapServiceHost;
  // Host of the geomagnetic field calculator, without scheme, and the user's key there
  // (kept in the private settings file); empty: none.
  std::string GeomagServiceHost;
  std::string GeomagApiKey;
  bool NewsEnabled = true;    // "Show news": fetch the news at start
  // The next download without a connection says so (once per run).
  bool ConnectionWarning = true;
};

}  // namespace qv
