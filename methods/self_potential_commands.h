#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sp_points.h"
#include "engine/survey_records.h"
#include "state/other_methods.h"
#include "state/polygon_records.h"

// The self-potential commands without their windows: reading the readings from a text
// file or from the resistivity data, the cells and nodes of the polygon model that act as
// sources, and the two small inversions (the redox function of depth, the intensities of
// volume sources inside the polygons).
//
// The calculation object's names for what these prepare: its `spMode` is the run flag
// `SPCalcMode`, its `cellFixed` (in a self-potential run) the source-cell mask
// `SPSourceCells`, its `spsources` the volume sources `SPVolumeSources` (a source's
// intensity is its `strength`), `spExplicitSources` the flag `VolumeSourceMode`, and
// `spLaw`, `spA`, `spB`, `spC` the redox function `RedoxKind`, `RedoxA`, `RedoxB`,
// `RedoxC`.
namespace qv {

class ModelSectionData;

// ---- Readers

// "Load SP data": one point per line holding at least four numbers of which the fourth
// is not NoValue (position, M, N, observed voltage; further numbers ignored, words
// skipped, a comma is a decimal point).
SPPointList SPPointsFromLines(const std::vector<std::string>& lines);
// The same for a file; nullopt with `error` set when it cannot be read.
std::optional<SPPointList> ReadSPFile(const std::string& fileName, std::string& error);

// "Get SP from ERT": one point per electrode pair read with a self-potential value
// (repeats merged by their |K|-weighted mean, one pair kept per first electrode, the
// nearest), sorted by position and integrated. Empty when no reading has a value.
SPPointList SPPointsFromReadings(const Asource& sources, const elecarray& electrodes);
// The running sum of the readings taken as gradients into `integrated`.
void IntegrateSPReadings(SPPointList& points);

// ---- Sources in the polygon model

// The polygon's conductivity type is electronic (parameter 29 non-zero: the body
// parameters write -123456789 for "electronic", and a new polygon has it so).
bool ElectronicPolygon(const Polygon& polygon);
// `poltofixed`: per model cell [column][row] whether at least three of its five samples
// lie in an electronic polygon (the background polygon never counts).
ararofboolM poltofixed(const ModelSectionData& section, const Tnodes& nodes,
                       const AllSpolygon& polygons);
// Every mesh node inside any polygon but the background, with intensity 0 and its edge
// neighbours on the node grid.
spsources VolumeSourceNodes(const ModelSectionData& section, const Tnodes& nodes,
                            const AllSpolygon& polygons);

// ---- Display

// `DrawdataSp`'s three curves, (position, value) in store order: only points with an
// observed value, each with its calculated and integrated value where present.
struct SPCurves {
  std::vector<std::array<double, 2>> observed, calculated, integrated;
};
SPCurves SPCurvesOf(const SPPointList& points);

// Position in the 101-entry blue-white-red ramp of a volume source's intensity between
// the smallest and the largest; all intensities equal take the top of the ramp.
int VolumeSourceColorIndex(double intensity, double smallest, double largest);

// ---- Inversions

// `CalcSPonly`: one self-potential forward run that fills the points' calculated values
// (drawn when asked); false when it could not run.
using SPForward = std::function<bool(bool draw)>;

// Unchanged: the readings do not depend on the free parameters (no source reaches them),
// so the run ended where it started: no inversion was done.
enum class SPInversionResult { Done, NoReadings, ForwardFailed, Unchanged };

// The root-mean-square difference of the observed and the calculated values over the
// points with a reading (a point without a calculated value counts 0); NoValue without
// readings.
double SPReadingsMisfit(const SPPointList& points);
// The misfit of an inversion's readings at its first forward run and after its last
// one, in the readings' unit; NoValue where the run did not get there. It fell when it
// came down by more than a thousandth: a run that starts at the best fit changes it by
// rounding only.
struct SPMisfits {
  double before = NoValue;
  double after = NoValue;
  bool Fell() const { return before != NoValue && after != NoValue && after < before * (1 - 1e-3); }
};

// `InvertRedox`: ten damped Gauss-Newton steps on (A, C) for the linear function, (A, C,
// B) for the exponential one, with derivatives by steps of 0.1. Points without an
// observed value take no part; without any the inversion does not start. Readings that
// none of the parameters moves end the run at once, with A, B and C as they were.
SPInversionResult InvertRedox(RedoxSettings& redox, SPPointList& points, const SPForward& forward,
                              SPMisfits* misfits = nullptr);

// `InvertLaySp`'s iterations over `sources` (intensities from their current values):
// ten damped steps, the damping spread to the neighbours; `redraw` after each with the
// smallest and largest intensity. Unchanged, as above, when no source moves a reading.
SPInversionResult InvertVolumeSources(
    spsources& sources, SPPointList& points, const SPForward& forward,
    const std::function<void(const spsources&, double smallest, double largest)>& redraw,
    SPMisfits* misfits = nullptr);

}  // namespace qv
