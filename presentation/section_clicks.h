#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// What the clicks and the wheel on the sections of the main window do to the data
// set, without the windows: the reading behind a clicked point, the weights switched
// from an electrode, the sounding curve at a position, the cursor size under the
// wheel, the water body of an underwater survey and the "Smoothness degree" answer.
namespace qv {

struct MainState;

// The pseudosection's top at x for the readings: the surface of the model section on
// the pseudo-depth axis, 0 on the spacing axis.
double PlottedTop(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                  double x);
// Whether receiver g is drawn at (x, y): its pseudo-position equals x and, on the
// spacing axis, its level value equals y, on the pseudo-depth axis its pseudo-depth
// under `top` lies within 0.01 of y.
bool ReadingPlottedAt(const MainState& state, const grpar& g, double top, double x, double y);

// The reading a click on a pseudosection point picks. `editorRowOf` (set while the
// data editor is shown) gives the editor's row of a flat record number: then the
// reading at the point after the one on `currentRow` is taken, round to the first, so
// that clicks walk through coincident readings; when all sit on the current row, the
// last one. Without the
// editor, within each record its first reading at the point counts and the last such
// record wins. False when no reading lies at the point.
struct PickedReading {
  int source = -1;
  int receiver = -1;
  int editorRow = -1;  // the editor's row of the reading (with the editor)
};
bool PickReadingAt(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                   double x, double y, const std::function<int(int flat)>& editorRowOf,
                   int currentRow, PickedReading& picked);

// Alt+click on an electrode mark at (x, z) of the model section: the electrode within
// 1e-5 of both, and every reading that uses it as A, B, M or N gets weight 1 (left
// button) or 0 (right button; 0 wins when both are held). The number of readings
// changed; -1 when no electrode lies at the mark.
int SwitchElectrodeWeights(MainState& state, double x, double z, bool left, bool right);

// The sounding curve at x: every reading with an observed value whose pseudo-position
// lies within window / 2 of x, as (level value, observed) and (level value,
// calculated); `pairs` the (source, receiver) of each (for resistivity only).
struct SoundingCurve {
  std::vector<std::pair<double, double>> observed;
  std::vector<std::pair<double, double>> calculated;
  std::vector<std::pair<int, int>> pairs;
};
SoundingCurve CollectSoundingCurve(const MainState& state, double x, double window);
// The "Window" text of the sounding window as a width: unparsable text gives NoValue,
// a width that takes in every reading.
double SoundingWindowWidth(std::string_view text);

// The cursor size after one wheel step (up: larger), kept within 4 .. 100.
int WheelCursorSize(int size, bool up);


}  // namespace qv
