#pragma once

#include <cstdint>

#include "dataio/raw_import.h"
#include "dataprep/position_lists.h"
#include "dataprep/prep_settings.h"
#include "engine/survey_records.h"

// The working state of the program: the plain data that every subsystem reads and
// writes, in named groups. The main window is a MainState; operations that need no
// window take the state (or the groups they need) as a plain argument, so they run in
// tests and in scripts without a window. Each group belongs to the subsystem that
// defines its type; later subsystems add their groups here.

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
  bool BoreholeSurvey = false;
};

// View settings of the main window that the data preparation reads or decides.
struct ViewSettings {
  // 0 resistivity, 1 polarisability: which value pair the working slots of the
  // records hold.
  std::int32_t ParamMode = 0;
  // 0 "Iso-CC graphics", 1 "Iso-PsZ graphics", 2 "Iso-PP graphics".
  std::int32_t GraphicsType = 0;
  // "Iso-CC graphics" and "Iso-PP graphics" are enabled (a survey with one reading per
  // source has no curves to draw in them).
  bool IsoGraphsEnabled = true;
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
};

}  // namespace qv
