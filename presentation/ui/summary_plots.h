#pragma once

#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "numeric/arrays.h"

// The summary window ("Resistivity and IP sections"): two contour sections of the
// model one above the other (resistivity with polarisability, with the metal factor,
// or the average of a monitoring series with its change), and Drawsect, which draws
// one other model quantity as a contour section on a given chart.

namespace qv {

struct MainState;
class CuttingHost;
class TPseudoSection2d;
class TTModelSection2d;

class Tripifrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tripifrm(QWidget* parent = nullptr);

  TPseudoSection2d* PseudoSection2d1;  // resistivity (or the monitoring average)
  TPseudoSection2d* PseudoSection2d2;  // polarisability, metal factor or change
  QPushButton* PrintPreviewButton;     // "Print preview"
  QPushButton* SurferButton;           // "Open in surfer"

  // Set by the main window: the landscape preview of both panes.
  std::function<void(Tripifrm& window)> PrintPreview;
  // What "Open in surfer" needs of the main window.
  struct SurferHost {
    // Writes the cutting polygon as a blanking file; false (after a message) on failure.
    std::function<bool(const std::string& path)> WriteBlanking;
    // The grid the contouring program computes: columns and rows.
    std::function<std::pair<int, int>()> GridSize;
    std::string* ScripterPath = nullptr;  // the script runner, kept in the settings
    std::function<std::string()> AskScripterPath;  // the open dialog; empty: cancelled
  } Surfer;

  // The exchange files of both panes in the private folder, then the drawing.
  void OpenInSurfer();
  // The direct route, which this system does not have: "Surfer not found !", the script
  // runner asked for when none is known, then the script route.
  void CreateSectionMaps(int columns, int rows, int zColumn);
  // "tmp.bas" written and the script runner started on it; false (after a message) when
  // either fails.
  bool CreateSectionMapsSCR(int columns, int rows, int zColumn);
};

namespace summarymode {
inline constexpr int ResistivityIP = 0;
inline constexpr int MetalFactor = 1;
inline constexpr int Monitoring = 2;
}  // namespace summarymode

// Fills the two panes of `window` for `mode` from the model section and shows the
// window. False, with the window left closed, when the grids it needs are missing or
// do not fit the model (the second parameter's grid; a monitoring series without
// models of this mesh).
bool ResistivityIP(int mode, MainState& state, const TTModelSection2d& model, CuttingHost& host,
                   Tripifrm& window);

namespace sectkind {
inline constexpr int Velocity = 0;
inline constexpr int VelocityDifference = 1;
inline constexpr int Gravity = 2;
inline constexpr int Magnetic = 3;
}  // namespace sectkind

// Draws a cell grid shaped like the model section's as a linear contour section on
// `chart` (kind 0 velocity, 1 velocity difference, 2 density, 3 magnetisation); draws
// nothing for a grid of another shape. False when nothing was drawn.
bool Drawsect(const ararofdoubleM& grid, std::int32_t kind, TPseudoSection2d& chart,
              MainState& state, const TTModelSection2d& model, CuttingHost& host);

}  // namespace qv
