/*
 * Saves the survey, the model, pictures or the configuration in the format picked in the save
 * dialog. SaveDataCommand stores the current settings, shows the dialog, asks about files the user
 * did not see being replaced, and hands over to SaveWithFilter. That function brings the shared
 * MainState and model section into the layout the writers read, lets RunWriter call the writer for
 * the filter, and then puts channel and parameter back. The names come from SaveFileName both when
 * saving and when FilesSavedUnder predicts the files, so the two must stay in step. Windows and
 * pictures are reached only through SaveHost.
 */
#include "mainwindow/save_data.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "dataio/data_table_writer.h"
#include "dataio/readers/profiler_file.h"
#include "dataio/res2dinv_writer.h"
#include "dataio/text_filters.h"
#include "mainwindow/channels.h"
#include "mainwindow/config_file.h"
#include "mainwindow/model_section_transfer.h"
#include "mainwindow/project_file.h"
#include "mainwindow/script.h"
#include "numeric/random_noise.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The model text file that SaveHost::SaveModelTextFile writes beside a saved file.
constexpr const char* kModelTextExtension = ".mod2d";

using namespace savefilter;

// These filters save what is on screen, so SaveWithFilter does not switch the parameter for them.
bool IsPictureFilter(int filter) {
  return filter == Worksheet || filter == ModelPicture || filter == SectionFile;
}

// An empty result means that the chosen name stays as it is. Worksheet, ModelPicture and
// Configuration do not get here, because SaveFileName settles them first.
std::string ForcedExtension(int filter) {
  switch (filter) {
    case Project:
    case CalculatedData:
    case ObservedData:
    case ModelWithCalculated:
      return ".qvd";
    case ProfileRObserved:
    case ProfileRCalculated:
      return ".in";
    case Res2dInvObserved:
    case Res2dInvCalculated:
    case Grid:
      return ".dat";
    case SectionFile:
      return ".sec";
    default:
      return {};
  }
}

void ReportNotWritten(const std::string& fileName) {
  platform::ShowMessage("The file " + fileName + " could not be written.",
                        platform::MessageKind::Error);
}

// The noise of a synthetic save: none unless "Save synthetic with noise" is ticked;
// then the "Noise settings" are shown and must give a usable amplitude. False when the
// save is not to go on.
bool NoiseForSave(MainState& state, SaveHost& host, SyntheticNoise& noise) {
  // Without the tick the save goes on and noise keeps the values the caller gave it. It is filled
  // in only after the settings were accepted and found usable.
  if (!state.noise.SaveWithNoise) return true;
  if (!host.ShowNoiseSettings()) return false;
  const auto amplitude = SyntheticNoiseAmplitude(state.noise.LevelText, state.noise.CurrentText);
  if (!amplitude) {
    platform::ShowMessage(
        "The noise settings cannot be used: the noise level and the current must be numbers, "
        "and the current must be above 0. Nothing was saved.",
        platform::MessageKind::Error);
    return false;
  }
  noise.level = *amplitude;
  noise.applyToIP = state.noise.ApplyToIP;
  return true;
}

// The own text format beside its configuration file.
bool SaveDataTable(MainState& state, SaveHost& host, const std::string& name, DataKind kind) {
  SyntheticNoise noise;
  // Observed data never get noise, so the noise settings are shown only for calculated data.
  if (kind == DataKind::Calculated && !NoiseForSave(state, host, noise)) return false;
  // The source is shared, so copies of the function below go on drawing from the same generator,
  // which also lives as long as any of them.
  auto source = std::make_shared<NoiseSource>();
  noise.noise = [source](double x) { return source->Noise(x); };
  // The water line comes with the level it belongs to: both as the file gave them.
  const RawImport& raw = state.raw;
  // The resistivity alone decides for both values, so a resistivity from the file is never paired
  // with a sublayer count from the state, or the other way round.
  const bool fileWater = raw.WaterResistivity != NoValue;
  const DataTableContent content{state.data.Sources, state.data.Electrodes, raw,
                                 fileWater ? raw.WaterResistivity : state.water.WaterResistivity,
                                 fileWater ? raw.WaterSublayers : state.water.WaterSublayers};
  if (!WriteDataTable(name, content, kind, noise)) return false;
  // The data file stands even when its configuration cannot be written (reported).
  if (!SaveConfigurationBeside(name, state)) ReportNotWritten(ConfigurationFileNameFor(name));
  return true;
}

bool SaveProject(MainState& state, SaveHost& host, const std::string& name, bool zipped,
                 bool withCalculated, int shownParameter) {
  ProjectSaveOptions options;
  options.zipped = zipped;
  options.shownParameter = shownParameter;
  options.scales = state.scales;
  host.NormaliseScaleTexts(*options.scales);
  options.modelWithCalculated = withCalculated;
  if (withCalculated) {
    SyntheticNoise noise;
    // Runs before SaveProjectB, so cancelling the noise settings leaves no file behind.
    if (!NoiseForSave(state, host, noise)) return false;
    options.noiseAmplitude = noise.level;
  }
  if (!SaveProjectB(state, name, options)) return false;
  // Only a plain project save makes the new file the current one, in the caption and in
  // DataFileName. A model saved with calculated data leaves the open project under its old name.
  if (!withCalculated) {
    // The written name can depend on zipping, so the caption and DataFileName take the target name
    // and not the one passed in.
    const std::string target = ProjectTargetName(name, zipped);
    host.SetCaption("Quarvelin [" + NameWithoutFolder(target) + "]");
    state.raw.DataFileName = target;
  }
  return true;
}

// `shownParameter`: the parameter the window showed before the save switched it.
bool RunWriter(MainState& state, ModelSectionData& section, SaveHost& host,
               const SaveDialogState& dialog, const std::string& name, int shownParameter) {
  const Res2dInvContent res2d{state.data.Sources, state.data.Electrodes, state.raw.TopoPoints,
                              state.raw.HasIP};
  switch (dialog.filterIndex) {
    case Project:
      return SaveProject(state, host, name, dialog.zipped, false, shownParameter);
    case CalculatedData:
      return SaveDataTable(state, host, name, DataKind::Calculated);
    case ObservedData:
      return SaveDataTable(state, host, name, DataKind::Observed);
    case ModelWithCalculated:
      return SaveProject(state, host, name, dialog.zipped, true, shownParameter);
    case ProfileRObserved:
      return WriteProfileRData(name, ProfileRContentOf(state, section));
    case ProfileRCalculated:
      return WriteProfileRCalculated(name, ProfileRContentOf(state, section));
    case Res2dInvObserved:
      return WriteRes2dInvFile(name, res2d, true);
    case Res2dInvCalculated:
      return WriteRes2dInvFile(name, res2d, false);
    case Worksheet:
    case ModelPicture:
      return host.SaveSectionPicture(name, dialog.filterIndex == ModelPicture);
    case Configuration:
      // A configuration that cannot be written is reported here and fails the save, whereas beside
      // a data table the same failure is only reported.
      if (SaveConfiguration(name, state)) return true;
      ReportNotWritten(name);
      return false;
    case Grid:
      return host.SaveGridFiles(name);
    case SectionFile:
      return host.SaveSectionFile(name);
    default:
      return false;
  }
}

}  // namespace

ProfileRContent ProfileRContentOf(const MainState& state, const ModelSectionData& section) {
  // The last depth node is handed over as the bottom of the model, and an empty section gives 0.0
  // instead of reading before the start of the array.
  const arofdoubleM& z = section.ZNodes;
  return {state.data.Sources,     state.data.Electrodes,
          state.raw.TopoPoints,   z.IsEmpty() ? 0.0 : z[z.Length() - 1],
          section.HalfspaceValue, state.inversion.minRMS};
}

const std::array<SaveFilter, SaveFilterCount>& SaveDialogFilters() {
  // The entries stand in the same order as the filter cases in RunWriter. A new filter needs an
  // entry here, a case there, and a look at SaveFileName, SaveFilterApplies and FilesSavedUnder.
  static const std::array<SaveFilter, SaveFilterCount> filters{{
      {"Vesk project data [*.qvd]", "*.qvd"},
      {"Vesk calculated data [*.qvd]", "*.qvd"},
      {"Vesk observed data [*.qvd]", "*.qvd"},
      {"Vesk model with calculated [*.qvd]", "*.qvd"},
      {"ProfileR observed data [*.in]", "*.in"},
      {"ProfileR calculated data [*.in]", "*.in"},
      {"Res2dInv observed data [*.dat]", "*.dat"},
      {"Res2dInv calculated data [*.dat]", "*.dat"},
      {"Worksheet [*.bmp]", "*.bmp;*.png"},
      {"Model [*.bmp]", "*.bmp;*.png"},
      {"Program configuration [*.cfg]", "*.cfg"},
      {"Grid file [*.dat]", "*.dat"},
      {"Section file [*.sec]", "*.sec"},
  }};
  return filters;
}

std::string SaveFileName(int filter, const std::string& chosenName) {
  if (filter == Configuration) return ConfigurationSaveName(chosenName);
  if (filter == Worksheet || filter == ModelPicture) {
    // The folder is removed before the search, so a folder called "png" does not make a bare
    // "line1" pass as a picture name.
    const std::string name = LowerCaseAscii(NameWithoutFolder(chosenName));
    if (Contains(name, "png") || Contains(name, "bmp")) return chosenName;
    return ChangeExtension(chosenName, ".bmp");
  }
  const std::string extension = ForcedExtension(filter);
  if (extension.empty()) return chosenName;
  // The extension follows the filter and not what was typed: "line1.txt" saved as observed data
  // becomes "line1.qvd". UnseenFilesReplaced exists because of such changes.
  return ChangeExtension(chosenName, extension);
}

bool SaveFilterApplies(int filter, const StateFlags& flags) {
  switch (filter) {
    case Project:
      return flags.SurveyReady;
    case ObservedData:
    case ProfileRObserved:
    case Res2dInvObserved:
      return flags.HasData;
    case CalculatedData:
    case ModelWithCalculated:
    case ProfileRCalculated:
    case Res2dInvCalculated:
      return flags.HasModel;
    default:
      // Pictures, configuration, grid and section file need no flag. A number outside the known
      // filters is refused.
      return filter >= Worksheet && filter <= SectionFile;
  }
}

// Prepares the state, writes, and puts the state back. The steps between the preparation and the
// two restoring lines must not return early, or the window would be left on the wrong channel or
// parameter.
bool SaveWithFilter(MainState& state, ModelSectionData& section, SaveHost& host,
                    const SaveDialogState& dialog) {
  const int filter = dialog.filterIndex;
  // Refused before anything is changed, so there is nothing to restore.
  if (!SaveFilterApplies(filter, state.flags)) return false;
  // A project keeps the settings of the parameter shown with those of the other one.
  if ((filter == Project || filter == ModelWithCalculated) &&
      (state.view.ParamMode == 0 || state.view.ParamMode == 1))
    state.scripts.ParamSettings[state.view.ParamMode] = BuildSettingsRecord(state);

  // The first channel is what the data files hold.
  const int active = state.channels.ActiveChannel;
  // The same flag guards the restoring at the end, so the active channel is loaded again exactly
  // when it was exchanged for channel 0.
  const bool channels = active >= 0 && !state.raw.ChannelList.IsEmpty();
  if (channels) {
    // The active channel is stored before channel 0 is loaded, so that the later LoadChannel can
    // bring its present state back.
    StoreChannel(state, section, active);
    LoadChannel(state, section, 0);
  }
  // The writers read the resistivity layout of the records.
  const int shown = state.view.ParamMode;
  // Only mode 1 needs the switch. The mode from before it is kept in shown, because a project
  // records the parameter the user was looking at.
  const bool switched = state.view.ParamMode == 1 && !IsPictureFilter(filter);
  if (switched) host.SwitchParameter(0);
  // (An empty section has no scale yet: the limits then stay as they are.)
  if (state.view.ParamMode == 0 && section.LastColumn >= 0) {
    // The limits are taken after the switch, and only in mode 0, so that limits of the other
    // parameter are not stored as resistivity limits.
    state.startModel.ResistivityScaleMin = section.ScaleMin;
    state.startModel.ResistivityScaleMax = section.ScaleMax;
  }

  // A project keeps the model on screen (in the resistivity layout the writers read).
  if (filter == Project || filter == ModelWithCalculated) TakeModelSection(section, state);
  const std::string name = SaveFileName(filter, dialog.fileName);
  // The result is held and not returned at once, because channel and parameter must be restored
  // after a failed write too.
  const bool written = RunWriter(state, section, host, dialog, name, shown);
  if (written && filter >= Project && filter <= ModelWithCalculated) {
    // The range above also lets in the two data tables, which are never zipped. A zipped setting
    // left in the dialog must not change their target name.
    const bool zipped = dialog.zipped && (filter == Project || filter == ModelWithCalculated);
    const std::string target = ProjectTargetName(name, zipped);
    host.SetOpenFolder(std::filesystem::path(target).parent_path().string());
    host.SaveModelTextFile(target);
  }

  // From here on the state is put back as the user had it, whatever the outcome of the write.
  if (channels) LoadChannel(state, section, active);
  if (switched) host.SwitchParameter(1);
  return written;
}

// Predicts the files that SaveWithFilter will write, without touching the disk. The main file must
// come first, since UnseenFilesReplaced compares the front entry with the name the user chose.
std::vector<std::string> FilesSavedUnder(const SaveDialogState& dialog,
                                         const std::string& sectionPicture) {
  const int filter = dialog.filterIndex;
  const std::string name = SaveFileName(filter, dialog.fileName);
  switch (filter) {
    case Project:
    case ModelWithCalculated:
      // The model text file takes its name from the project target, in the same way as
      // SaveWithFilter passes that target to SaveModelTextFile.
      return {ProjectTargetName(name, dialog.zipped),
              ChangeExtension(ProjectTargetName(name, dialog.zipped), kModelTextExtension)};
    case CalculatedData:
    case ObservedData:
      // A data table brings its configuration file and the model text file along, and zipping
      // plays no part in either name.
      return {name, ConfigurationFileNameFor(name),
              ChangeExtension(ProjectTargetName(name, false), kModelTextExtension)};
    case SectionFile:
      return {name, ChangeExtension(name, sectionPicture)};
    default:
      return {name};
  }
}

// Lists existing files that the save would replace without the dialog having named them. If
// "line1.txt" is chosen for observed data, the file written is "line1.qvd", and it is listed when
// it exists.
std::vector<std::string> UnseenFilesReplaced(const SaveDialogState& dialog,
                                             const std::string& sectionPicture) {
  const std::vector<std::string> files = FilesSavedUnder(dialog, sectionPicture);
  // With an error code, exists does not throw; a path that cannot be examined counts as not
  // existing.
  std::error_code ec;
  const bool seen = files.front() == dialog.fileName;
  // When the chosen file itself exists, its companions are taken to be replaced along with it and
  // nothing is listed. A new "line1.qvd" beside an old "line1.mod2d" does list the latter.
  const bool replacesChosen = seen && std::filesystem::exists(dialog.fileName, ec);
  std::vector<std::string> unseen;
  // The front entry is skipped when it is the very name the dialog showed.
  for (std::size_t k = seen ? 1 : 0; k < files.size(); ++k)
    if (!replacesChosen && std::filesystem::exists(files[k], ec)) unseen.push_back(files[k]);
  return unseen;
}

bool ConfirmReplacingUnseenFiles(const SaveDialogState& dialog, const std::string& sectionPicture) {
  const std::vector<std::string> unseen = UnseenFilesReplaced(dialog, sectionPicture);
  if (unseen.empty()) return true;
  std::string names;
  for (std::size_t k = 0; k < unseen.size(); ++k) {
    // The last name is joined with "and" and earlier ones with commas, giving "a", "b" and "c" for
    // three files.
    if (k > 0) names += k + 1 == unseen.size() ? " and " : ", ";
    names += "\"" + NameWithoutFolder(unseen[k]) + "\"";
  }
  const bool one = unseen.size() == 1;
  const std::string question = "Saving as \"" + NameWithoutFolder(dialog.fileName) + "\" writes " +
                               names + ", which already " +
                               (one ? "exists. Replace it?" : "exist. Replace them?");
  // Any answer other than Yes stops the save.
  return platform::AskQuestion(question, false, platform::Answer::No) == platform::Answer::Yes;
}

bool SaveDataCommand(MainState& state, ModelSectionData& section, SaveHost& host,
                     SaveDialogState& dialog) {
  // The scales are stored first, even if the command then ends without saving.
  host.StoreSectionScales();
  if (!state.flags.HasData && !state.flags.HasModel) return false;
  // The settings of the parameter shown go to its store before anything is asked.
  const int mode = state.view.ParamMode;
  if (mode == 0 || mode == 1)
    Saveinvtoscript(state, state.scripts.ScriptState, 0, false, &state.scripts.ParamSettings[mode]);
  // Run mode 2 shows neither the save dialog nor the question about replaced files, and saves with
  // the filter and name already in dialog.
  if (host.ScriptRunMode() != 2) {
    const bool dataFilter =
        dialog.filterIndex >= Project && dialog.filterIndex <= ModelWithCalculated;
    // The folder of the data file is proposed only while no folder is set, so a folder the dialog
    // already carries is kept.
    if (dataFilter && state.flags.HasData && dialog.initialFolder.empty())
      dialog.initialFolder = std::filesystem::path(state.raw.DataFileName).parent_path().string();
    // For a filter that does not apply, the question below is left out, because SaveWithFilter
    // refuses it anyway and nothing would be replaced.
    if (!host.ShowSaveDialog(dialog)) return false;
    // The dialog asked about the name it showed, not about the names the save makes of it.
    if (SaveFilterApplies(dialog.filterIndex, state.flags) &&
        !ConfirmReplacingUnseenFiles(dialog, host.SectionPictureExtension()))
      return false;
  }
  return SaveWithFilter(state, section, host, dialog);
}

// True means that the caller may go on, either because nothing had to be asked, the user declined
// to save, or the save succeeded. False means cancelled or not saved.
bool ConfirmSaveChanges(const StateFlags& flags, int scriptRunMode, SaveDialogState& dialog,
                        const std::function<bool()>& save, const std::string& question) {
  if (scriptRunMode == 2 || !(flags.HasData && flags.HasModel)) return true;
  // Yes is proposed only when there is a save function to carry it out.
  const platform::Answer answer =
      platform::AskQuestion(question, true, save ? platform::Answer::Yes : platform::Answer::No);
  if (answer == platform::Answer::Cancel) return false;
  if (answer == platform::Answer::No) return true;
  const int filter = dialog.filterIndex;
  // The save starts with the project filter selected. The user's own filter is put back
  // afterwards, even if the save fails or changes the filter itself.
  dialog.filterIndex = savefilter::Project;
  // With no save function a Yes gives false, so the caller does not go on as though the changes
  // had been kept.
  const bool saved = save && save();
  dialog.filterIndex = filter;
  return saved;
}

}  // namespace qv
