#pragma once

#include <functional>
#include <optional>
#include <string>

#include "numeric/arrays.h"
#include "numeric/polyline.h"
#include "state/kept_state.h"

// The borehole file (".crt"): a sequence of little-endian doubles, version 153, a unit
// code and the boreholes one after another. Files that do not begin with 153 are the
// older text form (a list of borehole files, three lines per borehole).

namespace qv {

using BoreholeList = DynArray<carotagedata>;

inline constexpr double kBoreholeFileVersion = 153.0;

// Whether lengths are kilometres: the program whose lower-cased file name holds "mt".
bool ProgramWorksInKilometres(const std::string& programPath);

struct BoreholeFileContext {
  bool kilometres = false;     // this program keeps lengths in kilometres
  bool editorShowing = false;  // the borehole editor keeps one entry per layer
  arofcomplexM topoPoints;     // (position, height) for boreholes without Z
  // The map point (x, y) of the profile at a distance; NoValue twice when there is none.
  std::function<complex(double)> profilePoint;
  // "Data projection" of the boreholes' map points (NoValue where a coordinate is not
  // set): their distances along the profile when the user applied the projection, none
  // otherwise (the file's positions stay).
  std::function<std::optional<std::vector<double>>(const std::vector<PlanPoint>&)> projectOnProfile;
};

// Replaces `list` by the boreholes of `path`. A file not beginning with 153 is read as the
// older text form. On a damaged file the message names the file and where it broke, and
// `list` is left as it was. Empty on success.
std::string LoadBoreholeFile(const std::string& path, BoreholeList& list,
                             const BoreholeFileContext& context);

// Writes `list` as a new file, or with `append` adds it to an existing file of this form
// written in the same unit. The file is replaced only once the new one is complete. Empty
// captions are set, in the list, to the position. Empty on success.
std::string SaveBoreholeFile(const std::string& path, BoreholeList& list, bool append,
                             const BoreholeFileContext& context);

// The older text form: groups of three lines (data file, caption, seven numbers). Data
// file names are taken relative to the list file's folder when they are not absolute.
std::string ReadCarotageFile(const std::string& path, BoreholeList& list);

// Rebuilds the display curve, robust mean and value range of every borehole. Values <= 0
// of a logarithmic curve are missing.
void PrepareLogCurves(BoreholeList& list);

// A copy with arrays of its own.
carotagedata CopyBorehole(const carotagedata& b);
BoreholeList CopyBoreholeArray(const BoreholeList& source);

// The section form's step curve 0, D0, D0, D1, ..., D(L-1) of a column, values 0.
arofcomplexM StepCurve(const arofdoubleM& depths);

// Section form (two curve points per layer) into the editor's form (one entry per layer,
// thicknesses derived) and back. Kind 0 is left alone.
void ToEditorLayers(carotagedata& b);
void FromEditorLayers(carotagedata& b);

}  // namespace qv
