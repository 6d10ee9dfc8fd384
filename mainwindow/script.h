#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"
#include "state/script_state.h"

// Scripts: the 200-slot settings record that a script step carries (and that keeps one
// set of inversion settings per parameter), the mesh settings record, the script file
// ".qsp", the replay of a step and the batch over many data files. No window: the
// commands a step presses are reached through ScriptHost.
namespace qv {

struct MainState;
struct MeshConstructorState;

inline constexpr int kSettingsRecordLength = 200;
inline constexpr int kMeshRecordLength = 30;

// What a replayed step presses in the window.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // "Resistivity mode" (0) or "Polarizability mode" (1).
  virtual void PressParameterMode(int parameter) = 0;
  // The active-channel list is shown, its item count, and selecting an item (which
  // loads that channel and runs the forward calculation).
  virtual bool ChannelListVisible() const = 0;
  virtual int ChannelCount() const = 0;
  virtual void SelectChannel(int position) = 0;
  virtual void PressInversion() = 0;
  virtual void RunTimeLapse() = 0;
  virtual void FitColourRange() = 0;   // kind 5
  virtual void DirectDrawing() = 0;    // kind 6
  virtual void RemoveBigMisfit() = 0;  // kind 7
};

// For loading a stored settings record without replaying a step (`apply` false), which
// presses nothing: a project being read, the switch between the parameters.
class HeadlessScriptHost : public ScriptHost {
 public:
  void PressParameterMode(int) override {}
  bool ChannelListVisible() const override { return false; }
  int ChannelCount() const override { return 0; }
  void SelectChannel(int) override {}
  void PressInversion() override {}
  void RunTimeLapse() override {}
  void FitColourRange() override {}
  void DirectDrawing() override {}
  void RemoveBigMisfit() override {}
};

// The settings record of the current settings (200 reals, slots 48.. NoValue).
arofdoubleM BuildSettingsRecord(const MainState& state);

// Fills `step` (with the header flag: parameter, channel, kind, groups and its settings)
// or only `target` (without it) from the current settings. Kinds above 4 get no record.
void Saveinvtoscript(const MainState& state, invrec& step, int kind, bool header,
                     arofdoubleM* target, int channel = -1);

// Loads the record `settings` (or, when null, the step's own) and with `apply` replays
// the step: a polarizability step on data without IP does nothing; kinds 5..7 run their
// command; the parameter and channel are selected, the groups taken with the keep-mesh
// flag, the slots loaded (each only within its control's range, the limits only ever
// widened) and kinds 0 and 1 press their command.
void Loadinvfromscript(MainState& state, ScriptHost& host, const invrec& step,
                       const arofdoubleM* settings, bool apply);

// The mesh constructor's settings into `target` (30 slots); the recorded steps go.
void Savemeshtoscript(const MeshConstructorState& mesh, script& target, bool keepMesh);
// The script's mesh settings into the constructor (slots 0..10); none: unchanged.
void loadmeshfromscript(const script& s, MeshConstructorState& mesh);

// Appends a step of `kind` while a script is recorded (ScriptMode 1).
void RecordScriptStep(MainState& state, int kind, int channel);

// The script file.
class ScriptFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<unsigned char> EncodeScript(const script& s);
// Checks every count against the bytes left, every value for a number, kinds 0..7,
// parameters 0..1, channels -1..channelLimit-1, groups for the cells-grouping rule.
// Throws ScriptFormatError naming the byte and the reason.
script DecodeScript(const unsigned char* data, std::size_t size, int channelLimit);

// File level: false and `error` (naming the file) on failure; `out` unchanged then.
bool SaveScriptFile(const std::string& path, const script& s, std::string& error);
bool LoadScriptFile(const std::string& path, int channelLimit, script& out, std::string& error);

// Channels a script may name when no channel list is loaded.
inline constexpr int kMaxScriptChannels = 64;

// "<stem>_<ext>" beside the input: "/d/a.dat", ".qvd" -> "/d/a_.qvd".
std::string BatchOutputName(const std::string& input, std::string_view extension);

// The batch: what the loop presses beyond the steps.
class BatchHost : public ScriptHost {
 public:
  // Opens the data file without a dialog; false when it could not be read.
  virtual bool OpenData(const std::string& path, int filterIndex) = 0;
  virtual bool CrossBoreholeSurvey() const = 0;
  virtual void ShowPseudoSection() = 0;
  virtual void RefreshModelView() = 0;
  virtual bool SaveProject(const std::string& path) = 0;
  // The model grid file ("Grid file [*.dat]" under the name given).
  virtual bool SaveGrid(const std::string& path) = 0;
};

struct BatchSummary {
  std::vector<std::string> written;
  std::vector<std::string> skipped;  // inputs that could not be read
  std::vector<std::string> failedSaves;
  std::string Text() const;
};

// "Run packet processing" over `files`: ScriptMode 2 while it runs, 0 after. An input
// that cannot be read gets no steps and no save; the summary lists it.
BatchSummary RunPacketProcessing(MainState& state, BatchHost& host,
                                 const std::vector<std::string>& files);

}  // namespace qv
