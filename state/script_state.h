#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// A recorded script: what the user did with one data file, replayed on many (the
// "Script" menu). Plain data; the records, the script file and the replay are in
// mainwindow/script.h.
namespace qv {

// One step of a script.
struct invrec {
  std::int32_t parameter = 0;  // 0 resistivity, 1 polarizability
  std::int32_t channel = 0;    // index in the active-channel list; -1: the list was hidden
  // 0 inversion, 1 time-lapse series, 2..4 settings only, 5 colour-range fit, 6 direct
  // drawing in the contouring program, 7 removal of data with big misfit.
  std::int32_t kind = 0;
  arofdoubleM settings;  // the settings record (kinds 0..4), else empty
  Points groups;         // a copy of LayerGroups
};

struct script {
  arofdoubleM meshSettings;  // the mesh settings record; empty until the constructor closed
  std::int32_t dataFilterIndex = 0;
  arofdoubleM spareValues;  // carried through the file unchanged
  DynArray<invrec> ScriptSteps;
  bool keepMesh = false;
  std::int32_t plotType = 0;
};

struct ScriptSession {
  script CurrentScript;
  // The stored settings records of resistivity [0] and polarizability [1] (200 reals
  // each, empty until stored): each mode button keeps the settings of the mode it leaves
  // and takes those of the mode it enters. Saved in the project file.
  std::array<arofdoubleM, 2> ParamSettings;
  // The step passed when a stored settings record is saved or loaded outside a script.
  invrec ScriptState;
  std::string BatchFileName;  // the data file the batch is working on
  // The menu ticks "Start recording script " and "Stop recording script".
  bool RecordingTicked = false;
  bool StoppedTicked = false;
};

}  // namespace qv
