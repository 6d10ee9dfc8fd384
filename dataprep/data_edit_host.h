#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dataprep/prepare_host.h"
#include "numeric/arrays.h"

// What the data editing commands (data filter, topography, line reversal and shift,
// remote electrodes) ask of the main window beyond the data preparation: the model
// section they move with the data, the redraws after an edit, and the dialogs. The
// window answers every call; a test fakes them all (a dialog it does not look at
// cancels). The dialogs are filled and read back as plain texts; the window's Qt
// dialogs (dataprep/ui/) show them.

namespace qv {

class ModelSectionData;

// One edit of the "Data filter" dialog: its text and whether it may be edited.
struct FilterEdit {
  std::string Text;
  bool Enabled = false;
};
// Edit1 .. Edit14 in this order: "Min X", "Max X", "Min Y", "Max Y", "Min spc",
// "Max spc", "Min app.res", "Max app.res", "Min app.pol", "Max app.pol", "Min Z",
// "Max Z", "Min current", "Max error".
using FilterEdits = std::array<FilterEdit, 14>;

// The "Topography editor" grid: column 0 the number, 1 the position along the ground,
// 2 the elevation, 3 and 4 geographic X and Y (shown with GeoColumnsShown).
struct TopographyTable {
  std::vector<std::array<std::string, 5>> Rows;  // header row not included
};

// One row of the coordinate list exchanged with the "Coordinates" form.
struct TopographyImportRow {
  double Elevation = NoValue;
  double Position = NoValue;  // the row's key: a position along the ground
  double Third = NoValue;
};

// The "Remote electrodes" grid: column 0 the number, 1 x, 2 y, 3 the role letter.
struct RemoteElectrodeTable {
  std::vector<std::array<std::string, 4>> Rows;  // header row not included
};

// The topography tools' state kept between uses: the editor's "Fixed X" and
// "Shows geographic XY columns", and the mouse-drawn topography.
struct TopographyTools {
  bool FixedX = false;
  bool GeoColumnsShown = false;
  // From "Set by mouse" to the next closed line.
  bool MouseTopographyMode = false;
  // Raised only while the editor runs on a mouse-drawn line: the editor shows the
  // drawn heights.
  bool EditorFromDrawing = false;
  arofcomplexM DrawnLine;  // (x, height), ascending x
};

class DataEditHost : public PrepareHost {
 public:
  TopographyTools topoTools;

  // ---- The model section that moves with the data; nullptr without one.
  virtual ModelSectionData* ModelSection() = 0;

  // ---- Redraws after an edit
  virtual void RefreshModelView() = 0;
  virtual void ClearElectrodeMarkers() = 0;
  virtual void RepaintModelCells() = 0;
  // The borehole columns of the sections.
  virtual void RedrawBoreholes() = 0;
  // The polygon chart back to the model box with the current topography.
  virtual void RemoveAllPolygons() = 0;

  // ---- Dialogs; each returns true for OK.
  // "Data filter": the edits are filled by the caller and read back after OK.
  virtual bool ShowDataFilter(FilterEdits& edits) = 0;
  // The file of the topography import; nullopt when cancelled.
  virtual std::optional<std::string> ChooseTopographyFile() = 0;
  // The "Coordinates" form reads `file` into the rows (keyed by position) and may
  // deliver a whole profile list instead of the rows' topography.
  virtual bool ImportCoordinates(const std::string& file, std::vector<TopographyImportRow>& rows,
                                 arofcomplexM& profile) = 0;
  // "Topography editor" on the table (topoTools.FixedX and GeoColumnsShown are its
  // check box and toggle button).
  virtual bool EditTopographyTable(TopographyTable& table) = 0;
  // The graphic "Topo editor": one point per electrode, (position, elevation).
  virtual bool EditTopographyGraphically(arofcomplexM& points) = 0;
  // "Set by mouse": the model section's line drawing starts (its right click ends the
  // line in FinishTopographyByMouse); false when it cannot start.
  virtual bool StartTopographyDrawing() = 0;
  // "Remote electrodes": however the window is closed, the caller reads the table.
  virtual void EditRemoteElectrodes(RemoteElectrodeTable& table) = 0;
};

}  // namespace qv
