#pragma once

// TEM soundings of the profile: the ".tdf" reader, the set-up that runs after every read
// (positions along the line, removal of stations outside the model, ordering of the
// stations and of the common time list) and the numbering of the data values for the
// joint inversion.
//
// Field names of the station records follow engine/tem/tem_records.h; the common time
// list is ProfileData::ChannelList and its sweeps are ProfileData::SecondChannelList.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/tem/tem_data.h"
#include "engine/tem/tem_records.h"
#include "numeric/arrays.h"
#include "numeric/polyline.h"

namespace qv::tem {

// Room for distinct times while reading one ".tdf" file.
inline constexpr int kTdfTimeSlots = 600;
// Data lines of one receiver table.
inline constexpr int kTdfTableLines = 302;
// Largest receiver and waveform counts a file may declare.
inline constexpr int kTdfMaxReceivers = 1000;
inline constexpr int kTdfMaxWaveforms = 1000;

// One row of the "Stations positions" dialog.
struct TEMPositionRow {
  std::string Name;
  std::string PositionText;
  bool Checked = true;
};
// Shows the rows to the user, who may change positions and untick stations.
using TEMPositionsEditor = std::function<void(DynArray<TEMPositionRow>& rows)>;
// The stations' map points onto the profile line ("Data projection"): their distances
// along the line when they can be projected and the user applies it, else nothing.
using TEMProjection =
    std::function<std::optional<std::vector<double>>(const std::vector<PlanPoint>& points)>;
// Positions from the projection of the stations' map points, when every station has
// one and the projection is applied: the distance along the line (in the line's units,
// metres, for either reader) becomes the station's position and its map coordinates
// become 0.
void ProjectTEMStations(TEMData& data, const std::vector<PlanPoint>& points,
                        const TEMProjection& project);
// The end of both readers: the projection, the set-up (positions dialog, removal of the
// stations outside modelX), and `data` replaced by `fresh` only when a station is left;
// otherwise false and a message naming `source`.
bool TakeReadStations(TEMData& fresh, const std::vector<PlanPoint>& mapPoints,
                      const TEMProjection& project, const arofdoubleM& modelX,
                      const TEMPositionsEditor& editor, const std::string& source, TEMData& data,
                      std::string& message);

// The words of a line (runs of blanks and tabs separate), the first `skip` dropped.
arofstrM SplitWords(const std::string& line, int skip);
// The closed polygon standing for a circular loop: 4n + 3 points.
arofcomplexM CirclePolygon(int n, complex centre, double radius);
// The entry of (time, sweep) in the common list, appended when there is none.
int FindOrAddTime(ProfileData& profile, double tolerance, double sweep, double time);
// The index of an equal value in values, appended when there is none.
int FindOrAddValue(arofdoubleM& values, double tolerance, double value);

// Reads a ".tdf" file. On success the profile is replaced and set up and true is
// returned; otherwise message names the file, the line and the reason, and data is
// left as it was.
bool ReadTdfFile(const std::string& path, TEMData& data, std::string& message,
                 const arofdoubleM& modelX, const TEMPositionsEditor& editor = {},
                 const TEMProjection& project = {});

// Room for distinct times while reading USF files.
inline constexpr int kUsfTimeSlots = 300;
inline constexpr int kUsfMaxCorners = 10000;

// The values a USF keyword line can set, each NoValue until given.
enum UsfHeaderEntry {
  kUsfAzimuth,
  kUsfLoopX,
  kUsfLoopY,
  kUsfCoilSize,
  kUsfCoilX,
  kUsfCoilY,
  kUsfFrequency,
  kUsfLocationX,
  kUsfLocationY,
  kUsfLocationZ,
  kUsfPoints,
  kUsfVoltageFactor,
  kUsfRampTime,
  kUsfCurrent,
  kUsfHeaderSize = 30
};
struct UsfSwitches {
  bool PerArea = false;
  bool PerAmpere = false;
};
// Fills header entries from one keyword line; true when a keyword matched. A keyword
// without the numbers it needs sets error.
bool ReadUsfKeywordLine(const std::string& line, arofdoubleM& header, UsfSwitches& switches,
                        arofcomplexM& corners, std::string& error);

// Reads USF files, all of them into one new profile that replaces data only when every
// file was read; otherwise message names the file, the line and the reason.
bool ReadUsfFiles(const arofstrM& paths, TEMData& data, std::string& message,
                  const arofdoubleM& modelX, const TEMPositionsEditor& editor = {},
                  const TEMProjection& project = {});

// Positions from coordinates, the positions dialog, removal of stations outside
// [modelX first, modelX last], ordering and numbering.
void SetupTEMStations(TEMData& data, const arofdoubleM& modelX,
                      const TEMPositionsEditor& editor = {});
void RemoveTEMStationsOutsideModel(TEMData& data, const arofdoubleM& modelX);
// The set-up of stations a project brought back: what the file does not keep (the
// transmitter and receiver sizes, the row count when absent, the numbering of the data)
// is built again. Positions, order and the stored scales stay as they were saved.
void SetupRestoredTEMStations(TEMData& data);

}  // namespace qv::tem
