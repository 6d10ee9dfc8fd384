#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numeric/arrays.h"
#include "numeric/remote_mark.h"

// The raw measurement table and its companions: what every reader of a measurement
// file hands to data preparation, whatever the file's format. Readers fill a
// RawImport; the open dispatcher commits it to the working state only when the
// reader succeeded, so a bad file never replaces what was loaded before.

namespace qv {

// Columns of a row of RawDataTable. A new row holds NoValue in every cell.
namespace rawcol {
inline constexpr int C1 = 0;  // x of the current electrodes A and B ...
inline constexpr int C2 = 1;
inline constexpr int P1 = 2;  // ... and of the potential electrodes M and N
inline constexpr int P2 = 3;
inline constexpr int ApparentResistivity = 4;  // ohm m
inline constexpr int Resistance = 5;           // V/I
inline constexpr int Weight = 6;               // of the resistivity reading
inline constexpr int Chargeability = 7;        // eta_a, in the file's unit
inline constexpr int FirstY = 8;               // y of C1, C2, P1, P2 in 8 .. 11
inline constexpr int FirstZ = 12;              // z of C1, C2, P1, P2 in 12 .. 15
inline constexpr int IPWeight = 19;
inline constexpr int Current = 21;
inline constexpr int SelfPotential = 22;
inline constexpr int FirstChannel = 23;  // channel k of ChannelList in column 23 + k
}  // namespace rawcol

// Width of a row without channels; rows carry one more column per channel.
inline constexpr int RawRowBaseWidth = rawcol::FirstChannel;
// Rows of the synthetic-survey table carry only the four positions.
inline constexpr int SyntheticRowWidth = 20;

// Electrode order of the per-electrode arrays below.
enum ElectrodeSlot : int { kC1 = 0, kC2 = 1, kP1 = 2, kP2 = 3 };

// Kinds of a data channel.
namespace channelkind {
inline constexpr std::int32_t ApparentResistivitySet = 0;
inline constexpr std::int32_t ResistanceSet = 1;
inline constexpr std::int32_t IPWindow = 2;
inline constexpr std::int32_t IntegralChargeability = 3;
inline constexpr std::int32_t FrequencyAmplitude = 4;
inline constexpr std::int32_t FrequencyPhase = 5;
}  // namespace channelkind

// The name of the integral chargeability channel inserted before time-domain windows.
inline constexpr const char* ChargeabilityChannelName = "chargeability";

// One data channel: a resistivity or time-lapse set, an IP window or a frequency.
struct timelapsrec {
  // Window time in s (kinds 2, 3), frequency in Hz (kinds 4, 5) or the set number
  // 1, 2, ... of a time-lapse set; 0 for the inserted integral chargeability channel.
  double Time = 0.0;
  // Kept with the channel and saved in the project file; readers leave them 0.
  double Aux1 = 0.0;
  double Aux2 = 0.0;
  std::int32_t Kind = channelkind::ApparentResistivitySet;
  std::string Name;  // empty until the user names it, except "chargeability"
  bool SwitchedOff = false;
  // Working data of the time-domain and channel tools; readers leave it empty.
  ararofdoubleM ChannelGrid;
};

using arofchannelM = DynArray<timelapsrec>;

// The origin from which distances measured along the ground become horizontal
// positions: a horizontal position on the line and the distance counted there.
struct TopoReference {
  double x = NoValue;
  double distance = NoValue;
};

// Readings the readers left out of the data set although the file holds them.
struct LeftOutReadings {
  // An electrode position that is neither a number nor "*".
  std::int32_t badPosition = 0;
  // A negative value that no geometric factor of the reading's electrodes explains.
  std::int32_t unexplainedSign = 0;
  // A value no instrument gives: not finite, or an apparent resistivity beyond any ground.
  std::int32_t impossibleValue = 0;
  // An electrode coordinate no survey has: not finite, or beyond LargestCoordinate.
  std::int32_t impossiblePosition = 0;
  // A reading of a later file of a time-lapse set whose electrodes no reading of the
  // first file has.
  std::int32_t notInFirstSet = 0;

  std::int32_t Total() const {
    return badPosition + unexplainedSign + impossibleValue + impossiblePosition + notInFirstSet;
  }
};

struct RawImport {
  // ---- The table

  // One row per accepted reading, columns as in rawcol; width 23 + channel count.
  ararofdoubleM RawDataTable;
  // Entry k belongs to column 23 + k of every row.
  arofchannelM ChannelList;
  // (x, z) pairs in file order, no two x within 0.00001.
  arofcomplexM TopoPoints;
  // (x, y) pairs: the first the start, the second the end of the line.
  arofcomplexM GeoCoords;
  // Electrodes that carry no reading ("***" lines).
  arofdoubleM ExtraElectrodePositions;

  // ---- Columns and flags of the header

  // Header column of each electrode's y (z), order C1, C2, P1, P2; -1 when the file
  // has none. An index of 0 or more tells data preparation the coordinate was given.
  std::array<std::int32_t, 4> ElectrodeYColumns{-1, -1, -1, -1};
  std::array<std::int32_t, 4> ElectrodeZColumns{-1, -1, -1, -1};
  bool HasYCoordinates = false;
  std::array<bool, 4> RemoteElectrodes{false, false, false, false};
  bool HasIP = false;
  // Resistances carry a sign ("sres" column).
  bool SignedResistance = false;
  // The calculation object's factor of the potential at N: -1 after "sres+".
  std::int32_t NTermSign = 1;

  // ---- Topography and water

  bool FlatApparentResistivity = false;  // "%": apparent resistivities for flat ground
  bool TopoTrendRotation = false;        // "~": rotate onto the topography trend
  bool TopoSlopeDistances = false;       // "^": x values are distances along the ground
  bool ElectrodesOnWaterBottom = false;  // "*" on a water line
  TopoReference TopoReferencePoint;
  double WaterLevel = NoValue;  // NoValue: no water
  double WaterResistivity = NoValue;
  std::int32_t WaterSublayers = 0;
  // (position along the line, water resistivity) pairs from an instrument's log.
  arofcomplexM ImportedWaterResistivity;

  // ---- The model read with the data (the "model" block)

  bool ModelFromFile = false;
  arofdoubleM FileModelXNodes;
  arofdoubleM FileModelZNodes;
  arofboolM FileModelFlags;    // one per x node, true for a fixed node
  ararofdoubleM FileModelRho;  // one array per column of cells
  ararofboolM FileModelFixed;  // same shape as FileModelRho
  ararofdoubleM FileModelEta;  // same shape, only with IP data
  double StartResistivity = NoValue;
  double MinResistivity = NoValue;
  double MaxResistivity = NoValue;
  double StartPolarizability = NoValue;
  double MinPolarizability = NoValue;
  double MaxPolarizability = NoValue;
  double FileModelTopoDecay = 0.0;          // the model section's topography coefficient
  bool FileModelSplinedTopography = false;  // the "Splined intermediate" option

  // ---- About the load

  // The file last read (names of temporary hand-off files do not replace it).
  std::string DataFileName;
  // Set before each load; cleared when a configuration file sits beside the data.
  bool ResetCellGrouping = false;
  // -1 before every load; 1 global coordinates, 2 equatorial dipole-dipole.
  std::int32_t ElectrodeLayoutMode = -1;
  // Set by the Res2dInv reader; cleared once the data set is built.
  bool FreshRes2dInvData = false;
  // Readings left out for what no instrument gives; the data-quality text tells the
  // user how many.
  LeftOutReadings LeftOut;
};

// Puts the hand-off into the state every reader may rely on: channels, geographic
// coordinates, extra electrodes, x nodes of a file model and the water-resistivity log
// emptied; the eight y and z column indices -1; the IP, y, signed-resistance, remote,
// slope-distance, flat-resistivity and water-bottom flags false; water level and
// resistivity and the reference point NoValue, no sublayers; N-term sign 1; no model
// read; ResetCellGrouping set; ElectrodeLayoutMode -1; no left-out readings counted.
void ClearForLoad(RawImport& raw);

// An independent copy: no array of the copy shares elements with the original.
RawImport CloneRawImport(const RawImport& raw);

// The deep copy of a channel list (the channel grids included).
arofchannelM CloneChannels(const arofchannelM& channels);

}  // namespace qv
