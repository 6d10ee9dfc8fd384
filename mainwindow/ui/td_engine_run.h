#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/survey_records.h"
#include "mainwindow/ui/engine_run.h"
#include "platform/ui/child_process.h"
#include "tdip/td_exchange.h"
#include "tdip/td_preparation.h"

// The full-waveform inversion in the console engine quarvelintd64: the task written into
// the private exchange folder, the engine followed on its progress lines, every update's
// "resp.bin" taken into the window's grids and the data set, and a stop request handed
// over through "stop.tmp".
namespace qv {

inline constexpr const char* kTDEngineName = "quarvelintd64";

// The steps of a run the gauge counts: N x (K + 2) without IP, N x (2 F K + 2) for
// frequency-domain data in differential-phase mode, N x (F K + 2) otherwise.
int TDEngineProgressTotal(const ResForwardInversTD& td, const TDTaskSettings& settings);

class TDEngineRun {
 public:
  // The window's start/stop button and what it reaches of the program around it.
  struct Button {
    std::int32_t* InversionStyle = nullptr;  // the main window's; 3 while a polygon run goes
    bool PolygonChartVisible = false;
    bool Use64Bit = false;  // "64 bit version"
    // Settings grid -> object, and the preparation with full set-up (false: refused, it
    // has said why).
    std::function<void()> readGrid;
    std::function<bool()> prepare;
    // The in-process inversion, and the run in the engine (returning its message).
    std::function<void()> invertInProcess;
    std::function<std::string()> run64;
    // Shows a message; the button's image (true: the stop image).
    std::function<void(const std::string&)> message;
    std::function<void(bool)> stopImage;
  };
  // A press: a run starts, or a running one is asked to stop (the press reached the
  // window while the run processed its messages). The inversion style and the button's
  // image are restored on every path.
  static void Press(ResForwardInversTD& td, const Button& button);

  // What a run reaches of the window around it. All optional.
  struct Hooks {
    std::function<void(int)> gauge;                   // status panel 5 (0 .. 100)
    std::function<void(std::string_view)> status;     // status panel 7
    std::function<void(bool withData)> modelUpdated;  // the grids (and data) were taken
  };

  // A run of the prepared object: deletes an old "stop.tmp", writes "calc64.bin", runs
  // enginePath in the private folder with Inverting set and takes every update. Returns
  // the message for the user: empty after a run that ended with its final result, else why
  // it did not (the task not written, the engine missing or failing, no final update, a
  // "resp.bin" that did not fit). The grids and the data keep the last result that fitted.
  std::string Run(ResForwardInversTD& td, const TDTaskSettings& settings, Asource& mainSources,
                  TDModelGrids& grids, const std::string& enginePath, const Hooks& hooks);

  // A second press while the engine runs: StopRequest set and "stop.tmp" written with the
  // line "stop". False, with the reason, when the file cannot be written.
  static bool RequestStop(ResForwardInversTD& td, std::string* error);

  // Reads "resp.bin" of the private folder into the object, the data set and the grids.
  // False, with the reason, when the file cannot be read or does not fit the data set;
  // nothing is changed then.
  static bool ReadTDRespFile(const std::string& fileName, ResForwardInversTD& td,
                             Asource& mainSources, TDModelGrids& grids, std::string* error);

 private:
  platform::ChildProcess process_;
};

}  // namespace qv
