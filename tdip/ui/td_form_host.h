#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "numeric/arrays.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_preparation.h"

// What the full-waveform window reaches of the main window: the working state, the
// main model section, the preparation of a calculation on the resistivity engine, the
// decay display and the start/stop of an inversion. Every call is answered by the main
// window; HeadlessTDFormHost does without it (in-process runs only).
namespace qv {

struct MainState;
class CuttingHost;
class TTModelSection2d;

// The window's side of a start/stop press.
struct TDStartStopCalls {
  std::function<void()> readGrid;         // settings grid -> object
  std::function<bool()> prepare;          // full preparation; false: refused
  std::function<void()> invertInProcess;  // the in-process inversion
  std::function<void(const std::string&)> message;
  std::function<void(bool)> stopImage;           // the button shows stop (true) or start
  std::function<void(int)> gauge;                // status panel 5
  std::function<void(std::string_view)> status;  // status panel 7
  std::function<void(bool withData)> modelUpdated;
};

class TDFormHost {
 public:
  virtual ~TDFormHost() = default;
  virtual MainState& State() = 0;
  virtual TTModelSection2d& ModelSection() = 0;

  // The start model's grids from the main window (resistivity, polarizability in percent).
  virtual TDStartModelSource StartModelSource(bool modeling, double chargeScale) = 0;
  // Prepares a calculation (full: the resistivity engine's set-up is run first and taken
  // over). False when refused; the reason has been shown.
  virtual bool PrepareTD(bool full, ResForwardInversTD& td, TDModelGrids& grids) = 0;
  // The cutting mask of the plotted model (the exports' "GetCuttingPolygonTD").
  virtual arofcomplexM CuttingPolygon() = 0;
  // The main window's side of the cutting polygon, by which the model sections are
  // clipped as the main window's are; nullptr: they are not clipped.
  virtual CuttingHost* Cutting() = 0;
  // The main window's decay display of a receiver, and its decay window hidden.
  virtual void ShowDecay(int record, int receiver) = 0;
  virtual void HideDecayWindow() = 0;
  // The main window redraws its model view (after "Calc2Meas").
  virtual void RefreshModelView() = 0;
  // A start/stop press: a run in the program or in the time-domain engine, or a stop
  // request.
  virtual void StartStop(ResForwardInversTD& td, TDModelGrids& grids,
                         const TDStartStopCalls& calls) = 0;
};

// The start model of a model section: its shown grid and its other grid as resistivity
// and polarizability by the state's parameter mode; without a second parameter the
// polarizability is an empty model.
TDStartModelSource SectionStartModel(const MainState& state, const TTModelSection2d& section,
                                     bool modeling, double chargeScale);
// A start/stop press run in the program: a stop request while inverting, else the grid
// read, the preparation and the in-process inversion.
void StartStopInProcess(ResForwardInversTD& td, const TDStartStopCalls& calls);

// The window without the main window: the state, the section and the preparation are
// the caller's; runs in the program, no cutting, no decay display, no model view.
class HeadlessTDFormHost : public TDFormHost {
 public:
  TDStartModelSource StartModelSource(bool modeling, double chargeScale) override {
    return SectionStartModel(State(), ModelSection(), modeling, chargeScale);
  }
  arofcomplexM CuttingPolygon() override { return {}; }
  CuttingHost* Cutting() override { return nullptr; }
  void ShowDecay(int, int) override {}
  void HideDecayWindow() override {}
  void RefreshModelView() override {}
  void StartStop(ResForwardInversTD& td, TDModelGrids&, const TDStartStopCalls& calls) override {
    StartStopInProcess(td, calls);
  }
};

}  // namespace qv
