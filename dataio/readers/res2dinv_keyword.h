#pragma once

#include <array>
#include <string>
#include <vector>

#include "dataio/readers/reader_log.h"
#include "dataio/readers/res2dinv_lines.h"
#include "numeric/arrays.h"

// The parts of the Res2dInv keyword reader (standard arrays, offset pole-dipole and
// general array): what one file's head tells, its records and its topography, and the
// state that several files read together share.

namespace qv::res2dinv {

// Array types with a position rule and the general array.
inline constexpr int kEquatorialDipoleDipole = 8;
inline constexpr int kOffsetPoleDipole = 10;
inline constexpr int kGeneralArray = 11;
// The general-array subtype that marks IP windows.
inline constexpr int kWindowSubtype = 15;
// Points of a topography or elevation list closer than this are one point.
inline constexpr double kPointTolerance = 0.00001;
// Positions beyond this are no place on a survey line (and would read as remote).
inline constexpr double kLargestPosition = 1e7;

enum class IpKind { Unknown, FrequencyEffect, MetalFactor, Chargeability, Phase };

struct RemoteElectrode {
  double x = NoValue;
  double y = NoValue;
  bool IsSet() const { return x != NoValue; }
};

// What outlives one file of a joined set.
struct SharedState {
  int subtype = -1;     // of a general array; 15 once a file carried IP windows
  double offset = 0.0;  // of the second line (type 8) or of the current electrode (10)
  RemoteElectrode remoteC2;
  RemoteElectrode remoteP2;
  // The apparent resistivities were computed with the remote electrodes where they
  // stand (the file's "Exact geometric factor used"); false when the file names another
  // factor: the remote electrodes were taken at infinity.
  bool exactRemoteFactor = true;
  // "Type of geometric factor": 0 the apparent resistivities were computed from the
  // horizontal distances of the electrodes, 1 from their straight distances; -1 when
  // the file does not say.
  int geometricFactorKind = -1;
  int measurementKind = 0;  // 0 apparent resistivity, otherwise resistance
  int windowCount = 0;
  int timeSections = 0;
  std::vector<double> windowTimes;
  double pulseTime = NoValue;
  int electrodeLayout = -1;  // 1 global coordinates, 2 equatorial dipole-dipole
  // Topography and water as the joined files leave them.
  bool slopeDistances = false;
  double waterLevel = NoValue;
  double waterResistivity = NoValue;
  bool electrodesOnWaterBottom = false;
};

// One point of a global-coordinate table: the local distance and the map coordinates.
struct GlobalPoint {
  double local = 0.0;
  double x = 0.0;
  double y = 0.0;
};

// What the whole file is scanned for before it is read.
struct Prescan {
  bool errors = false;
  int errorKind = 0;  // 0 absolute, otherwise percent
  bool separate = false;
  bool globalLine = false;
  std::vector<GlobalPoint> global;  // empty when fewer than two points
};

// The head of a file, up to its data lines.
struct FileHead {
  int type = 0;
  int count = 0;        // data lines announced
  int xLocation = 0;    // 0: x is the first electrode; otherwise the centre of the array
  bool ipPart = false;  // the data lines carry an IP part
  bool hasIP = false;   // ... of a kind that is read
  IpKind ipKind = IpKind::Unknown;
  std::string unitLine;  // lower-cased
  bool windows = false;  // the IP part is a list of window values
  // The error-estimate block after the IP description ("Error estimate for data
  // present", the caption of its type, the type): each data line carries the error
  // after its value.
  bool errorBlock = false;
  int errorKind = 0;  // 0 in the unit of the data, otherwise percent
};

// One data point. Positions are those along the line (C1, C2, P1, P2), NoValue where
// the array has no such electrode.
struct Record {
  std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};
  double value = NoValue;
  std::vector<double> sections;  // time sections 2 .. K
  double chargeability = NoValue;
  std::vector<double> windows;
  double error = NoValue;
};

// What one file gives.
struct FileData {
  std::vector<Record> records;
  XZPointSet elevations{kPointTolerance};  // electrodes of a general array
  XPointList topography{kPointTolerance};
  double minPosition = NoValue;  // of the present positions
  double maxPosition = -NoValue;
  void Include(double x) {
    if (x < minPosition) minPosition = x;
    if (x > maxPosition) maxPosition = x;
  }
  bool HasPositions() const { return minPosition <= maxPosition; }
};

// Scans the lines for error estimates, time sections (into shared.timeSections), a
// separate topography list and a global-coordinate table. False with the reason in the
// log for a count that cannot be read.
bool PrescanFile(const Res2dInvCursor& file, SharedState& shared, Prescan& scan, ReaderLog& log);

enum class HeadOutcome { Read, Refused, Damaged };

// Reads the head from the start of the file: title, spacing, array type and its extra
// numbers, the remote electrodes, the count of data lines, the x location, the IP
// description and the error-estimate block. Refused: an array type this reader has no
// rule for; the reason is in the log either way.
HeadOutcome ReadFileHead(Res2dInvCursor& file, SharedState& shared, FileHead& head, ReaderLog& log);

// The data lines after the head: records with their positions, values and IP parts;
// general-array electrodes enter the elevation list. Lines left out are noted.
void ReadRecords(Res2dInvCursor& file, const FileHead& head, const SharedState& shared,
                 const Prescan& scan, FileData& data, ReaderLog& log);

// The chargeability of every record in the program's unit, from the file's IP kind.
void ConvertChargeabilities(const FileHead& head, const SharedState& shared, FileData& data,
                            ReaderLog& log, const std::string& label);

// The blocks after the data lines: topography, fixed regions and the underwater survey.
// A topography list of distances along the ground (kind 2) is moved so that the point
// the file names for the first electrode lies at its position. `batch` asks no
// question. False with the reason in `failure` when a block that the file announces
// breaks off.
bool ReadSurroundings(Res2dInvCursor& file, const FileHead& head, const Prescan& scan, bool batch,
                      SharedState& shared, FileData& data, ReaderLog& log, std::string& failure);

// The electrode positions of a line of a standard array (types 1 to 8 and 10), from the
// position x, the spacing a and the factor n. `centred`: x is the array's centre, else
// its first electrode. All NoValue for a type without a rule.
std::array<double, 4> StandardArrayPositions(int type, bool centred, double x, double a, double n);

// The index of the value field of a standard array line; -1 for other types.
int StandardValueField(int type);

}  // namespace qv::res2dinv
