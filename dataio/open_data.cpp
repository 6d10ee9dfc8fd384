/*
 * Opens a data file and brings the main window from the old data set to the new one. Readers fill
 * a separate hand-off, which replaces the session's only after they succeed and their readings
 * prove usable; then the host is led through preparing, drawing and calculating in a fixed order.
 * A failed load shows the collected refusals and keeps the old hand-off, but still runs the
 * closing steps. The result code decides the branches: plain data gets a new mesh, data with a
 * model keeps the file's model, and a project skips the resets. The remaining functions work out
 * message texts, layer groups and the command-line file.
 */
#include "dataio/open_data.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "dataio/data_table_reader.h"
#include "dataio/point_sets.h"
#include "dataio/reading_acceptance.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Status-bar panels.
constexpr int kQualityPanel = 3;
// Used in turn for the loading note, the survey description and the final counts of points and
// blocks.
constexpr int kSurveyPanel = 7;

// The steps after a successful read, with the new hand-off in session.raw.
void ShowNewData(ImportSession& session, int code, const std::string& fileName) {
  ImportContext& host = session.host;
  RawImport& raw = session.raw;
  const bool project = code == readresult::Project;

  host.HideDecayCurveWindow();
  host.ClearPseudoSectionLimits();
  // A project's reader has already put the saved state into the window, so the resets meant for a
  // bare data set are left out.
  if (!project) {
    host.ResetViewsForNewData();
    host.MarkDataLoaded(CopyComplexes(raw.TopoPoints));
  }
  host.PrepareData(true, !project);
  raw.FreshRes2dInvData = false;  // the data set is built
  if (!project) {
    const double score = host.EstimateDataQuality();
    const std::string quality =
        DataQualityText(score, raw.LeftOut, host.CoincidentElectrodeRecords());
    if (!quality.empty()) host.ShowStatus(kQualityPanel, quality);
    if (score >= 0) host.ShowStatus(kSurveyPanel, host.DescribeSurvey());
  }
  host.ArrangeDataViews();
  // Only data without a model get a mesh built here; with DataAndModel the model block of the file
  // is handed over instead.
  if (code == readresult::Data) {
    host.RunMeshConstructor(true, true);
    host.StoreAutomaticCuttingAngle();
  }
  if (code == readresult::DataAndModel) {
    host.ComputePseudoDepths();
    host.TakeModelFromFile(raw);
  }
  if (!raw.ImportedWaterResistivity.IsEmpty()) {
    // The copy is sorted, so the hand-off keeps the order of the file.
    arofcomplexM profile = CopyComplexes(raw.ImportedWaterResistivity);
    SortPointsByX(profile);
    host.SetWaterResistivityProfile(profile);
  }
  if (project) host.ShowProjectModel(raw.TopoPoints);

  host.SetResistivityMode();
  host.BeginNewDataDisplay();
  host.SetCaption("Quarvelin [" + NameWithoutFolder(fileName) + "]");
  // Cleared a second time so that limits set by a step since the first call do not reach the
  // drawing.
  host.ClearPseudoSectionLimits();
  host.DrawData(true);
  if (raw.ResetCellGrouping && !project) host.SwitchCellGroupingOff();
  host.RefreshModelView();
  host.RunForwardCalculation(project);
  host.ShowStatus(kSurveyPanel,
                  std::to_string(host.RecordCount()) + host.LocalText("IDS_463", " points,  ") +
                      std::to_string(host.ModelCellCount()) + host.LocalText("IDS_464", " blocks"));
}

// Asks how to shrink a model with far more parameters than data.
void OfferCellGrouping(ImportSession& session) {
  ImportContext& host = session.host;
  if (host.IsBoreholeSurvey()) return;
  const auto warning = LargeModelWarning(host.ModelCellCount(), session.raw.RawDataTable.Length());
  if (!warning) return;
  // Yes stands for "Decrease auto", No for "Cell grouping", Cancel for "Cancel ".
  switch (platform::AskQuestion(*warning, true, platform::Answer::Cancel)) {
    case platform::Answer::Yes:
      host.DecreaseParametersAuto(AutoLayerGroups(host.ModelLayerCount()));
      break;
    case platform::Answer::No:
      host.OpenCellGroupingSetup();
      break;
    case platform::Answer::Cancel:
      break;
  }
}

// The steps after every load, a failed one included.
void FinishLoad(ImportSession& session, int code) {
  // After a failed load session.raw is still the old hand-off, so these steps arrange the window
  // for the data that were there before. A window without data goes to the modelling layout.
  ImportContext& host = session.host;
  host.RepaintModelSection();
  host.SetResistivityMode();
  if (host.OpenInModelingMode() || !host.HasData()) {
    host.ArrangeForModelling();
  } else {
    host.ArrangeForInterpretation();
    // Mode 2 is a batch run, which must not stop at a question.
    if (host.ScriptRunMode() != 2 && code != readresult::Project) OfferCellGrouping(session);
  }
  if (code != readresult::Failed) host.RedrawBoreholes();
  host.FillChannelCombo();
  host.RefreshPseudoSections();
}

}  // namespace

int OpenData(ImportSession& session, const ReaderRegistry& readers, const std::string& fileName) {
  ImportContext& host = session.host;
  if (host.HasData()) host.StoreSectionScales();
  // A reader fills only the hand-off: the window's state is cleared once it has
  // succeeded, and a file that fails (or only converts or configures) takes nothing
  // away. A project replaces the window's whole state: its reader clears the state
  // itself once the file has proved readable, just before it reads it in.

  RawImport fresh = CloneRawImport(session.raw);
  // Clearing works on the clone, so session.raw stays whole for the case that the load fails.
  ClearForLoad(fresh);
  // Must be read before the next call, which switches the mode.
  const int modeBefore = host.ParameterMode();
  host.SetResistivityMode();
  host.ShowStatus(kSurveyPanel, "Loading data set...");
  host.FillChannelCombo();

  std::vector<std::string> refusals;
  // Same dialog and host as the caller's session, but with the fresh hand-off and a local list of
  // refusals, so that all reasons go into one message.
  ImportSession reading{fresh, session.dialog, host, &refusals};
  const int filter = session.dialog.filterIndex;
  const DispatchOutcome outcome = DispatchReaders(reading, readers, fileName);
  // Converted sounding files and configurations load no data: nothing else happens.
  if (outcome.ended) return outcome.code;

  int code = outcome.code;
  if (code == readresult::Data || code == readresult::DataAndModel) {
    // Readings of which none can enter the data set would replace the data shown by
    // an empty data set: such a file is refused like one that cannot be read.
    const int rows = fresh.RawDataTable.Length();
    const int usable = host.UsableReadingCount(fresh);
    // -1 (the host cannot tell) passes. A file with a model and no rows passes too, as the model
    // alone is worth loading, while plain data without rows are refused.
    if (usable == 0 && (rows > 0 || code == readresult::Data)) {
      refusals.push_back(
          rows == 0   ? std::string("data set: it holds no reading")
          : rows == 1 ? std::string("data set: its reading has a current electrode at the place "
                                    "of a potential electrode, so no data set comes of it")
                      : "data set: each of its " + std::to_string(rows) +
                            " readings has a current electrode at the place of a potential "
                            "electrode, so no data set comes of them");
      code = readresult::Failed;
    }
  }

  if (code == readresult::Failed) {
    platform::ShowMessage(RefusalMessage(host.LocalText("IDS_475", "Error in data file!"), fileName,
                                         filter, refusals),
                          platform::MessageKind::Error);
  } else {
    // The old state must go before the new hand-off is shown. A project's reader has done this
    // itself, and a second clearing would wipe what it read in.
    if (code != readresult::Project) host.ClearForNewLoad();
    // From here on `fresh` is moved from; the later steps read session.raw.
    session.raw = std::move(fresh);
    ShowNewData(session, code, fileName);
  }
  FinishLoad(session, code);
  // The data kept after a failed open are shown as they were.
  if (code == readresult::Failed && modeBefore != 0) host.RestoreParameterMode(modeBefore);
  return code;
}

int OpenRecentFile(ImportSession& session, const ReaderRegistry& readers,
                   const std::string& fileName) {
  // A recent file skips the dialog, so its selection is set as if the user had picked this one
  // file under the own format, whose reader works from `files`.
  session.dialog.filterIndex = openfilter::OwnData;
  session.dialog.files = {fileName};
  session.dialog.fileName = fileName;
  return OpenData(session, readers, fileName);
}

// An unquoted name with spaces arrives as several arguments, which are joined again with blanks.
// Both orders are tried, the reversed one first: {"data.qvd", "my"} gives "my data.qvd", and
// {"my", "data.qvd"} is found by the second join.
std::optional<std::string> CommandLineDataFile(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  auto join = [&](bool backwards) {
    std::string name;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (i > 0) name += ' ';
      name += arguments[backwards ? arguments.size() - 1 - i : i];
    }
    return name;
  };
  std::error_code ec;
  // The overload with an error code reports an unreadable path as "no file" instead of throwing.
  auto isFile = [&](const std::string& name) { return std::filesystem::is_regular_file(name, ec); };
  std::string name = join(true);
  if (!isFile(name)) name = join(false);
  if (!isFile(name) || !Contains(LowerExtension(name), "qvd")) return std::nullopt;
  // An absolute path still holds if the working folder changes later.
  return std::filesystem::absolute(name, ec).lexically_normal().string();
}

// The limits belong to the worse class: 0.05 is good, 0.06 medium, 0.15 bad. A score of 0.1 with
// two coincident records gives "Data quality:medium, 2 readings with coincident electrodes kept
// but not inverted". With a negative score the first remark brings the heading itself; with no
// remark either, the text is empty.
std::string DataQualityText(double score, const LeftOutReadings& leftOut, int coincident) {
  std::string text;
  if (score >= 0) {
    text = "Data quality:";
    text += score < 0.06 ? "good" : score < 0.15 ? "medium" : "bad";
  }
  auto add = [&text](const std::string& part) {
    text += text.empty() ? "Data quality: " : ", ";
    text += part;
  };
  if (leftOut.Total() > 0) add(LeftOutText(leftOut) + " left out");
  if (coincident > 0)
    add(std::to_string(coincident) +
        (coincident == 1 ? " reading with coincident electrodes"
                         : " readings with coincident electrodes") +
        " kept but not inverted");
  return text;
}

std::string RefusalMessage(std::string_view errorText, const std::string& fileName, int filterIndex,
                           const std::vector<std::string>& reasons) {
  std::string text(errorText);
  if (reasons.empty()) return text;
  text += "\n" + NameWithoutFolder(fileName);
  // The index counts from 1 and the list from 0; an index outside the list leaves the filter out
  // of the message.
  if (filterIndex >= 1 && filterIndex <= OpenFilterCount) {
    std::string_view filter = OpenDialogFilters()[static_cast<std::size_t>(filterIndex - 1)].text;
    while (!filter.empty() && filter.back() == ' ') filter.remove_suffix(1);
    text += " (filter \"" + std::string(filter) + "\")";
  }
  text += " was tried by:";
  for (const std::string& r : reasons) text += "\n" + r;
  return text;
}

std::vector<LayerGroup> AutoLayerGroups(int layerCount) {
  std::vector<LayerGroup> groups;
  for (int layer = 0; layer < layerCount; ++layer) {
    // Groups grow with depth: 1 cell in layer 0, 2 in layers 1 to 6, 4 in 7 to 14, 8 below. Nine
    // layers give 1, six times 2, then 4 and 4; a count of 0 gives no groups.
    const int size = layer == 0 ? 1 : layer <= 6 ? 2 : layer <= 14 ? 4 : 8;
    groups.push_back({size, layer});
  }
  return groups;
}

std::optional<std::string> LargeModelWarning(int cellCount, int dataRows) {
  // Both limits must be exceeded: 30000 cells with 2000 rows warn (ratio 15), 25000 cells with
  // 3000 rows do not. The factor 10.0 makes the product a double, so a large row count cannot
  // overflow an int.
  if (!(cellCount > 10.0 * dataRows && cellCount > 20000)) return std::nullopt;
  // With no rows the divisor is 1, which avoids a division by zero.
  const double ratio = static_cast<double>(cellCount) / std::max(dataRows, 1);
  return "Very large number of parameters! \nnPar = " + std::to_string(cellCount) +
         ", nPar/nData = " + FormatValue(ratio, 1, false) +
         "\nInversion process can be very slow\nDecrease nPar by cell grouping"
         "\nAlso You can disable Line search optimization";
}

}  // namespace qv
