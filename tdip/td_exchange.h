#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "numeric/arrays.h"
#include "tdip/res_forward_invers_td.h"

// The exchange with the console engine quarvelintd64: its task "calc64.bin" written from
// the prepared time-domain object, and its result "resp.bin" read back.
namespace qv {

// What the task takes of the main window, its inversion menus and the resistivity engine
// beside the time-domain object.
struct TDTaskSettings {
  bool LimitBasedInversion = false;  // "Lim based inv"
  bool WholeModel = false;           // "Whole model inv" with InversionStyle 0, 1 or 4
  double PushingFactor = 1.0;
  bool CrossGradientIP = false;  // "IP data"
  std::int32_t OffLayersNum = 0;
  std::int32_t SmoothnessNorm = 0;  // 0 "L1", 1 "L2", 2 "L0"
  bool HasYCoordinates = false;
  bool FullOptimization = false;  // "Full optimization"
  bool InvertAmplitudes = false;  // the window's "Module"
  bool DPParameterMode = false;
  // The main window's channel list: kind, the record's second and third reals, and the
  // time or frequency of each channel.
  struct Channel {
    std::int32_t Kind = 0;
    double Second = 0.0;
    double Third = 0.0;
    double Time = 0.0;
  };
  DynArray<Channel> Channels;
  bool InvertWater = false;
  bool DampingLineSearch = false;  // "Line search"
  std::int32_t SidePadding = 0;
  std::int32_t BottomPadding = 0;
  double facdec = 1.1;  // "Factor"
  double es = 0.0;
  std::int32_t WavenumberCount = 0;
  double DampingFac = 0.01;
};

// The task image of the prepared object. Empty, with the reason in `error`, when the
// engine cannot run it as it stands: data kinds 2 and 3 (the engine fits only signals or
// DC-normalised decays; these run in process), a record whose receivers, M indexes and
// per-receiver arrays differ in length, or no pseudo-log coefficient to resolve.
std::optional<std::string> EncodeTDTask(const ResForwardInversTD& td,
                                        const TDTaskSettings& settings, std::string* error);
// The image into fileName, created anew. False, with the reason in `error`, when the task
// cannot be encoded or the file cannot be written.
bool WriteTDCalcFile(const ResForwardInversTD& td, const TDTaskSettings& settings,
                     const std::string& fileName, std::string* error);

// The engine's result as read from "resp.bin", checked against the object's data set
// before anything is changed.
struct TDRespResult {
  bool Empty = true;  // the file starts with an empty resistivity grid: nothing to take
  // The four model grids; chargeability in percent.
  ararofdoubleM Res, Charge, Tau, Exp;
  // Per record: calculated DC value per receiver and channel values [receiver][channel].
  DynArray<arofdoubleM> DCCalc;
  DynArray<ararofdoubleM> ChannelCalc;
};

// Parses the bytes against td's data set: every array must have the length the data set
// gives it and the file must end after the last record. Nothing of td is changed. Empty
// optional, with the reason in `error`, for a short, long or foreign file.
std::optional<TDRespResult> ParseTDResp(const ResForwardInversTD& td, std::string_view bytes,
                                        std::string* error);

// Takes a parsed result into the object's calculated values and the main data set's
// calculated channels: spectra as they are, decays as ChannelCalc / DCCalc x 100 into
// channel k + 1 (channel 0, the DC channel, is left alone); a missing value or a DC value
// of 0 gives NoValue.
void ApplyTDResp(ResForwardInversTD& td, const TDRespResult& result, Asource& mainSources);

}  // namespace qv
