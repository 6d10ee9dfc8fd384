#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "tdip/res_forward_invers_td.h"

// Carrying the full-waveform window's settings and model grids into the time-domain
// object before a calculation, and its data set over from the main window's.
namespace qv {

// The settings grid of the window as text cells [row][column]: row 0 and column 0 are the
// headers; columns 1..4 resistivity, chargeability, time constant, exponent; rows 1 start
// value, 2 "Invert" (its check boxes in Invert), 3 lower limit, 4 upper limit, 5 smoothing
// weight. Beside it the data controls of the page.
struct TDParamGrid {
  static constexpr int kRows = 6;
  static constexpr int kColumns = 5;
  std::array<std::array<std::string, kColumns>, kRows> Cells;
  std::array<bool, kColeColeKinds> Invert{};
  bool DC = false;            // "DC"
  bool IPDecays = true;       // " IP decays"
  std::int32_t DataType = 1;  // the data type list
  std::string LogCoeffText;   // the pseudo-log coefficient edit
  bool PseudoLog = false;     // "  Pseudo-log "
  TDParamGrid();              // the header cells
};

// The first field of text (split at blanks and tabs, a comma read as a point) that is a
// number; NoValue when none is.
double FirstNumber(std::string_view text);

// Object -> grid: start values and limits (chargeability times ipDisplayFactor; a relative
// limit shown as its size followed by "%"; NoValue as "*").
void FillTDParamGrid(const ResForwardInversTD& td, double ipDisplayFactor, TDParamGrid& grid);
// Grid -> object: a start value that is no number becomes NoValue ("take the grid from the
// main window"); a limit with "%" is relative, stored negative; chargeability divided by
// ipDisplayFactor. A limit cell without any number keeps the limit it had.
void ReadTDParamGrid(const TDParamGrid& grid, double ipDisplayFactor, ResForwardInversTD& td);

// The window's four model grids [column][row]; chargeability in percent.
struct TDModelGrids {
  ararofdoubleM ModelRes, ModelCharge, ModelTau, ModelExp;
};

// What the start model takes of the main window: its resistivity and polarizability grids
// (already chosen by the parameter it shows) and the window's options.
struct TDStartModelSource {
  ararofdoubleM Resistivity;
  ararofdoubleM Polarizability;  // percent
  bool Modeling = false;         // the window's "Modeling" box
  double ChargeScale = 1.0;
};

// All four grids from the main window's model and the start values that are set. A time
// constant or exponent without a start value keeps its grid.
void LoadTDStartModel(const std::array<double, kColeColeKinds>& startValues,
                      const TDStartModelSource& main, TDModelGrids& grids);
// The same for parameter p alone (resistivity taken from the main window whatever the
// "Modeling" box says).
void RebuildTDStartParam(int p, const std::array<double, kColeColeKinds>& startValues,
                         const TDStartModelSource& main, TDModelGrids& grids);

// Times (time-domain data: the times of channels 1 .. n-1; spectra: the frequencies of all
// n) from the main window's channel list. False, with the message "Times are not
// assigned!" or "Frequencies are not assigned!" in `message`, when one is not above 0;
// Times is then left as it was.
bool AssignTDTimes(ResForwardInversTD& td, bool frequencyDomain, const arofdoubleM& channelTimes,
                   std::string* message);

// ChannelObs and ChannelCalc of every record from the main data set's channel values:
// (channels - 1 + frequencyDomain) per receiver; decays turned from percent into signals
// of the DC value's unit (value / 100 x DCObs), spectra as they are; NoValue stays.
void CopyTDChannels(ResForwardInversTD& td, const Asource& mainSources, int channelCount,
                    bool frequencyDomain);

// The homogeneous background from the start values (resistivity: 100 when the main window
// shows polarizability, else its model's background value), and the object's four grids
// from the window's (chargeability from percent to a fraction).
void SetTDBackground(ResForwardInversTD& td, bool showsPolarizability, double mainBackground);
void SetTDGrids(ResForwardInversTD& td, const TDModelGrids& grids);

}  // namespace qv
