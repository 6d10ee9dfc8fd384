#pragma once

#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// The TEM (and frequency-domain EM) soundings of a profile: one record per station, each
// with its own 1D layered model and one source with its receiver items. Positions are
// complex numbers x + i·y in metres, heights in metres above ground, times and periods in
// seconds, resistivities in ohm·m; the missing value is NoValue. Arrays are zero-based.
//
// The station readers name several fields otherwise; they fill these records as follows:
//   reader name          field here
//   Stations             ProfileData::TEMStations
//   Receivers            StationData::Configuration
//   List                 multireceiver::Items
//   SignedSourceKind     multireceiver::SourceCode
//   Mode                 multireceiver::OutputType
//   Waveform             ABCDMNOPrecords::Waveforms
//   Flag                 ABCDMNOPrecords::DbDt
//   Type                 ABCDMNOPrecords::ReceiverKind
//   Vertices             ABCDMNOPrecords::ReceiverPoints
//   Extended             ABCDMNOPrecords::OwnSourceVertices
//   ReceiverFactor       ABCDMNOPrecords::ReceiverSize
//   SourceFactor         ABCDMNOPrecords::SourceSize
//   NormFactor           ABCDMNOPrecords::StaticField
//   Kind                 timerecord::WaveKind
//   PulseTime            timerecord::OnTime
//   PauseTime            timerecord::OffTime
//   Time4                timerecord::RampOn
//   RampTime             timerecord::RampOff
//   Table                timerecord::CurrentPoints
//   Window               TEMGate::Width
//   Sweep                TEMGate::Key
namespace qv::tem {

// Source kinds (`SourceKind`).
inline constexpr std::int32_t kVerticalDipoleSource = 0;
inline constexpr std::int32_t kCurrentElementSource = 1;
inline constexpr std::int32_t kGroundedWireSource = 2;
inline constexpr std::int32_t kLoopSource = 3;
inline constexpr std::int32_t kSecondDipoleSource = 4;

// Receiver kinds (`ReceiverKind`).
inline constexpr std::int32_t kElectricDipoleReceiver = 0;
inline constexpr std::int32_t kReceiverLine = 1;
inline constexpr std::int32_t kReceiverLoop = 2;
inline constexpr std::int32_t kVerticalMagneticReceiver = 3;
inline constexpr std::int32_t kHorizontalMagneticReceiver = 4;

// Waveform kinds (`WaveKind`).
inline constexpr std::int32_t kStepWave = 0;
inline constexpr std::int32_t kTrapezoidWave = 1;
inline constexpr std::int32_t kTableWave = 2;

// One transmitter waveform of an item. Time 0 is the start of the switch-off of the last
// pulse.
struct timerecord {
  std::int32_t WaveKind = kTrapezoidWave;
  double OnTime = -1.0;   // pulse length; -1 = not set
  double OffTime = -1.0;  // time between pulses; -1 = not set (then OnTime)
  std::int32_t PulseCount = 1;
  std::int32_t Unipolar = 0;  // 0: successive pulses alternate in sign
  double RampOn = 0.0;
  double RampOff = 0.0;
  arofcomplexM Impulses;       // derived: (time, current step)
  arofcomplexM CurrentPoints;  // (time, current) of one pulse, full current 1
};

// One time gate of an item.
struct TEMGate {
  double Time = 0.0;  // gate centre
  double Key = 1.0;
  double Width = 0.0;  // 0: a point sample
  std::int32_t WaveformIndex = 0;
};

// One receiver item of a sounding configuration.
struct ABCDMNOPrecords {
  DynArray<timerecord> Waveforms;
  arofdoubleM Times;  // the item's channels: times or periods
  arofdoubleM PreparedTimes;
  arofdoubleM ChannelKeys;
  arofintM PulseIndex;     // per channel, into TEMTables::PulseFilters
  arofintM WaveformIndex;  // per channel, into Waveforms
  DynArray<TEMGate> Gates;
  bool DbDt = false;
  std::int32_t ReceiverKind = kVerticalMagneticReceiver;
  arofcomplexM OwnSourceVertices;  // replace the configuration's source when not empty
  arofcomplexM ReceiverPoints;
  double Scale = 1.0;
  double ReceiverSize = 1.0;
  double SourceSize = 1.0;

  // Geometry prepared once per configuration; s the source segment, l the source point,
  // (q, m) the receiver quadrature point.
  arofdoubleM SegmentLengths;                    // [s]
  ararofcomplexM SegmentEnds;                    // [s][2]: start, end in the segment frame
  ararofcomplexM SegmentReceivers;               // [s][point] in the segment frame
  arofcomplexM ReceiverDirections;               // [s]: unit vector of the measured component
  DynArray<DynArray<ararofcomplexM>> Offsets;    // [s][l][q][m]: receiver minus source
  DynArray<DynArray<ararofintM>> DistanceIndex;  // [s][l][q][m] into TEMTables::Distances
  ararofcomplexM OffsetsFromStart;               // [s][m]: receiver minus segment start
  ararofcomplexM OffsetsFromEnd;                 // [s][m]: receiver minus segment end
  ararofintM StartDistanceIndex;                 // [s][m]
  ararofintM EndDistanceIndex;                   // [s][m]
  std::int32_t SourceGaussPoints = 1;
  std::int32_t ReceiverGaussPoints = 1;

  // Results of the kernel.
  arofcomplexM DerivRho;
  arofcomplexM DerivThick;
  double StaticField = 0.0;
  arofcomplexM Response;           // per channel
  ararofcomplexM DerivRhoTable;    // [layer][channel]
  ararofcomplexM DerivThickTable;  // [layer][channel]
  arofdoubleM StaticDerivRho;
  arofdoubleM StaticDerivThick;

  bool UsesLoopFilter = false;
  std::int32_t LoopFilterIndex = -1;
};
using ABCDMNOParray = DynArray<ABCDMNOPrecords>;

// One source and its receiver items.
struct multireceiver {
  std::int32_t OutputType = 0;  // 0..9: how the items' responses form the station's values
  double StaticMagnitude = 0.0;
  bool Prepared = false;  // geometry and waveforms built
  ABCDMNOParray Items;
  std::int32_t SourceKind = kLoopSource;
  std::int32_t SourceCode = kLoopSource;  // as read; -2: a wire computed exchanged
  // Kind 0 the centre twice, kinds 1 and 4 the centre and the direction vector, kind 2
  // the electrodes, kind 3 the polygon with its first point repeated at the end.
  arofcomplexM SourceVertices;
  double SourceHeight = 0.0;
  double ReceiverHeight = 0.0;

  // Need flags, one per entry of UsedDistances.
  arofboolM NeedElectricAlong;
  arofboolM NeedElectricAcross;
  arofboolM NeedMagneticAcross;
  arofboolM NeedMagneticAlong;
  arofboolM NeedMagneticVertical;
  arofintM UsedDistances;  // indices into TEMTables::Distances, each once
  arofboolM AtSegmentEnd;
  arofboolM AlongSegment;
  bool NeedTM = false;
  bool AllLoopFiltered = false;
  bool AnyLoopFiltered = false;
  // Frequency-domain mode 7: the response of receiver 0 over a resistive earth, the
  // reference its data are normalised by. Empty until the station's first calculation;
  // kept with this configuration, so stations of a new load compute their own.
  arofcomplexM TEMReference;
};

// One sounding.
struct StationData {
  std::int32_t ModelColumn = 0;
  std::int32_t NextColumn = 0;
  double ColumnWeight = 0.0;
  double ColumnWeight2 = 0.0;
  ararofintM LayerColumns;    // per layer two model columns
  arofcomplexM LayerWeights;  // per layer two weights (re, im)
  bool Computed = false;
  std::string StationName;
  double Position = 0.0;
  double Elevation = 0.0;
  multireceiver Configuration;
  double Easting = 0.0;
  double Northing = 0.0;
  arofdoubleM Resistivities;  // the last one is the half-space
  arofdoubleM Thicknesses;    // one fewer than Resistivities
  // [0] amplitudes (frequency domain), [1] time-domain values or phases; [item][channel].
  ararofdoubleM ObservedValues[2];
  ararofdoubleM CalculatedValues[2];
  ararofdoubleM PreviousValues[2];
  ararofdoubleM DataWeights[2];
  ararofintM DataIndex[2];
};
using arStationData = DynArray<StationData>;

// The profile's TEM data.
struct ProfileData {
  arofdoubleM ChannelList;        // times (time domain) or periods
  arofdoubleM SecondChannelList;  // per-channel keys, used when as long as ChannelList
  arStationData TEMStations;
};

}  // namespace qv::tem
