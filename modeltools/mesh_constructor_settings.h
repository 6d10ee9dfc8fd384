#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// What the "Mesh constructor" builds its nodes from: the dialog's settings and the
// texts of its Minimum and Maximum fields. Plain data, so that the node builders and
// the settings line work without the window.
namespace qv {

struct MeshConstructorSettings {
  double StartResistivity = 100.0;
  double StartPolarizability = 1.0;  // per cent
  double ThicknessFactor = 1.1;
  double FirstLayerHeight = 1.0;
  double MaxDepth = 0.0;
  int LayerCount = 15;
  int DoubledLayerCount = 30;
  int MinCellsBetweenElectrodes = 1;
  bool RegularByCount = false;
  int RegularNodeCount = 50;
  double XStep = NoValue;         // NoValue: not set
  double ZStep = NoValue;         // NoValue: not set
  bool InElec = false;            // nodes at the depths of buried electrodes
  bool RegularHorizontal = true;  // refinement towards the median spacing
  bool RegularVertical = true;    // the borehole case's regular refinement
  int VerticalIntermediateNodes = 1;
  std::string MinimumText;       // "Minimum" field
  std::string MaximumText;       // "Maximum" field
  std::string SettingsFileName;  // a mesh settings file chosen in the dialog, or empty
  int MaxAdditionalNumber = 5;
  // The dialog's copy of the sorted electrode positions; its ends follow the Minimum
  // and Maximum fields.
  std::vector<double> ElectrodeX;
};

// The ranges the dialog's controls accept; values from outside that fall outside
// them are not taken.
inline constexpr double kMinThicknessFactor = 0.5, kMaxThicknessFactor = 10.0;
inline constexpr double kMinFirstLayerHeight = 1e-6, kMaxFirstLayerHeight = 10000.0;
inline constexpr int kMinLayerCount = 3, kMaxLayerCount = 100;
inline constexpr int kMaxMinCells = 20;
inline constexpr int kMinRegularNodeCount = 2, kMaxRegularNodeCount = 10000;
inline constexpr double kMinXStep = 0.01, kMaxXStep = 200.0;
inline constexpr double kMinZStep = 0.01, kMaxZStep = 100.0;
inline constexpr int kMaxVerticalIntermediate = 10;
inline constexpr int kMaxAdditionalLimit = 20;
inline constexpr double kMaxPosition = 1e10;

}  // namespace qv
