#pragma once

#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// Test fixtures: a flat line of surface electrodes with the common arrays, built the
// way the data preparation builds a data set (electrode list sorted by x, one record
// per current-electrode pair, receivers with their geometry and the observed values
// of a uniform half-space).
namespace qv::fixtures {

enum class ArrayType { Wenner, Schlumberger, DipoleDipole, PoleDipole, PolePole };

struct FlatLineOptions {
  int electrodeCount = 16;
  double spacing = 1.0;  // electrode spacing a
  double firstX = 0.0;
  // Levels n = 1 .. maxLevel of every array (Wenner: AM = MN = NB = n a; Schlumberger:
  // MN = a, AM = NB = n a; dipole-dipole and pole-dipole: dipoles a, n a between them;
  // pole-pole: AM = n a).
  int maxLevel = 3;
  std::vector<ArrayType> arrays = {ArrayType::Wenner, ArrayType::Schlumberger,
                                   ArrayType::DipoleDipole, ArrayType::PoleDipole,
                                   ArrayType::PolePole};
  // Observed values are those of a half-space of this resistivity.
  double resistivity = 100.0;
  // With IP: the twin arrays are filled with this apparent chargeability (%); without,
  // they stay empty.
  bool withIP = false;
  double chargeability = 5.0;
  // NoValue: pole arrays have no B (and no N): index NoElectrode. Otherwise one remote
  // electrode (kind 911) at this x serves as B and N of the pole arrays.
  double remoteX = NoValue;
};

struct FlatLineSurvey {
  elecarray electrodes;
  Asource data;
  arofintM sourceElectrodes;  // distinct current electrodes, ascending
  arofdoubleM linePositions;  // x of every electrode, ascending
  arofdoubleM StrikeOffsets;  // {0}: an in-line survey
  int datumCount = 0;
};

FlatLineSurvey BuildFlatLineSurvey(const FlatLineOptions& options = {});

// Geometric factor of surface electrodes on a flat half-space, 2 pi / (1/AM - 1/AN -
// 1/BM + 1/BN); pass NoValue for a missing B or N.
double FlatGeometricFactor(double aX, double bX, double mX, double nX);

}  // namespace qv::fixtures
