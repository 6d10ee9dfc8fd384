/*
 * Runs the engine as a child process and turns its output lines into hook calls and an outcome
 * record, from which EngineFailureMessage later words the report. A single line handler serves
 * both the output that arrives during the run and what the reader still holds at its end. Hooks
 * may be empty; without an update hook the results count as not taken.
 */
#include "mainwindow/ui/engine_run.h"

#include "engine/stop_rules.h"
#include "mainwindow/engine_progress.h"

namespace qv {
namespace {

// "1 reading that is not a finite number is left out", "3 readings ... are left out".
bool IsLeftOutNote(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  constexpr std::string_view kEnd = " left out";
  // The text has to be longer than the ending itself, so a bare " left out" with no readings named
  // does not count.
  return text.size() > kEnd.size() && text.substr(text.size() - kEnd.size()) == kEnd;
}

}  // namespace

EngineRunOutcome RunEngineProcess(platform::ChildProcess& process, const std::string& enginePath,
                                  const std::string& exchangeFolder, int stepCount,
                                  const EngineRunHooks& hooks) {
  EngineRunOutcome outcome;
  ProgressGauge gauge;
  auto setGauge = [&](int position) {
    if (hooks.gauge) hooks.gauge(position);
  };
  setGauge(0);

  auto onLine = [&](const EngineLine& line) {
    switch (line.kind) {
      case EngineLineKind::Step:
        if (gauge.Advance(stepCount)) setGauge(gauge.Position);
        break;
      case EngineLineKind::Status:
        if (IsLeftOutNote(line.text)) outcome.leftOutNote = line.text;
        // rfind with position 0 tests for the prefix at the start alone, without searching the
        // rest of the text.
        if (line.text.rfind(kStopNotePrefix, 0) == 0) outcome.stopNote = line.text;
        if (hooks.status) hooks.status(line.text);
        break;
      case EngineLineKind::ModelUpdate:
      case EngineLineKind::ModelDataUpdate: {
        const bool withData = line.kind == EngineLineKind::ModelDataUpdate;
        ++outcome.updates;
        // Overwritten at each update, so the last one decides: a run that ends on an intermediate
        // model does not count as succeeded.
        outcome.finalDataUpdate = withData;
        outcome.lastTaken = hooks.update && hooks.update(withData);
        if (outcome.lastTaken) ++outcome.taken;
        break;
      }
      case EngineLineKind::Other: {
        std::string text = line.text;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        if (text.empty()) break;
        // A line of 450 bytes is kept as its first 400 followed by "...".
        if (text.size() > EngineRunOutcome::kLongestMessage)
          text = text.substr(0, EngineRunOutcome::kLongestMessage) + "...";
        std::vector<std::string>& kept = outcome.messages;
        // The oldest line makes room: of five messages, the second to the fifth remain.
        if (kept.size() == EngineRunOutcome::kKeptMessages) kept.erase(kept.begin());
        kept.push_back(std::move(text));
        break;
      }
    }
  };
  EngineOutputReader reader;
  // The folder is the engine's only argument: it works there, nowhere else.
  outcome.process = process.Run(enginePath, {exchangeFolder}, exchangeFolder,
                                [&](std::string_view chunk) { reader.Feed(chunk, onLine); });
  // Has to come before the outcome is used, since a last line without a line end may hold the
  // final update.
  reader.Finish(onLine);

  // The panel is cleared at the end; what the engine said of readings it left out and
  // why a run without an iteration limit ended stay.
  if (hooks.status) {
    hooks.status({});
    // With both notes present the panel shows them joined by "; ", the left-out note first.
    std::string note = outcome.leftOutNote;
    if (!outcome.stopNote.empty())
      note = note.empty() ? outcome.stopNote : note + "; " + outcome.stopNote;
    if (!note.empty()) hooks.status(note);
  }
  setGauge(0);
  return outcome;
}

std::string EngineFailureMessage(const std::string& engineName, const EngineRunOutcome& outcome) {
  if (outcome.Succeeded()) return {};
  const platform::ChildProcessResult& p = outcome.process;
  std::string why;
  // The order matters: an exit code says something only of a process that started and was not
  // ended abnormally. The last branch is exit code 0 without a final data update.
  if (!p.started)
    why = engineName + " could not be started (" + p.error + ").";
  else if (p.crashed)
    why = engineName + " was ended abnormally.";
  else if (p.exitCode != 0)
    why = engineName + " ended with exit code " + std::to_string(p.exitCode) + ".";
  else
    why = engineName + " ended without its final result.";
  std::string model;
  // Example: three updates of which the first two were taken give taken = 2 and lastTaken = false,
  // so the text says that the last result could not be read.
  if (outcome.taken == 0)
    model = outcome.updates > 0 ? " None of its results could be read: the model is unchanged."
                                : " The model is unchanged.";
  else if (outcome.lastTaken)
    model = " The model shows the last result it sent.";
  else
    model = " Its last result could not be read: the model shows the last one that could.";
  std::string said;
  for (const std::string& line : outcome.messages) said += "\n" + line;
  return why + " The inversion did not finish." + model + said;
}

}  // namespace qv
