#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// The "Mesh constructor" window's state: its settings, the texts of its Minimum and
// Maximum fields, the nodes it built, and the two values its driver keeps between
// runs. Plain data, so that the node builders, the settings line and the project file
// work without the window; the window shows and edits this record.
namespace qv {

struct MeshConstructorState {
  // The window has been created (by a construction or a project that carried its
  // block): only then does a project carry the block.
  bool Exists = false;
  // A horizontal or vertical setting was changed while the window was shown; the
  // driver clears both before each run.
  bool HorizontalEdited = false;
  bool VerticalEdited = false;

  double StartResistivity = 100.0;
  double StartPolarizability = 1.0;  // per cent
  double ThicknessFactor = 1.1;
  double FirstLayerHeight = 1.0;  // "Start height"
  double MaxDepth = 0.0;
  int LayerCount = 15;
  int DoubledLayerCount = 30;         // twice the layer count as the caller set it
  int MinCellsBetweenElectrodes = 1;  // "Intermediate nodes" (horizontal)
  bool RegularByCount = false;        // a regular grid of RegularNodeCount nodes
  int RegularNodeCount = 50;
  int NodesNumberField = 50;      // the "Nodes number" field as last shown
  double XStep = NoValue;         // NoValue: not set
  double ZStep = NoValue;         // NoValue: not set; cleared whenever the window closes
  bool InElec = false;            // nodes at the depths of buried electrodes
  bool RegularHorizontal = true;  // refinement towards the median spacing
  bool RegularVertical = true;    // the borehole case's regular refinement
  int VerticalIntermediateNodes = 1;
  std::string MinimumText;       // "Minimum" field
  std::string MaximumText;       // "Maximum" field
  std::string SettingsFileName;  // a mesh settings file chosen in the window, or empty
  bool FileInUse = false;        // the "file" box
  int MaxAdditionalNumber = 5;
  bool ReservedFlag = false;  // nothing but the project file reads or writes it
  // The window's copy of the sorted electrode positions; its ends follow the Minimum
  // and Maximum fields.
  std::vector<double> ElectrodeX;

  // What the last construction built.
  std::vector<double> XNodes;
  std::vector<double> ZNodes;
  std::vector<bool> ElectrodeNodeFlags;  // the x node lies on an electrode

  // The settings line of the last "Apply", kept in the project, and whether the next
  // construction restores the window from it rather than starting from the data.
  std::string MeshSettingsText;
  bool MeshSettingsKept = false;
};

}  // namespace qv
