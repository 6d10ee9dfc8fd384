#pragma once

#include <string>

#include "engine/res_forward_invers.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_preparation.h"

// The resistivity engine's set-up of the current data set, carried over into the
// time-domain object before a full-waveform calculation: its mesh, electrodes,
// wavenumbers, cell parameters and flatness filter, the inversion settings it holds and
// one time-domain record per record of its data set. Everything is copied, so that the
// time-domain object never writes into the engine's arrays.
namespace qv {

// calc has built its mesh, wavenumbers, cell map and flatness filter for the data set.
void TakeOverResistivitySetup(const ResForwardInvers& calc, ResForwardInversTD& td);

// What the preparation of a time-domain calculation takes of the main window.
struct TDPreparationInput {
  bool FrequencyDomain = false;
  arofdoubleM ChannelTimes;              // time (s) or frequency (Hz) of every channel
  const Asource* MainSources = nullptr;  // the data set's channel values
  TDStartModelSource StartModel;
  bool ShowsPolarizability = false;  // the main window's parameter mode is 1
  double MainBackground = 100.0;     // the main model section's background value
  bool WholeModel = false;           // "Whole model inv" with InversionStyle 0, 1 or 4
  std::int32_t InversionStyle = 0;
  bool InvertWater = false;
};

// Before a calculation. With full set-up (the main window has just run its inversion
// set-up in prepare-only mode on calc): the channel times, the start model when the
// window has none, calc's mesh, wavenumbers, cell map, edge flags and flatness filter
// built and taken over. Always: the decays of the data set, the background values and the
// four grids from the window's, with water rows and over the whole model when asked.
// False, with "Times are not assigned!" or "Frequencies are not assigned!" in `message`,
// when a channel time is not above 0; nothing is changed then. wholeModelTD receives
// whether the run inverts the whole model.
bool PrepareTDCalculation(bool full, ResForwardInvers& calc, ResForwardInversTD& td,
                          TDModelGrids& grids, const TDPreparationInput& input,
                          std::string* message, bool* wholeModelTD = nullptr);

}  // namespace qv
