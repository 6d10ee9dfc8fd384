#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// Vertical soundings made from a two-dimensional data set, for the sibling
// one-dimensional program: the readings grouped by array kind into soundings (one per
// sounding point along the line), their geometries merged into one list shared by all
// soundings, an optional lateral smoothing, and the two files of the sibling program:
// ".qxm" with the soundings and ".qxp" with the two-dimensional model as one layered
// model per sounding.

namespace qv {

// One reading handed over for the conversion: [0] unused, [1] .. [4] the indexes of
// A, B, M and N in the electrode list (-1 none), [5] apparent resistivity, [6]
// apparent chargeability (NoValue without IP), [7] resistance.
using SoundingRow = std::array<double, 8>;
using SoundingRows = std::vector<SoundingRow>;

// The pages of the conversion window, in their order.
enum class SoundingPage : int {
  SchlumbergerWenner = 0,
  PoleDipole = 1,
  DipoleDipole = 2,
  PolePole = 3,
  Streamer = 4,
};

// The streamer's kind ("Land", "Underwater", "Floating").
enum class StreamerKind : int { Land = 0, Underwater = 1, Floating = 2 };

// The choices of the conversion window.
struct SoundingOptions {
  SoundingPage Page = SoundingPage::SchlumbergerWenner;
  bool ReplaceABMN = false;          // "Replace AB<=>MN"
  bool PoleDipoleBothSides = false;  // "AMN&&MNB": the two directions as separate soundings
  bool PoleDipoleMerge = true;       // "AMN&&MNB --> AMNB"
  // "Length AB": false when nothing is chosen (then the page converts nothing); the AB
  // length chosen, or all of them.
  bool ABLengthChosen = true;
  bool AllABLengths = true;
  double ABLength = 0.0;
  bool SoundingAtABCentre = false;    // "Sounding point": "AB center" (else "AB-MN center")
  bool DipoleBothDirections = false;  // "ABMN&&MNAB"
  StreamerKind Streamer = StreamerKind::Underwater;
  int MinimumPoints = 5;  // "Minimum points"
  double Window = 0.0;    // "Window, m": lateral smoothing over this width; 0 none
};

// One sounding.
struct sound {
  arofdoubleM ABLengths;  // per point
  arofdoubleM Spacings;   // AB/2 or its equivalent for the array kind
  arofdoubleM MNLengths;
  arofdoubleM Offsets;     // the streamer's source-to-receiver offset
  arofdoubleM Values;      // apparent values; NoValue where the point has none
  arofdoubleM GridValues;  // per geometry of the common list (NoValue: none)
  arofdoubleM Chargeabilities;
  arofdoubleM GridChargeabilities;
  arofdoubleM Counts;  // valid readings merged into the point (pole-dipole)
  double Position = 0.0;
  double Elevation = 0.0;
  double Centre = 0.0;
};
using sndgs = std::vector<sound>;

// A geometry of the common list: spacing, MN length, AB length, offset.
struct scomplex {
  double Spacing = 0.0;
  double MN = 0.0;
  double AB = 0.0;
  double Offset = 0.0;
};
using arofscomplexM = std::vector<scomplex>;

// The soundings (in position order) and their common geometry list (sorted by MN
// length, then spacing).
struct SoundingSet {
  sndgs Soundings;
  arofscomplexM Geometries;
};

// Builds the soundings of `rows` on the chosen page: electrode indexes index
// `electrodes` (an index outside the list counts as no electrode), elevations come from
// the topography points (x in re, elevation in im). Missing values (NoValue) and
// apparent values of 0 or less take part in no mean and no smoothing. A point takes
// the slot of the geometry it was merged into.
SoundingSet ConvertToSoundings(const SoundingRows& rows, const elecarray& electrodes,
                               const arofcomplexM& topoPoints, const SoundingOptions& options);

// The distinct AB lengths of the rows with four electrodes (relative tolerance 0.01),
// ascending: the choices of "Length AB".
arofdoubleM DistinctABLengths(const SoundingRows& rows, const elecarray& electrodes);

// The valid values of a sounding's grid.
int ValidGridValues(const sound& s);

// The two-dimensional model the ".qxp" file samples: x nodes, depth nodes and the
// [column][row] grids of resistivity and (with IP, else empty) chargeability.
struct SoundingModel {
  arofdoubleM XNodes;
  arofdoubleM ZNodes;
  ararofdoubleM Rho;
  ararofdoubleM Eta;
};

// One column of the model as a layered model: n resistivities top to bottom, their
// chargeabilities (empty without IP), the n - 1 thicknesses of all rows but the last
// and the n depth nodes of the rows.
struct ModelColumn {
  arofdoubleM Rho;
  arofdoubleM Eta;
  arofdoubleM Thickness;
  arofdoubleM Depth;
};

// The column whose extent holds x (both ends included; the last such column); beyond
// the model the nearest edge column. Empty arrays for a model without cells.
ModelColumn ModelColumnAt(const SoundingModel& model, double x);

// What the two files need beside the soundings.
struct SoundingFileContext {
  SoundingOptions Options;
  double WaterValue = NoValue;  // the water level of the line; NoValue: none
  bool HasIP = false;
  arofcomplexM GeoCoords;  // the line on the map (x in re, y in im)
  SoundingModel Model;
};

// The ".qxm" text (lines ended by CR LF) and the number of soundings it holds.
std::string QxmText(const SoundingSet& set, const SoundingFileContext& context, int* written);
// The ".qxp" text: the ".qxm" file's name, the count, one layered model per sounding.
std::string QxpText(const SoundingSet& set, const SoundingFileContext& context,
                    const std::string& qxmName);

// Why the files would hold no sounding (none has "Minimum points" valid values); empty
// when some sounding is written.
std::string NoSoundingReason(const SoundingSet& set, const SoundingFileContext& context);

// Writes `<name>.qxm` and `<name>.qxp` (the extension of `fileName` replaced); false
// after the writer's message when a file cannot be written, and after a message saying
// why, with no file written, when no sounding qualifies.
bool WriteSoundingFiles(const std::string& fileName, const SoundingSet& set,
                        const SoundingFileContext& context);

}  // namespace qv
