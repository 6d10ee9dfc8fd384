#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/raw_import.h"
#include "platform/messages.h"

// How the open dispatcher and the readers reach beyond the raw hand-off: the main
// window's data preparation, its views and its other state. The main window
// implements ImportContext and must answer every call (they are pure, so the compiler
// names one it leaves out); a caller without a window (a script, a test, a headless
// project read) uses HeadlessImportContext (dataio/headless_import_context.h), whose
// calls do nothing.

namespace qv {

// The selection of the main window's open dialog. The own-format reader reads the
// files of this list, in order; converting readers replace the list by their
// hand-off file.
struct OpenFileList {
  std::vector<std::string> files;
  std::string fileName;
  int filterIndex = 1;  // counted from 1, as the dialog's filters
  // What the user calls each of `files` in questions and reasons, when the files are
  // hand-off files converted from the user's (empty: the files' own names).
  std::vector<std::string> shownNames{};
};

// One group of layers that cell grouping merges: `size` cells of layer `layer`.
struct LayerGroup {
  int size = 1;
  int layer = 0;
};

// What the user says in the Zonge import's "Settings" window: how station numbers
// become positions, and (averaged files) the electrode array of every reading.
struct ZongeSettings {
  int array = 0;                   // 0 dipole-dipole, 1 pole-dipole, 2 pole-pole
  bool scaleCoordinates = false;   // "Scale coordinates": stations times the a-spacing
  bool coordinatesInFeet = false;  // "Coordinates in ft": stations and spacings in feet
};

class ImportContext {
 public:
  virtual ~ImportContext() = default;

  // ---- Main-window state read by the dispatcher and the readers

  virtual bool HasData() const = 0;
  // "Open in modeling mode" ticked.
  virtual bool OpenInModelingMode() const = 0;
  // A header field of the own format ticks "Open in modeling mode" (never unticks).
  virtual void TickOpenInModelingMode() = 0;
  // 0 normal, 1 recording a script, 2 batch: no questions, fixed answers.
  virtual int ScriptRunMode() const = 0;
  // The interface text with the given identifier in the current language.
  virtual std::string LocalText(std::string_view id, std::string_view english) const = 0;
  virtual void ShowStatus(int panel, std::string_view text) = 0;
  virtual int RecordCount() const = 0;     // receivers of the data set
  virtual int ModelCellCount() const = 0;  // cells of the model section
  virtual bool IsBoreholeSurvey() const = 0;

  // ---- Before and around the reader

  // Keeps axis and colour-scale settings of the sections for the reload.
  virtual void StoreSectionScales() = 0;
  // Forgets what belongs to the previous data set outside the hand-off (after a
  // successful read; a project's reader calls it once the file has proved readable,
  // before the project replaces the state): both
  // iteration histories, the calculation object's list, selected record and stored
  // sensitivities, the five model slots, the 3D viewer's list (one empty entry), the
  // imported sections, the water-resistivity profile and the water offset, the
  // time-domain data set, the channel combo box (cleared, hidden) and channel index,
  // the stations of the second MT object; active channel 0.
  virtual void ClearForNewLoad() = 0;
  virtual void SetResistivityMode() = 0;
  // The parameter the data are shown in (0 resistivity, 1 polarizability), and the way
  // back to it after a file that could not be read.
  virtual int ParameterMode() const = 0;
  virtual void RestoreParameterMode(int mode) = 0;
  // How many readings of a table just read would enter the data set (every electrode
  // of a reading at its own place); -1 when the host cannot tell.
  virtual int UsableReadingCount(const RawImport& raw) = 0;
  virtual void FillChannelCombo() = 0;

  // ---- After a successful read

  virtual void HideDecayCurveWindow() = 0;
  // Clears UserLimits and FixedLevels of the first pseudosection.
  virtual void ClearPseudoSectionLimits() = 0;
  virtual void ResetViewsForNewData() = 0;
  // Unticks "Gravity data", "Magnetic data", "BG image", "Seismic data",
  // "Background V off" and "IP data", empties the boundary editor's polygons, sets
  // HasData and keeps a copy of the topography as read with the data.
  virtual void MarkDataLoaded(const arofcomplexM& topographyAsRead) = 0;
  // Builds Sources and Electrodes from the committed hand-off.
  virtual void PrepareData(bool clearPolygon, bool reset) = 0;
  // Negative when no score can be computed.
  virtual double EstimateDataQuality() = 0;
  // The records of the new data set whose current or potential electrodes coincide
  // (kept, but not inverted).
  virtual int CoincidentElectrodeRecords() const = 0;
  virtual std::string DescribeSurvey() = 0;
  // Enables the "Pseudo-section" item or falls back to the model view, binds the
  // data-view events, prepares the axes and repaints the model section.
  virtual void ArrangeDataViews() = 0;
  virtual void RunMeshConstructor(bool first, bool second) = 0;
  // Stores EstimateCuttingAngle() as the automatic cutting angle.
  virtual void StoreAutomaticCuttingAngle() = 0;
  virtual void ComputePseudoDepths() = 0;
  // Hands the model block (FileModel..., Start/Min/Max values) to the model section.
  virtual void TakeModelFromFile(const RawImport& raw) = 0;
  // The water-resistivity profile of an underwater survey, sorted by position.
  virtual void SetWaterResistivityProfile(const arofcomplexM& profile) = 0;
  // A project was read: the section takes the topography and the model is present.
  virtual void ShowProjectModel(const arofcomplexM& topography) = 0;
  // Stores the section's state in its edit history, ParameterType 0, SurveyPresent.
  virtual void BeginNewDataDisplay() = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void DrawData(bool observed) = 0;
  virtual void SwitchCellGroupingOff() = 0;
  virtual void RefreshModelView() = 0;
  // The forward calculation of the current model; after a project also its RMS.
  virtual void RunForwardCalculation(bool projectLoaded) = 0;

  // ---- After every load (also a failed one)

  virtual void RepaintModelSection() = 0;
  // Clears HasData, sets SurveyPresent, AddDataType 0, cell grouping off and splits
  // the panes for modelling.
  virtual void ArrangeForModelling() = 0;
  virtual void ArrangeForInterpretation() = 0;
  // "Decrease auto": these groups become LayerGroups, cell grouping goes on, the model
  // is handed to the solver again and status panel 7 shows its parameter count.
  virtual void DecreaseParametersAuto(const std::vector<LayerGroup>& groups) = 0;
  // "Cell grouping": the program setup on its page with the grouping option ticked.
  virtual void OpenCellGroupingSetup() = 0;
  virtual int ModelLayerCount() const = 0;  // rows of the model section + 1
  // Draws the boreholes on the sections when there are any.
  virtual void RedrawBoreholes() = 0;
  virtual void RefreshPseudoSections() = 0;

  // ---- What the instrument readers set or ask beyond the hand-off

  // The instrument named in the project information (its seventh text); called only
  // after the converted data were read.
  virtual void SetInstrumentName(std::string_view name) = 0;
  // The territory and the coordinates of the project information (its third and sixth
  // texts); called only after the converted data were read.
  virtual void SetProjectTerritory(std::string_view text) = 0;
  virtual void SetProjectCoordinates(std::string_view text) = 0;
  // The Zonge import's "Settings" window, shown modally with the survey kind (-1 none,
  // 0 complex resistivity, 1 time-domain IP, 2 frequency-domain IP) and the array:
  // `fieldArray` is the array a field file names (shown, not to be changed); without
  // one (averaged files) the user chooses it. The window keeps its ticks from one call
  // to the next; a batch run shows nothing and takes them as they are.
  virtual ZongeSettings AskZongeSettings(int surveyKind, std::optional<int> fieldArray) = 0;
  // The pulse (current on) time of the time-domain IP calculation, seconds.
  virtual void SetPulseTime(double seconds) = 0;
  // The program-wide UTM zone of the last converted GPS point (negative south).
  virtual void SetUtmZone(std::int32_t zone) = 0;
  // readres2dmod: reads the model part of a Res2dInv inversion file (".inv") into the
  // hand-off's file model (`raw`, read by the same reader just before); true when a
  // model was read.
  virtual bool readres2dmod(const std::string& fileName, RawImport& raw) = 0;
  // The forward calculation switches to the secondary-potential scheme
  // (electrodes placed at depths under water).
  virtual void SwitchSecondaryPotentialOn() = 0;
  // The "Distances from (A+B)/2" window: the distances in metres from the midpoint of A
  // and B to the GPS receiver, the echo sounder and the water-resistivity meter, in
  // that order; a text that is not a number counts as 0.
  virtual std::array<double, 3> AskDistancesFromMidpoint() = 0;
  // "Select line": `entries` ("all data", then the survey lines of the file) in the
  // window of that name; the index of the entry the user leaves selected. Without a
  // window, as in a batch run, entry 0: all data.
  virtual int SelectLine(const std::vector<std::string>& entries) = 0;
  // "AGI data file settings": true for the XYZ layout (three coordinates per
  // electrode), false for XY. The window shows buttons captioned "XY" and "XYZ"; here
  // the question goes through the message handler, whose buttons are Yes and No, so a
  // last line tells which stands for which. The message handler is the window's answer
  // too, so this call keeps its body.
  virtual bool AskAgiLayoutXYZ() {
    return platform::AskQuestion(
               "AGI data file has two configuration\nfor electrode configuration XY and "
               "XYZ.\nChoose correct type for Your file.\nYes - XY, No - XYZ",
               false, platform::Answer::Yes) == platform::Answer::No;
  }

  // ---- The MT station import

  // The "Data projection" window for the stations' map points (metres): on "Apply" the
  // position of each point along the profile; otherwise (cancelled, no window, or the
  // points cannot go onto the line) std::nullopt.
  virtual std::optional<std::vector<double>> ProjectStationsOnProfile(
      const std::vector<std::array<double, 2>>& points) = 0;
  // The "Stations positions" window with one ticked row per station (name, position):
  // the position of each station afterwards (1e19 for an unticked one) and the counts of
  // the first and last periods to drop. Without a window the positions stay.
  struct StationReview {
    std::vector<double> positions;
    int removeFirstPeriods = 0;
    int removeLastPeriods = 0;
  };
  virtual StationReview ReviewStations(const std::vector<std::string>& names,
                                       const std::vector<double>& positions) = 0;
};

// What a reader works on: the hand-off it fills, the open dialog's list it reads and
// the host it reports to. `refusals`, when set, collects why the readers tried refused
// the file (one text per reader, naming it), so that the open dispatcher tells them all
// in one message; a reader called on its own shows its reason itself.
// `seriesHandOffs`, when set, collects the converted files of a series (several files
// selected for a reader of one file, RunOnSelection in dataio/reader_series.h): a
// converting reader's hand-off file is then kept, under a name of its own, for the
// series to be read from all of them at the end.
struct ImportSession {
  RawImport& raw;
  OpenFileList& dialog;
  ImportContext& host;
  std::vector<std::string>* refusals = nullptr;
  std::vector<std::string>* seriesHandOffs = nullptr;
};

// Hands a reader's reason for refusing its file to the dispatcher's collection (nothing
// happens without one): "`reader`: `reason`".
inline void ReportRefusal(ImportSession& session, std::string_view reader,
                          std::string_view reason) {
  if (session.refusals)
    session.refusals->push_back(std::string(reader) + ": " + std::string(reason));
}

}  // namespace qv
