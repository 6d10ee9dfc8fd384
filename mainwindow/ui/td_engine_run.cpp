/*
 * Runs the time domain inversion in a separate engine process and exchanges files with it in the
 * private folder. Press is the button's entry: it starts an inversion when none is running and
 * otherwise asks the running one to stop. Run writes the task, starts the process and has
 * ReadTDRespFile take over each result the engine reports, while RequestStop leaves a stop file.
 * The flags Inverting and StopRequest in the data set are the state these methods share.
 */
#include "mainwindow/ui/td_engine_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "numeric/array_helpers.h"
#include "platform/private_folder.h"

namespace qv {

namespace {

constexpr const char* kTaskFile = "calc64.bin";
constexpr const char* kResultFile = "resp.bin";
constexpr const char* kStopFile = "stop.tmp";

// The names are appended directly, so PrivateFolder() has to end with a separator. With an empty
// folder the path would be relative to the working directory, hence the early return. The
// error_code form keeps a failed removal from throwing, which matters when this runs from a
// destructor.
void RemoveExchangeFile(const char* name) {
  if (platform::PrivateFolder().empty()) return;
  std::error_code ec;
  std::filesystem::remove(platform::PrivateFolder() + name, ec);
}

// Runs its function when the scope ends, also by an exception.
template <class F>
struct ScopeExit {
  F f;
  ~ScopeExit() { f(); }
};
// Lets ScopeExit name{lambda} deduce F, as an aggregate has no constructor to deduce it from
// before C++20.
template <class F>
ScopeExit(F) -> ScopeExit<F>;

}  // namespace

// With n = 5 iterations, k = 10 wavenumbers and f = 4 frequencies the total is 5 * 12 = 60 without
// IP, 5 * 42 = 210 with it, and 5 * 82 = 410 in the frequency domain DP mode. The long long
// arithmetic and the clamp to 2^30 keep the result within int.
int TDEngineProgressTotal(const ResForwardInversTD& td, const TDTaskSettings& settings) {
  const long long k = settings.WavenumberCount, f = td.Omegas.Length(), n = td.MaxIterations;
  long long total = n * (k + 2);
  if (td.InvertIP)
    total = settings.DPParameterMode && td.FrequencyDomainData() ? n * (2 * f * k + 2)
                                                                 : n * (f * k + 2);
  return static_cast<int>(std::clamp<long long>(total, 0, 1 << 30));
}

// The file is read and parsed in full before the model grids are replaced, so one that does not
// fit leaves them alone. An empty result counts as success and changes no grid.
bool TDEngineRun::ReadTDRespFile(const std::string& fileName, ResForwardInversTD& td,
                                 Asource& mainSources, TDModelGrids& grids, std::string* error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (error) *error = "\"" + fileName + "\" cannot be opened";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  const std::optional<TDRespResult> result = ParseTDResp(td, bytes, &why);
  if (!result) {
    if (error) *error = "\"" + fileName + "\" does not fit the data set: " + why;
    return false;
  }
  if (result->Empty) return true;
  grids.ModelRes = result->Res;
  grids.ModelCharge = result->Charge;
  grids.ModelTau = result->Tau;
  grids.ModelExp = result->Exp;
  ApplyTDResp(td, *result, mainSources);
  // The misfit comes last because it has to follow the response just applied.
  td.CalcMisfit(td.Misfits);
  return true;
}

bool TDEngineRun::RequestStop(ResForwardInversTD& td, std::string* error) {
  td.StopRequest = true;
  return platform::WritePrivateFile(kStopFile, "stop\n", error).has_value();
}

std::string TDEngineRun::Run(ResForwardInversTD& td, const TDTaskSettings& settings,
                             Asource& mainSources, TDModelGrids& grids,
                             const std::string& enginePath, const Hooks& hooks) {
  if (platform::PrivateFolder().empty())
    return "No exchange folder for " + std::string(kTDEngineName) + " could be made.";
  td.StopRequest = false;
  // A stop file left from an earlier run must be gone before the engine starts, as the cleanup
  // below removes only the result file.
  RemoveExchangeFile(kStopFile);
  std::string error;
  if (!WriteTDCalcFile(td, settings, platform::PrivateFolder() + kTaskFile, &error))
    return "The task of " + std::string(kTDEngineName) + " was not written: " + error + ".";
  td.Inverting = true;
  td.StopRequest = false;
  td.ProgressTotal = TDEngineProgressTotal(td, settings);
  // Set up only after the early returns, so a run that never began does not clear Inverting.
  ScopeExit cleanUp{[&td] {
    td.Inverting = false;
    td.StopRequest = false;
    RemoveExchangeFile(kResultFile);
  }};

  std::string respError;
  EngineRunHooks engineHooks;
  engineHooks.gauge = hooks.gauge;
  // The engine's last "Done..." text carries the data misfit of the result it hands back.
  std::string done;
  engineHooks.status = [&](std::string_view text) {
    // rfind with position 0 tests the prefix only. The text is copied because the view need not
    // outlive the call, and a later match replaces an earlier one.
    if (text.rfind("Done... Iter ", 0) == 0) done = text;
    if (hooks.status) hooks.status(text);
  };
  engineHooks.update = [&](bool withData) {
    std::string why;
    if (!ReadTDRespFile(platform::PrivateFolder() + kResultFile, td, mainSources, grids, &why)) {
      respError = why;
      return false;
    }
    if (hooks.modelUpdated) hooks.modelUpdated(withData);
    return true;
  };
  const EngineRunOutcome outcome = RunEngineProcess(process_, enginePath, platform::PrivateFolder(),
                                                    td.ProgressTotal, engineHooks);
  // The panel the run cleared at its end shows that misfit, as after a run in the
  // program, ahead of what the engine said of readings it left out or of how it ended.
  if (hooks.status && !done.empty()) {
    // A done text "Done... Iter 5" with one note "N" is shown as "Done... Iter 5; N".
    std::string shown = done;
    for (const std::string& note : {outcome.leftOutNote, outcome.stopNote})
      if (!note.empty()) shown += "; " + note;
    hooks.status(shown);
  }
  std::string message = EngineFailureMessage(kTDEngineName, outcome);
  if (!respError.empty())
    message += (message.empty() ? "" : "\n") + std::string("A result of ") + kTDEngineName +
               " was not taken: " + respError + ".";
  return message;
}

void TDEngineRun::Press(ResForwardInversTD& td, const Button& b) {
  auto say = [&b](const std::string& text) {
    if (b.message && !text.empty()) b.message(text);
  };
  constexpr int kProfilerStyle = 5, kPolygonStyle = 3;
  const std::int32_t style = b.InversionStyle ? *b.InversionStyle : 0;
  if (style == kProfilerStyle) {
    say("ProfileR no supported time domain inversion");
    return;
  }
  // The style was saved above, so the polygon style holds only until this press ends. A stop press
  // arriving meanwhile saves and restores the polygon style, and the starting press then puts back
  // the user's own.
  if (b.InversionStyle && b.PolygonChartVisible) *b.InversionStyle = kPolygonStyle;
  ScopeExit restore{[&] {
    if (b.stopImage) b.stopImage(false);
    if (b.InversionStyle) *b.InversionStyle = style;
  }};
  if (b.stopImage) b.stopImage(true);
  // The first press during a run asks for the stop and further ones are ignored. An in-process
  // inversion needs just the flag, the separate engine also the file.
  if (td.Inverting) {
    if (td.StopRequest) return;
    if (!b.Use64Bit) {
      td.StopRequest = true;
      return;
    }
    std::string error;
    if (!RequestStop(td, &error)) say("The stop request could not be written: " + error);
    return;
  }
  if (b.readGrid) b.readGrid();
  if (b.prepare && !b.prepare()) return;
  if (b.Use64Bit) {
    // run64 returns an empty text on success, which say drops.
    if (b.run64) say(b.run64());
  } else if (b.invertInProcess) {
    b.invertInProcess();
  }
}

}  // namespace qv
