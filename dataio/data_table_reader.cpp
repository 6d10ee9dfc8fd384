#include "dataio/data_table_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "dataio/data_table_header.h"
#include "dataio/point_sets.h"
#include "dataio/reading_acceptance.h"
#include "dataio/readers/hand_off.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/file_table.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The own reader always uses this entry of the file table.
constexpr int kFileEntry = 1;
// Topography points closer than this in x are one point.
constexpr double kTopoTolerance = 0.00001;

// A field as a number: NoValue for anything that is not a finite number.
double FieldValue(const std::string& field) {
  const double v = StrToValue(field, 0, 0, false);
  return std::isfinite(v) ? v : NoValue;
}

double FieldAt(const arofstrM& fields, int column) {
  return column >= 0 && column < fields.Length() ? FieldValue(fields[column]) : NoValue;
}

// An electrode position is a number or the mark of a missing electrode ("*", or the
// no-value number itself). Anything else ("x1", "1e999") is a damaged position: read
// as missing it would silently turn a four-electrode reading into a pole reading with
// another geometric factor.
bool IsUsableElectrodeField(const std::string& field) {
  if (field.find_first_not_of('*') == std::string::npos) return true;
  if (FieldValue(field) != NoValue) return true;
  const arofdoubleM number = SplitToDoubles(field, 0);
  return number.Length() == 1 && number[0] == NoValue;
}

// A value field that spells a number beyond any double ("inf", "1e999"): read as "*" it
// would hide a logger's overflow behind a missing value.
bool SpellsNonFiniteValue(const arofstrM& fields, const DataTableHeader& h) {
  for (int column : {h.apparentResistivity, h.resistance})
    if (column >= 0 && column < fields.Length() && IsNonFiniteNumberText(fields[column]))
      return true;
  return false;
}

bool HasUsableElectrodeFields(const arofstrM& fields, const DataTableHeader& h) {
  for (int e = 0; e < 4; ++e)
    if (h.x[e] >= 0 && h.x[e] < fields.Length() && !IsUsableElectrodeField(fields[h.x[e]]))
      return false;
  return true;
}

// A text file on entry 1 of the file table, closed on every way out. Lines may end
// in LF, CR LF or a lone CR (as old Mac editors and some loggers write them): the file
// table ends lines at LF only, so a lone CR inside what it returns ends a line too.
class TableFile {
 public:
  explicit TableFile(const std::string& name) {
    AssignTextFileW(file_, name, kFileEntry);
    ResetTextW(file_, kFileEntry);
  }
  ~TableFile() { CloseTextW(file_, kFileEntry); }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  bool ReadLine(std::string& line) {
    if (next_ >= pending_.size()) {
      std::string text;
      if (!file_.ReadLine(text)) return false;
      if (text.find('\r') == std::string::npos) {
        line = std::move(text);
        return true;
      }
      SplitAtCarriageReturns(text);
    }
    line = std::move(pending_[next_++]);
    return true;
  }

 private:
  void SplitAtCarriageReturns(const std::string& text) {
    pending_.clear();
    next_ = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t cr = text.find('\r', start);
      if (cr == std::string::npos) {
        // A CR at the very end terminates the last line; it opens no empty one.
        if (start < text.size()) pending_.push_back(text.substr(start));
        break;
      }
      pending_.push_back(text.substr(start, cr - start));
      start = cr + 1;
    }
    if (pending_.empty()) pending_.emplace_back();
  }

  TextFile file_;
  std::vector<std::string> pending_;
  std::size_t next_ = 0;
};

// The topography line being read: points in file order, no two x within tolerance.
class TopoCollector {
 public:
  explicit TopoCollector(arofcomplexM& points) : points_(points) {}
  void Add(double x, double z) {
    if (x == NoValue || !std::isfinite(x) || !std::isfinite(z)) return;
    // Neighbours in x order tell whether a listed x lies within the tolerance.
    auto it = xs_.lower_bound(x - kTopoTolerance);
    if (it != xs_.end() && std::fabs(*it - x) <= kTopoTolerance) return;
    xs_.insert(x);
    points_.Append(complex{x, z});
  }

 private:
  arofcomplexM& points_;
  std::set<double> xs_;
};

int RoundedCount(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
  return static_cast<int>(std::nearbyint(v));  // the default mode rounds half to even
}

// Where a reading's electrodes stand: x, y and z of C1, C2, P1 and P2 (to 0.1 mm; a
// missing electrode and a coordinate that is no number have marks of their own).
using ElectrodeKey = std::array<long long, 12>;

ElectrodeKey KeyOfRow(const arofdoubleM& row) {
  ElectrodeKey key{};
  static constexpr int kColumns[12] = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 12; ++i) {
    const int c = kColumns[i];
    const double v = c < row.Length() ? row[c] : NoValue;
    if (v == NoValue)
      key[static_cast<std::size_t>(i)] = LLONG_MIN;
    else if (!std::isfinite(v) || std::fabs(v) > 1e12)
      key[static_cast<std::size_t>(i)] = LLONG_MIN + 1;
    else
      key[static_cast<std::size_t>(i)] = std::llround(v * 1e4);
  }
  return key;
}

// The rows of the first file of a time-lapse set by their electrodes, in file order
// (a quadripole read twice has two rows).
using RowsByElectrodes = std::map<ElectrodeKey, std::deque<int>>;

// What one call of ParseDataTable carries from file to file.
struct ParseRun {
  ImportSession& session;
  RawImport work;
  int fileCount = 0;
  bool timeLapse = false;
  bool concatenation = false;
  std::int32_t timeLapseKind = channelkind::ApparentResistivitySet;
  int timeLapseFilesRead = 0;
  // Time-lapse set: the first file's rows by their electrodes. A reading of a later
  // file joins the first file's reading of the same electrodes, whatever its place in
  // its file: a reading one file lost never shifts the values of the others.
  RowsByElectrodes firstRows{};
  bool ticksModelingMode = false;
  int result = readresult::Failed;
  // Why reading stopped at a file that could not be read (the first such reason).
  std::string failure{};
};

struct HeaderRead {
  bool found = false;
  int linesRead = 0;     // up to and with the header line
  bool anyText = false;  // a line that is not blank came before the end
  std::string headerText;
  DataTableHeader header;
  bool hasTimes = false;
  arofdoubleM times;  // from a "#chan...time" line
};

// The preamble and the header: the first line without "#chan" with three fields.
HeaderRead ReadPreambleAndHeader(TableFile& file) {
  HeaderRead read;
  std::string line;
  while (file.ReadLine(line)) {
    ++read.linesRead;
    if (line.find_first_not_of(" \t") != std::string::npos) read.anyText = true;
    const std::string lower = LowerCaseAscii(line);
    if (Contains(lower, "#chan")) {
      if (Contains(lower, "time")) {
        read.times = SplitToDoubles(line, 0);
        read.hasTimes = true;
      }
      continue;
    }
    const arofstrM fields = SplitToStrings(lower, 0);
    if (fields.Length() >= 3) {
      read.header = InterpretHeader(fields);
      read.headerText = line;
      read.found = true;
      return read;
    }
  }
  return read;
}

// The channel list of one file: the slots in order, keeping times from the preamble,
// the inserted integral chargeability channel first.
arofchannelM ChannelsOfHeader(const DataTableHeader& h, const arofchannelM& withTimes) {
  arofchannelM channels(static_cast<int>(h.channels.size()));
  const int offset = h.chargeabilityInserted ? 1 : 0;
  if (h.chargeabilityInserted) {
    channels[0].Kind = channelkind::IntegralChargeability;
    channels[0].Time = 0.0;
    channels[0].Name = ChargeabilityChannelName;
  }
  for (int k = 0; k + offset < channels.Length(); ++k) {
    timelapsrec& c = channels[k + offset];
    c.Kind = h.channels[static_cast<std::size_t>(k + offset)].kind;
    if (k < withTimes.Length()) c.Time = withTimes[k].Time;
  }
  return channels;
}

arofdoubleM BuildRow(const arofstrM& fields, const DataTableHeader& h, double shift, int width,
                     bool timeLapse) {
  arofdoubleM row(width, NoValue);
  for (int e = 0; e < 4; ++e) {
    double v = FieldAt(fields, h.x[e]);
    if (v != NoValue) {
      v += shift;
      if (h.remote[e]) v -= RemoteShift;
    }
    row[e] = v;
    row[rawcol::FirstY + e] = h.y[e] >= 0 ? FieldAt(fields, h.y[e]) : 0.0;
    row[rawcol::FirstZ + e] = h.z[e] >= 0 ? FieldAt(fields, h.z[e]) : 0.0;
  }
  row[rawcol::ApparentResistivity] = FieldAt(fields, h.apparentResistivity);
  row[rawcol::Resistance] = FieldAt(fields, h.resistance);
  row[rawcol::Weight] = FieldAt(fields, h.weight);
  row[rawcol::Chargeability] = FieldAt(fields, h.chargeability);
  row[rawcol::IPWeight] = FieldAt(fields, h.ipWeight);
  row[rawcol::Current] = FieldAt(fields, h.current);
  row[rawcol::SelfPotential] = FieldAt(fields, h.selfPotential);
  if (timeLapse) {
    row[rawcol::FirstChannel] =
        FieldAt(fields, h.resistance >= 0 ? h.resistance : h.apparentResistivity);
  } else {
    for (std::size_t k = 0; k < h.channels.size(); ++k)
      row[rawcol::FirstChannel + static_cast<int>(k)] = FieldAt(fields, h.channels[k].column);
  }
  return row;
}

// A value of a time-lapse set (a set column, or the value of a later file of the set)
// passes the rule of a reading: judged with the reading's electrodes as its resistance
// or its apparent resistivity. The no-value mark when it does not pass (counted).
double JudgedSetValue(const arofdoubleM& row, double value, bool resistance, bool signedResistance,
                      LeftOutReadings& leftOut) {
  if (value == NoValue) return NoValue;
  arofdoubleM judged = row.Clone();
  judged[rawcol::ApparentResistivity] = resistance ? NoValue : value;
  judged[rawcol::Resistance] = resistance ? value : NoValue;
  const ReadingVerdict verdict = JudgeReading(judged, signedResistance);
  CountLeftOut(leftOut, verdict);
  if (verdict != ReadingVerdict::Kept) return NoValue;
  return judged[resistance ? rawcol::Resistance : rawcol::ApparentResistivity];
}

// The data lines of a single file, of one file of a concatenation or of the first
// file of a time-lapse set (then firstRows receives the row of every kept reading by
// its electrodes). Returns the lower-cased line that ended them (empty at the end of
// the file).
std::string ReadReadings(TableFile& file, const DataTableHeader& h, double shift, int width,
                         RowsByElectrodes* firstRows, RawImport& work) {
  const bool timeLapse = firstRows != nullptr;
  std::string line;
  while (file.ReadLine(line)) {
    std::string lower = LowerCaseAscii(line);
    if (Contains(lower, "topo") || Contains(lower, "model")) return lower;
    work.TopoTrendRotation = false;  // only the final "topo" line may set it
    if (Contains(line, "geocoord")) {
      work.GeoCoords = SplitToComplexes(line, 0);
      continue;
    }
    if (Contains(line, "***")) {
      const arofdoubleM numbers = SplitToDoubles(line, 0);
      if (!numbers.IsEmpty() && std::isfinite(numbers[0]))
        work.ExtraElectrodePositions.Append(numbers[0] + shift);
    }
    const arofstrM fields = SplitToStrings(line, 0);
    if (!h.AcceptsFieldCount(fields.Length())) continue;
    if (!HasUsableElectrodeFields(fields, h)) {
      ++work.LeftOut.badPosition;
    } else if (SpellsNonFiniteValue(fields, h)) {
      ++work.LeftOut.impossibleValue;
    } else {
      arofdoubleM row = BuildRow(fields, h, shift, width, timeLapse);
      const ReadingVerdict verdict = JudgeReading(row, h.signedResistance);
      if (verdict == ReadingVerdict::Kept) {
        if (firstRows) (*firstRows)[KeyOfRow(row)].push_back(work.RawDataTable.Length());
        // The resistance and resistivity sets beside the reading's value pass the same rule.
        for (std::size_t k = 0; !timeLapse && k < h.channels.size(); ++k) {
          const std::int32_t kind = h.channels[k].kind;
          if (kind != channelkind::ResistanceSet && kind != channelkind::ApparentResistivitySet)
            continue;
          double& v = row[rawcol::FirstChannel + static_cast<int>(k)];
          const int column = h.channels[k].column;
          if (column >= 0 && column < fields.Length() && IsNonFiniteNumberText(fields[column]))
            v = std::numeric_limits<double>::quiet_NaN();
          v = JudgedSetValue(row, v, kind == channelkind::ResistanceSet, h.signedResistance,
                             work.LeftOut);
        }
        work.RawDataTable.Append(row);
      }
      CountLeftOut(work.LeftOut, verdict);
    }
  }
  return {};
}

// A later file s of a time-lapse set: its readings fill column 23 + s of the first
// file's rows of the same electrodes (the k-th reading of a quadripole the k-th row of
// it). Returns how many readings found their row; the others have none and are left
// out (counted in LeftOut).
int ReadLaterTimeLapseFile(TableFile& file, const DataTableHeader& h, int s, RowsByElectrodes rows,
                           RawImport& work) {
  const int column = h.resistance >= 0 ? h.resistance : h.apparentResistivity;
  const int target = rawcol::FirstChannel + s;
  int matched = 0;
  std::string line;
  while (file.ReadLine(line)) {
    const std::string lower = LowerCaseAscii(line);
    if (Contains(lower, "topo") || Contains(lower, "model")) break;
    if (Contains(line, "geocoord")) continue;
    const arofstrM fields = SplitToStrings(line, 0);
    if (!h.AcceptsFieldCount(fields.Length())) continue;
    auto at = rows.end();
    if (HasUsableElectrodeFields(fields, h))
      at = rows.find(KeyOfRow(BuildRow(fields, h, 0.0, RawRowBaseWidth + 1, true)));
    if (at == rows.end() || at->second.empty()) {
      ++work.LeftOut.notInFirstSet;
      continue;
    }
    const int row = at->second.front();
    at->second.pop_front();
    if (row < 0 || row >= work.RawDataTable.Length()) continue;
    arofdoubleM& r = work.RawDataTable[row];
    if (target >= r.Length()) continue;
    // The later reading passes the rule the first file's readings passed.
    const double value = SpellsNonFiniteValue(fields, h) ? std::numeric_limits<double>::quiet_NaN()
                                                         : FieldAt(fields, column);
    r[target] = JudgedSetValue(r, value, h.resistance >= 0, h.signedResistance, work.LeftOut);
    ++matched;
  }
  return matched;
}

// Places electrodes under water on the bottom: z = topography height - water level.
void PlaceElectrodesOnBottom(RawImport& work) {
  if (work.WaterLevel == NoValue || work.TopoPoints.IsEmpty()) return;
  arofcomplexM sorted = CopyComplexes(work.TopoPoints);
  SortPointsByX(sorted);
  arofXYPairM profile(sorted.Length());
  for (int i = 0; i < sorted.Length(); ++i) profile[i] = XYPair{sorted[i].re, sorted[i].im};
  for (arofdoubleM& row : work.RawDataTable) {
    for (int e = 0; e < 4; ++e) {
      const double x = row[e];
      if (x == NoValue) continue;
      work.ElectrodeZColumns[e] = 0;
      const double height = InterpolatePairs(profile, x);
      if (height < work.WaterLevel) row[rawcol::FirstZ + e] = height - work.WaterLevel;
    }
  }
}

// The "topo" block, starting at the line that ended the readings. Returns the line
// that ended the block, lower-cased (empty at the end of the file).
std::string ReadTopoBlock(TableFile& file, const std::string& topoLine, double shift,
                          RawImport& work) {
  if (Contains(topoLine, "%")) work.FlatApparentResistivity = true;
  if (Contains(topoLine, "~")) work.TopoTrendRotation = true;
  if (Contains(topoLine, "^")) work.TopoSlopeDistances = true;
  if (Contains(topoLine, "w")) {
    // Missing numbers mean no water level, no resistivity and no sublayers.
    const arofdoubleM n = SplitToDoubles(topoLine, 0);
    work.WaterLevel = n.Length() > 0 ? n[0] : NoValue;
    work.WaterResistivity = n.Length() > 1 ? n[1] : NoValue;
    work.WaterSublayers = n.Length() > 2 ? RoundedCount(n[2]) : 0;
    if (Contains(topoLine, "*")) work.ElectrodesOnWaterBottom = true;
  }
  std::string line;
  if (Contains(topoLine, "#") && file.ReadLine(line)) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (n.Length() >= 2) work.TopoReferencePoint = TopoReference{n[0] + shift, n[1]};
  }
  TopoCollector topo(work.TopoPoints);
  while (file.ReadLine(line)) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (n.Length() >= 2 && n[0] != NoValue) topo.Add(n[0] + shift, n[1]);
    std::string lower = LowerCaseAscii(line);
    if (Contains(lower, "model")) return lower;
  }
  return {};
}

// Reads one line of numbers; false at the end of the file.
bool ReadNumbers(TableFile& file, arofdoubleM& numbers) {
  std::string line;
  if (!file.ReadLine(line)) return false;
  numbers = SplitToDoubles(line, 0);
  return true;
}

// `count` lines of `width` numbers each (one per row of cells). Longer lines are cut
// to the width; a shorter line or the end of the file fails.
bool ReadCellColumns(TableFile& file, int count, int width, ararofdoubleM& columns) {
  columns = ararofdoubleM(count);
  for (int i = 0; i < count; ++i) {
    arofdoubleM n;
    if (!ReadNumbers(file, n)) return false;
    if (n.Length() < width) return false;
    n.SetLength(width);
    columns[i] = n;
  }
  return true;
}

ararofboolM AsFlags(const ararofdoubleM& m) {
  ararofboolM flags(m.Length());
  for (int i = 0; i < m.Length(); ++i) {
    flags[i] = arofboolM(m[i].Length());
    for (int j = 0; j < m[i].Length(); ++j) flags[i][j] = m[i][j] != 0.0;
  }
  return flags;
}

// The "model" block. An incomplete or inconsistent block is not taken at all, so a
// model section never receives a ragged grid.
bool ReadModelBlock(TableFile& file, bool withIP, RawImport& work) {
  arofdoubleM head, xs, zs, flagValues;
  if (!ReadNumbers(file, head) || head.Length() < 3) return false;
  if (!ReadNumbers(file, xs) || xs.Length() < 2) return false;
  if (!ReadNumbers(file, zs) || zs.Length() < 2) return false;
  const int nx = xs.Length();
  if (!ReadNumbers(file, flagValues) || flagValues.Length() < nx) return false;
  // The z nodes fix the rows of cells: the model section indexes every column by them.
  const int width = zs.Length() - 1;
  ararofdoubleM rho, fixedValues, eta;
  if (!ReadCellColumns(file, nx - 1, width, rho)) return false;
  if (!ReadCellColumns(file, nx - 1, width, fixedValues)) return false;
  arofdoubleM ipHead;
  if (withIP) {
    if (!ReadNumbers(file, ipHead) || ipHead.Length() < 3) return false;
    if (!ReadCellColumns(file, nx - 1, width, eta)) return false;
  }

  work.StartResistivity = head[0];
  work.MinResistivity = head[1];
  work.MaxResistivity = head[2];
  work.FileModelTopoDecay = head.Length() > 3 ? head[3] : 0.0;
  work.FileModelSplinedTopography = head.Length() > 4 && RoundedCount(head[4]) != 0;
  work.FileModelXNodes = xs;
  work.FileModelZNodes = zs;
  work.FileModelFlags = arofboolM(nx);
  for (int i = 0; i < nx; ++i) work.FileModelFlags[i] = flagValues[i] != 0.0;
  work.FileModelRho = rho;
  work.FileModelFixed = AsFlags(fixedValues);
  if (withIP) {
    work.StartPolarizability = ipHead[0];
    work.MinPolarizability = ipHead[1];
    work.MaxPolarizability = ipHead[2];
    work.FileModelEta = eta;
  } else {
    work.FileModelEta = ararofdoubleM();
  }
  work.ModelFromFile = true;
  return true;
}

// Rows of earlier files of a concatenation may be narrower than the final channel
// list; widen them so that every channel has its column in every row.
void WidenRows(RawImport& work, int width) {
  for (arofdoubleM& row : work.RawDataTable) {
    const int old = row.Length();
    if (old >= width) continue;
    row.SetLength(width);
    for (int c = old; c < width; ++c) row[c] = NoValue;
  }
}

enum class FileOutcome { Read, Stop };

// The start of a line as quoted in a reason.
std::string Excerpt(const std::string& line) {
  constexpr std::size_t kQuoted = 40;
  return "\"" + QuotableText(line, kQuoted) + "\"";
}

std::string MissingColumns(const DataTableHeader& h) {
  std::vector<std::string> missing;
  if (h.x[kC1] < 0 && h.x[kC2] < 0) missing.push_back("C1 or C2");
  if (h.x[kP1] < 0 && h.x[kP2] < 0) missing.push_back("P1 or P2");
  if (h.apparentResistivity < 0 && h.resistance < 0) missing.push_back("ro_a or res");
  std::string text = "no column ";
  for (std::size_t i = 0; i < missing.size(); ++i)
    text += (i == 0 ? "" : i + 1 == missing.size() ? " nor " : ", ") + missing[i];
  return text;
}

// Why a file whose header was read gave no reading.
std::string NoReadingReason(const LeftOutReadings& left) {
  std::string text = "no line below the header holds a usable reading";
  if (left.Total() > 0) text += " (" + LeftOutText(left) + " left out)";
  return text;
}

// What the user calls file f of the list (a hand-off file stands for the user's own).
std::string ShownName(const OpenFileList& dialog, int f) {
  const auto i = static_cast<std::size_t>(f);
  return dialog.shownNames.size() == dialog.files.size() ? dialog.shownNames[i] : dialog.files[i];
}

FileOutcome ReadOneFile(ParseRun& run, int f, const std::string& fileName) {
  const std::vector<std::string>& files = run.session.dialog.files;
  const std::string& name = files[static_cast<std::size_t>(f)];
  const std::string shown = ShownName(run.session.dialog, f);
  RawImport& work = run.work;
  const bool batch = run.session.host.ScriptRunMode() == 2;

  double shift = 0.0;
  if (run.concatenation && !batch) {
    const auto answer = platform::InputBox(shown, "First electrode position shift", "0");
    if (answer) shift = PositionShiftFromAnswer(*answer);
  }

  // The reasons name the file when several are read.
  const std::string lead = run.fileCount > 1 ? NameWithoutFolder(shown) + ": " : std::string();
  auto stop = [&](std::string reason) {
    if (run.failure.empty()) run.failure = lead + std::move(reason);
    return FileOutcome::Stop;
  };
  TableFile file(name);
  if (!file.IsOpen()) return stop("the file cannot be opened");
  HeaderRead read = ReadPreambleAndHeader(file);
  if (!read.anyText) return stop("the file is empty");
  if (!read.found) return stop("no header line (a line of three or more column names)");
  if (!read.header.HasRequiredColumns())
    return stop("line " + std::to_string(read.linesRead) + ": " + Excerpt(read.headerText) +
                " is no header it knows: " + MissingColumns(read.header));
  const DataTableHeader& h = read.header;

  const bool laterTimeLapse = run.timeLapse && f > 0;
  if (laterTimeLapse) {
    // Positions, flags and blocks come from the first file; a later file of the set
    // only contributes its values, of the same kind and for the same electrodes.
    const std::string first = NameWithoutFolder(ShownName(run.session.dialog, 0));
    const std::int32_t kind =
        h.resistance >= 0 ? channelkind::ResistanceSet : channelkind::ApparentResistivitySet;
    if (kind != run.timeLapseKind)
      return stop(std::string("it holds ") +
                  (kind == channelkind::ResistanceSet ? "resistances" : "apparent resistivities") +
                  " where " + first + " holds " +
                  (kind == channelkind::ResistanceSet ? "apparent resistivities" : "resistances") +
                  "; the sets of a time-lapse series are of one kind");
    if (ReadLaterTimeLapseFile(file, h, f, run.firstRows, work) == 0)
      return stop("no reading has the electrodes of a reading of " + first +
                  ": it is no later set of the same survey");
    ++run.timeLapseFilesRead;
    return FileOutcome::Read;
  }

  work.SignedResistance = h.signedResistance;
  work.RemoteElectrodes = h.remote;
  for (int e = 0; e < 4; ++e) {
    work.ElectrodeYColumns[e] = h.y[e];
    work.ElectrodeZColumns[e] = h.z[e];
  }
  work.HasIP = h.hasIP;
  if (h.HasYColumns()) work.HasYCoordinates = true;
  if (h.negativeNTerm) work.NTermSign = -1;
  if (h.ticksModelingMode) run.ticksModelingMode = true;
  if (read.hasTimes) {
    work.ChannelList = arofchannelM(read.times.Length());
    for (int k = 0; k < read.times.Length(); ++k) work.ChannelList[k].Time = read.times[k];
  }

  int width = RawRowBaseWidth + run.fileCount;
  if (run.timeLapse) {
    run.timeLapseKind =
        h.resistance >= 0 ? channelkind::ResistanceSet : channelkind::ApparentResistivitySet;
    ++run.timeLapseFilesRead;
  } else {
    work.ChannelList = ChannelsOfHeader(h, work.ChannelList);
    width = RawRowBaseWidth + work.ChannelList.Length();
  }

  const std::string dataEnd =
      ReadReadings(file, h, shift, width, run.timeLapse ? &run.firstRows : nullptr, work);

  // The blocks: a file without a "topo" line leaves no topography and no water.
  work.WaterLevel = NoValue;
  work.WaterResistivity = NoValue;
  work.ElectrodesOnWaterBottom = false;
  work.TopoPoints = arofcomplexM();
  std::string blockEnd = dataEnd;
  if (Contains(dataEnd, "topo")) blockEnd = ReadTopoBlock(file, dataEnd, shift, work);
  if (work.ElectrodesOnWaterBottom) PlaceElectrodesOnBottom(work);

  bool modelRead = false;
  if (run.fileCount == 1 && Contains(blockEnd, "model") && !Contains(blockEnd, "poly"))
    modelRead = ReadModelBlock(file, h.chargeability >= 0, work);

  const bool hasRows = work.RawDataTable.Length() > 0;
  if (modelRead && hasRows) run.result = readresult::DataAndModel;
  if (hasRows && run.result != readresult::DataAndModel) run.result = readresult::Data;

  if (!IsHandOffFile(fileName)) work.DataFileName = fileName;
  std::error_code ec;
  if (std::filesystem::exists(ChangeExtension(fileName, ".cfg"), ec))
    work.ResetCellGrouping = false;
  return FileOutcome::Read;
}

}  // namespace

double PositionShiftFromAnswer(const std::string& answer) {
  const double v = StrToValue(answer, 0, 0, false);
  return v == NoValue || !std::isfinite(v) ? 0.0 : v;
}

bool AcceptReading(arofdoubleM& row) {
  return JudgeReading(row, false) == ReadingVerdict::Kept;
}

int ParseDataTable(ImportSession& session, const std::string& fileName) {
  std::string reason;
  const int result = ParseDataTable(session, fileName, &reason);
  if (result == readresult::Failed) ReportRefusal(session, OwnFormatReaderName, reason);
  return result;
}

int ParseDataTable(ImportSession& session, const std::string& fileName, std::string* reason,
                   LeftOutReadings* leftOut) {
  ParseRun run{session, CloneRawImport(session.raw)};
  run.work.RawDataTable = ararofdoubleM();
  run.work.TopoPoints = arofcomplexM();
  run.work.ModelFromFile = false;
  run.work.LeftOut = LeftOutReadings{};
  run.fileCount = static_cast<int>(session.dialog.files.size());
  if (run.fileCount > 1) {
    const bool batch = session.host.ScriptRunMode() == 2;
    run.timeLapse = !batch && platform::AskYesNo("Is it time lapse data", false);
    run.concatenation = !run.timeLapse;
  }

  for (int f = 0; f < run.fileCount; ++f)
    if (ReadOneFile(run, f, fileName) == FileOutcome::Stop) {
      // A set or a concatenation is read whole or not at all: a file that cannot join
      // it is no reason to show the others as if they were all.
      run.result = readresult::Failed;
      break;
    }

  if (run.result == readresult::Failed) {
    if (reason) *reason = run.failure.empty() ? NoReadingReason(run.work.LeftOut) : run.failure;
    if (leftOut) *leftOut = run.work.LeftOut;
    return run.result;
  }

  RawImport& work = run.work;
  if (run.timeLapse) {
    const int sets = run.timeLapseFilesRead;
    work.ChannelList = arofchannelM(sets);
    for (int s = 0; s < sets; ++s) {
      work.ChannelList[s].Time = s + 1;
      work.ChannelList[s].Kind = run.timeLapseKind;
    }
    // Sets whose file could not be read have no column.
    for (arofdoubleM& row : work.RawDataTable) row.SetLength(RawRowBaseWidth + sets);
  } else {
    WidenRows(work, RawRowBaseWidth + work.ChannelList.Length());
  }

  if (run.ticksModelingMode) session.host.TickOpenInModelingMode();
  session.raw = std::move(work);
  return run.result;
}

}  // namespace qv
