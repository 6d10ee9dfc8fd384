#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/readers/profiler_file.h"

// The save command of the main window ("Save data file", "Save file"): one of thirteen
// forms chosen by the save dialog's filter, each with the condition under which it
// writes. The choice, the conditions, the forced extensions and the writers of the
// data files run here on the working state; what needs a window (the dialog, pictures
// of charts, the parameter mode, the model text and grid files) goes through SaveHost.

namespace qv {

struct MainState;
struct SectionScales;
struct StateFlags;
class ModelSectionData;

namespace savefilter {
inline constexpr int Project = 1;
inline constexpr int CalculatedData = 2;
inline constexpr int ObservedData = 3;
inline constexpr int ModelWithCalculated = 4;
inline constexpr int ProfileRObserved = 5;
inline constexpr int ProfileRCalculated = 6;
inline constexpr int Res2dInvObserved = 7;
inline constexpr int Res2dInvCalculated = 8;
inline constexpr int Worksheet = 9;
inline constexpr int ModelPicture = 10;
inline constexpr int Configuration = 11;
inline constexpr int Grid = 12;
inline constexpr int SectionFile = 13;
}  // namespace savefilter

struct SaveFilter {
  std::string_view text;
  std::string_view patterns;
};
inline constexpr int SaveFilterCount = 13;
// The filters of the save dialog, index 1 first.
const std::array<SaveFilter, SaveFilterCount>& SaveDialogFilters();

// The name a filter saves under: the chosen name with the filter's extension in place of
// its own; for pictures ".bmp" unless the name contains "png" or "bmp"; for the
// configuration ".cfg" only when the name has no extension.
std::string SaveFileName(int filter, const std::string& chosenName);

// Whether the filter writes anything with these flags: the project needs a survey, the
// observed data need data, the calculated data a model; the rest always write.
bool SaveFilterApplies(int filter, const StateFlags& flags);

// The save dialog: its file name, filter, initial folder and "zipped" box (shown for
// the two project filters).
struct SaveDialogState {
  std::string fileName;
  int filterIndex = savefilter::Project;
  std::string initialFolder;
  bool zipped = false;
};

// The files a save with the dialog's choice writes: the file of the filter's writer
// (with its forced extension, ".qqvd" when zipped), for the own text format its
// configuration file beside it, the model text file beside a project or data file, and
// beside a section file its picture (`sectionPicture`: ".bmp" or ".svg", as the chart
// shown gives it).
std::vector<std::string> FilesSavedUnder(const SaveDialogState& dialog,
                                         const std::string& sectionPicture = ".bmp");

// Those of them that exist although the user did not see their names in the dialog
// (which asks only about the chosen name): every one when the writer's name differs
// from the chosen one; otherwise the files beside it, unless the chosen file exists
// (replacing it includes what its earlier save wrote beside it).
std::vector<std::string> UnseenFilesReplaced(const SaveDialogState& dialog,
                                             const std::string& sectionPicture = ".bmp");

// Asks before such files are replaced (No is the default). True when there are none or
// the answer is Yes.
bool ConfirmReplacingUnseenFiles(const SaveDialogState& dialog,
                                 const std::string& sectionPicture = ".bmp");

// What the save command needs from the window.
class SaveHost {
 public:
  virtual ~SaveHost() = default;
  // 0 normal, 1 recording a script, 2 batch: no dialog, its settings as they are.
  virtual int ScriptRunMode() const = 0;
  virtual void StoreSectionScales() = 0;
  // Shows the save dialog on `dialog`; false when it is cancelled.
  virtual bool ShowSaveDialog(SaveDialogState& dialog) = 0;
  // The window's parameter mode (0 resistivity, 1 IP), with the section scales kept.
  virtual void SwitchParameter(int mode) = 0;
  // "Noise settings", shown before a synthetic save with noise; false: cancelled.
  virtual bool ShowNoiseSettings() = 0;
  // A picture of the window (model only: the model chart) under `fileName`.
  virtual bool SaveSectionPicture(const std::string& fileName, bool modelOnly) = 0;
  // The section file (".sec") and its picture for the shown model chart.
  virtual bool SaveSectionFile(const std::string& fileName) = 0;
  // The extension of that picture: ".svg" for a drawing, ".bmp" for a bitmap.
  virtual std::string SectionPictureExtension() const = 0;
  // The grid files of the model (filter 12).
  virtual bool SaveGridFiles(const std::string& fileName) = 0;
  // The axis and colour-scale settings strings in the form the window reads them back
  // in (a project keeps them so, and a save straight after opening writes the same).
  virtual void NormaliseScaleTexts(SectionScales& texts) const = 0;
  // The model text file written beside a saved project or data file.
  virtual void SaveModelTextFile(const std::string& fileName) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  // The open dialog's initial folder.
  virtual void SetOpenFolder(const std::string& folder) = 0;
};

// What the ProfileR writers read of the working state and the model section (the depth
// of its last z node and its half-space value); also the profiler's input file.
ProfileRContent ProfileRContentOf(const MainState& state, const ModelSectionData& section);

// The save command after the dialog: the filter's writer on `dialog.fileName` when its
// condition holds, with the first channel and resistivity mode active for the data
// writers. Returns whether a file was written.
bool SaveWithFilter(MainState& state, ModelSectionData& section, SaveHost& host,
                    const SaveDialogState& dialog);

// SpeedButton2Click: nothing without data or a model; otherwise the settings of the
// parameter shown into its store (ParamSettings), the dialog (not in a batch run) and
// the question on files it did not name, then SaveWithFilter. Returns whether a file
// was written.
bool SaveDataCommand(MainState& state, ModelSectionData& section, SaveHost& host,
                     SaveDialogState& dialog);

// ConfirmSaveChanges: true at once in a batch run or unless both data and a model
// exist; otherwise "Save changes to project?" with Yes, No and Cancel, with the dialog's
// filter set to the project for the question and restored afterwards. Yes runs `save`
// and gives whether it saved: a "yes" that saved nothing (no save path, its dialog
// cancelled, a failed write) keeps the work rather than dropping it unsaved. Without a
// save path the default answer is No. Cancel gives false; false: the caller keeps the
// current work.
bool ConfirmSaveChanges(const StateFlags& flags, int scriptRunMode, SaveDialogState& dialog,
                        const std::function<bool()>& save,
                        const std::string& question = "Save changes to project?");

}  // namespace qv
