/*
 * Assembles one complete engine task in memory and encodes it on request. The constructor builds a
 * synthetic survey, fills the calc object with data, grid and settings, and puts the remaining
 * choices into the main state, because the encoder draws on both. Values mostly follow from their
 * indexes, so a shifted or transposed item changes a number. Tests may alter state or calc after
 * construction, as Encode works from what they hold at the time of the call. The free functions at
 * the end convert an image to doubles and back, so that a single value can be found by its marker
 * and replaced.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"
#include "mainwindow/engine_task.h"
#include "state/main_state.h"

// A small, consistent inversion task as the main window hands it to the engine: an IP
// survey of 6 electrodes (Wenner and dipole-dipole, level 1) on a grid of 5 x 3 cells,
// with a distinct value in every item, so that a misplaced item shows.
namespace qv::testing {

// Answers the datum mask of "Invert only visible data": every third datum hidden.
class EveryThirdHidden : public HeadlessCalcHost {
 public:
  // true means visible. For seven data the entries 2 and 5 are false and the other five stay true.
  arofboolM GetArrayofHidden(int count) override {
    arofboolM mask(count, true);
    for (int i = 2; i < count; i += 3) mask[i] = false;
    return mask;
  }
};

// Values that occur once in the file (items 69, 77, 23, 48, 64 and 44), to find the
// items near them.
inline constexpr double kTopoTableX = 777.25;
inline constexpr double kFirstLinePosition = -333.5;
inline constexpr double kBackgroundConductivity = 0.0095;
inline constexpr double kMinRMS = 2.75;
inline constexpr double kStaticShiftBound = 2.375;
inline constexpr double kFlatnessRatio = 0.75;

struct TaskFixture {
  MainState state;
  ResForwardInvers calc{1};
  EveryThirdHidden host;

  TaskFixture() {
    fixtures::FlatLineOptions options;
    options.electrodeCount = 6;
    options.maxLevel = 1;
    options.arrays = {fixtures::ArrayType::Wenner, fixtures::ArrayType::DipoleDipole};
    options.withIP = true;
    const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(options);
    state.data.Sources = survey.data;
    state.data.Electrodes = survey.electrodes;
    // The host is passed by address and is a member of this fixture, so a fixture should be used
    // where it was constructed and not copied.
    calc.SetHost(&host);
    calc.data = survey.data;
    calc.electrodes = survey.electrodes;
    calc.sourceElectrodes = survey.sourceElectrodes;
    // Cloned because its first entry is overwritten on the next line; the survey's own array keeps
    // its value.
    calc.linePositions = survey.linePositions.Clone();
    calc.linePositions[0] = kFirstLinePosition;

    for (int i = 0; i < calc.electrodes.Length(); ++i) {
      elecrec& e = calc.electrodes[i];
      e.y = 0.5 * i;
      // Electrode 2 alone lies below the surface and loses its surface flag to match. The mesh and
      // image depths have opposite signs, so an exchange of the two shows from electrode 1 on.
      e.depth = i == 2 ? 1.25 : 0.0;
      e.onSurfaceEngine = i != 2;
      e.zMesh = 0.1 * i;
      e.zImage = -0.1 * i;
    }
    // Counts receivers across all records, so values differ between records as well as within one.
    int datum = 0;
    for (source& s : calc.data)
      for (int j = 0; j < s.receivers.Length(); ++j, ++datum) {
        grpar& g = s.receivers[j];
        // Opposite signs tell x from y, except for datum 0, where both are zero.
        g.keptPair = {datum, -datum};
        // The offsets stay at 0 or 1 because waveWeights has two rows. Datum 0 gets AM 0 and AN 1,
        // datum 1 the reverse.
        g.offsetAM = datum % 2;
        g.offsetAN = (datum + 1) % 2;
        g.offsetBM = 1;
        g.offsetBN = 0;
        g.geomFactor = 10.0 + datum;
        // A period of four, against three in the host's mask, keeps the two kinds of inactive data
        // distinguishable.
        g.activeRes = datum % 4 != 1;
        s.dvCalc[j] = 0.01 * (datum + 1);
        s.appCalc[j] = 100.0 + datum;
        s.dvCalcAlt[j] = 0.02 * (datum + 1);
        s.appCalcAlt[j] = 3.0 + 0.1 * datum;
        s.weight[j] = 1.0 + 0.01 * datum;
      }

    // The prepared grid.
    calc.gridX = fixtures::ElectrodeGridX(calc.electrodes, 1);
    calc.gridDepth = fixtures::LayerDepths(0.25, 1.1, 3);
    calc.gridTopo = arofdoubleM(calc.gridX.Length());
    for (int i = 0; i < calc.gridTopo.Length(); ++i) calc.gridTopo[i] = 0.05 * i;
    // gridX and gridDepth hold the borders of cells, so there is one cell fewer than borders in
    // each direction.
    const int columns = calc.gridX.Length() - 1, rows = calc.gridDepth.Length() - 1;
    calc.model = MakeMatrix<arofdoubleM>(columns, rows);
    calc.modelRes = MakeMatrix<arofdoubleM>(columns, rows);
    calc.cellFixed = MakeMatrix<arofboolM>(columns, rows);
    calc.cellBounds = MakeMatrix<arofcomplexM>(columns, rows);
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        // Column in the units, row in the tenths: column 2, row 1 holds 3.1, and the transposed
        // cell would hold 2.2.
        calc.model[c][r] = 1.0 + c + 0.1 * r;
        calc.modelRes[c][r] = 50.0 + c * 10 + r;
        calc.cellFixed[c][r] = (c + r) % 3 == 0;
        calc.cellBounds[c][r] = {0.5 * c, 20.0 + r};
      }
    // Indexed row first, unlike the grids above, which are column first.
    calc.cellMap.cellParameter = MakeMatrix<arofintM>(rows, columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        calc.cellMap.cellParameter[r][c] = calc.cellFixed[c][r] ? -1 : r * columns + c;
    calc.cellGroups = Points{{1, 0}, {1, 1}, {2, 2}};
    calc.waves = arofdoubleM{0.01, 0.1, 1.0, 5.0};
    calc.waveCount = 4;
    // Two rows of four: each row needs one weight per wavenumber.
    calc.waveWeights = ararofdoubleM{arofdoubleM{0.5, 0.4, 0.3, 0.2}, arofdoubleM{1, 2, 3, 4}};
    calc.eps = 0.02;
    calc.modelNorm = 1;
    calc.deepestSurface = 0.625;
    calc.topoFlattening = 0.4;
    calc.bgConductivity = kBackgroundConductivity;
    calc.bCurrentFactor = -1;
    calc.facdec = 1.7;
    calc.staticShiftBound = kStaticShiftBound;
    calc.lineSearch = true;

    // Collected in a local object first; nothing of it reaches calc before ApplySettings below.
    CalcSettings s;
    s.Averagewindow1 = true;
    s.Limbasedinv1 = true;
    s.Wholemodelinv1 = true;
    s.Automaticsresscale1 = true;
    s.Diagonalflatnessfilter1 = true;
    s.Fulloptimization1 = true;
    s.Completejacobien1 = false;
    s.Automaticethascale1 = true;
    s.Lengthstepoptimize1 = true;
    s.ResolutionMode = 3;
    s.WindowedInversionActive = true;
    // Two pairs, whose first x is the marker kTopoTableX. Tests count positions from it, so
    // another pair here would move the items they expect behind it.
    s.FullLineTopography = arofcomplexM{{kTopoTableX, 888.5}, {780.0, 889.0}};
    calc.ApplySettings(s);

    InversionSettings& inv = state.inversion;
    inv.StartModelAsApriori = 2;
    inv.AverageWindowX = 6;
    inv.AverageWindowZ = 3;
    inv.InversionStyle = 4;
    inv.FlatnessFilterSource = 1;
    inv.robustweights = false;
    inv.FlatnessRatio = kFlatnessRatio;
    inv.SecondaryPotential = true;
    inv.minRMS = kMinRMS;
    inv.useRms = true;
    inv.RMSred = 0.5;
    inv.UseRMSred = true;
    inv.IterNumb = 8;
    inv.UseIterNumb = false;
    inv.DampingFac = 0.3;
    inv.QNewtoniteration1 = true;
    inv.InternalIterations = 5;
    inv.BufferedSensitivities = false;
    state.raw.WaterLevel = 12.5;
    state.raw.HasIP = true;
    state.raw.SignedResistance = true;
    state.frame.WaterSurfaceDepth = -1.5;
    state.frame.Strike = 30.0;
    state.crossline.CrosslineOffsets = arofdoubleM{0.0, 1.5};
    state.water.WaterResistivity = 0.8;
    state.water.WaterSublayers = 2;
    state.water.InvertWater = true;
    state.setup.SpinEdit1 = 2;
    state.view.ParamMode = 1;
    // Come out as ParamMin and ParamMax of the engine.
    state.startModel.minres1 = 0.5;
    state.startModel.maxres1 = 40.0;
    state.boundaries.Lines.Append({"a", arofcomplexM{{0.0, 1.0}, {2.0, 1.5}}});
    // Too short to be a line. It stands between two valid ones so that dropping it must also move
    // the third forward.
    state.boundaries.Lines.Append({"single point", arofcomplexM{{9.0, 9.0}}});
    state.boundaries.Lines.Append({"b", arofcomplexM{{1.0, 2.0}, {2.0, 2.0}, {3.0, 2.5}}});
  }

  // Throws with the encoder's own message if it refuses the task, so a test that expected bytes
  // fails with the reason.
  std::string Encode() {
    std::string error;
    const std::optional<std::string> bytes = EncodeEngineTask(state, calc, &error);
    if (!bytes) throw std::runtime_error(error);
    return *bytes;
  }
};

// The values of a file image and back.
inline std::vector<double> Values(const std::string& bytes) {
  // Bytes beyond the last whole double are left out. The test for an empty vector keeps a possibly
  // null data pointer away from memcpy.
  std::vector<double> v(bytes.size() / 8);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 8);
  return v;
}

inline std::string Bytes(const std::vector<double>& values) {
  std::string bytes(values.size() * 8, '\0');
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Position of the only value equal to v (-1 when none or several).
inline int FindValue(const std::vector<double>& values, double v) {
  // A second match ends the search with -1: a value such as 0.0, which occurs many times, cannot
  // serve as a marker.
  int found = -1;
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
    if (values[i] == v) {
      if (found >= 0) return -1;
      found = i;
    }
  return found;
}

}  // namespace qv::testing
