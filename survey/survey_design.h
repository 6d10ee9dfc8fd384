#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dataio/synthetic_survey.h"

// The survey designer: one straight cable of equally spaced electrodes, the array
// placements that fit on it sorted into a worksheet of levels (rows) and dipole
// lengths (columns), and the measurement pattern of one cable position expanded from
// the worksheet's active cells. Positions inside the designer are in electrode
// spacings; electrode indices run 0 .. ElectrodeCount - 1.

namespace qv {

// Array types in the order of the window's list.
enum SurveyArrayType : int {
  kPolePole = 0,
  kPoleDipole = 1,
  kDipoleDipole = 2,
  kWenner = 3,
  kSchlumberger = 4,
  kGradient = 5,
};

// One worksheet cell.
struct sublevel {
  int32_t step = 0;     // electrodes the array advances between records
  bool active = false;  // takes part in the survey
  bool exists = false;  // some placement has this level and column
  double mult = 0.0;    // column key: dipole multiple (0 pole-pole, 1 Wenner)
  double k = 1.0;       // geometric factor in metres
};

// One worksheet row.
struct alevel {
  std::vector<sublevel> cells;
  double value = 0.0;  // level value in spacings
};

// One record of the pattern: electrode indices (-1 for one the array does not use)
// and the worksheet cell that produced it.
struct PatternRecord {
  double a = -1, b = -1, m = -1, n = -1;
  double level = 0, column = 0;
};

struct ShadeColour {
  int red = 255, green = 255, blue = 255;
};

// Row shading of one worksheet column: the first level whose cell exists (-1 none)
// and the colours from white to silver.
struct ColumnShade {
  int firstLevel = -1;
  std::vector<ShadeColour> colours;
};

class SurveyDesigner {
 public:
  static constexpr std::array<double, 7> DipoleMultiples = {1, 3, 5, 7, 9, 15, 21};
  // The pattern table is sized for this many records before generation; larger
  // designs grow it.
  static constexpr size_t kPatternCapacity = 100000;

  int32_t ElectrodeCount = 48;  // 4..512
  double Spacing = 5.0;         // metres, 0.01..1000
  int32_t CableShift = 24;      // 1..256
  int32_t ShiftCount = 0;       // 0..10
  std::vector<alevel> Levels;
  std::vector<PatternRecord> Pattern;
  std::vector<ColumnShade> ColumnShades;

  // Rebuilds Levels and ColumnShades from ElectrodeCount, Spacing and the multiples.
  void BuildLevels(int arrayType, int subType);
  // Sets the active flags after a level build.
  void SetDefaultActive(int arrayType);
  // Activates per level the first column whose factor is below threshold; steps
  // become 1 (full) or 2 * column + 1.
  void FillByMaxCoeff(bool full, double threshold);
  // Rebuilds Pattern from the active, existing cells.
  void BuildPattern(int arrayType, int subType);

  int ColumnCount() const { return Levels.empty() ? 0 : static_cast<int>(Levels[0].cells.size()); }

  // The synthetic survey the main window builds from this design.
  SurveyDesign ToSurveyDesign() const;
};

// Geometric factor in metres of a placement given in spacings; -1 marks an electrode
// the array does not use. Always positive.
double GeometricFactor(double a, double b, double m, double n, double spacing);

// The threshold of "Filling by max coeff": true with value set when text is a number
// between 10 and 10000 inclusive.
bool ParseFillThreshold(std::string_view text, double& value);

}  // namespace qv
