/*
 * Converts two kinds of Zonge files, one with header and reading lines and one with a table of
 * averaged values, into own-format text that is then loaded. Both ways first collect one record
 * per reading and channel, average the repeats, build the sorted channel list, ask the host for
 * the settings and merge the channels of a configuration into one row. That order matters: the
 * merge expects at most one record per configuration and channel, and the positions need the
 * settings. A line that cannot be used is left out by itself, while a file that gives no record
 * fails as a whole.
 */
#include "dataio/readers/zonge_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "dataio/data_table_header.h"
#include "dataio/data_table_reader.h"
#include "dataio/point_sets.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/hand_off_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reading_values.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr double kFoot = 0.3048;
// The tolerance with which channels are taken as equal when the channel list is built.
constexpr double kSameChannel = 1e-5;
constexpr double kPi = std::numbers::pi;
constexpr int kTimeWindows = 13;

// The values are passed to AskZongeSettings as plain numbers, and ConvertAveraged writes 0 and 1
// directly, so they must not be renumbered.
enum SurveyKind { ComplexResistivity = 0, TimeDomain = 1, FrequencyDomain = 2 };
// The first three have a placement in Positions. ConvertAveraged relies on their being 0 to 2 when
// it clamps the chosen array.
enum Array { DipoleDipole = 0, PoleDipole = 1, PolePole = 2, Schlumberger = 3 };

using Fields = std::vector<std::string>;

// One reading of one configuration at one channel.
struct Record {
  double transmitter = NoValue;
  double receiver = NoValue;
  double third = NoValue;  // self-potential (".fld") or "nsp" (".avg")
  double current = NoValue;
  // Averaged files name no array: there it stays -1 until the settings have been asked for.
  int array = -1;
  double channel = NoValue;
  double spacing = NoValue;
  double res = NoValue;
  double ip = NoValue;
  // Counted from 1, for the notes in the log.
  int lineNo = 0;
  // Set when an earlier record has taken this one in. Records are not erased; the later passes
  // skip the marked ones.
  bool merged = false;
};

// One line of the converted file. The two vectors are as long as the channel list and follow its
// order, with NoValue where the configuration has no reading at that channel.
struct Row {
  std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};  // C1, C2, P1, P2
  double current = NoValue;
  double third = NoValue;
  std::vector<double> res, ip;  // per channel of the list
  int array = -1;
  int lineNo = 0;
};

Fields BlankFields(const std::string& text) {
  const arofstrM f = SplitToStrings(text, 0);
  return Fields(f.begin(), f.end());
}

// Milliradians to degrees, the sign reversed.
double PhaseDegrees(double milliradians) {
  // 10 milliradians become about -0.573 degrees.
  return milliradians == NoValue ? NoValue : -milliradians / kPi * 180.0 / 1000.0;
}

// The values are compared exactly, and two missing values count as equal. The current is not
// compared, so repeats measured with different currents still belong together; the merged result
// keeps the current of the first.
bool SameConfiguration(const Record& a, const Record& b) {
  return a.transmitter == b.transmitter && a.receiver == b.receiver && a.spacing == b.spacing &&
         a.third == b.third && a.array == b.array;
}

// The mean of the values that are numbers; NoValue when none is.
class Mean {
 public:
  void Add(double v) {
    if (v == NoValue) return;
    sum_ += v;
    ++count_;
  }
  double Value() const { return count_ == 0 ? NoValue : sum_ / count_; }

 private:
  double sum_ = 0.0;
  int count_ = 0;
};

// Repeated readings of one configuration and channel become one record of their means.
void AverageRepeats(std::vector<Record>& records) {
  // The first record of a group takes the means and the others are only marked, so the order of
  // the file is kept. Resistivity and IP are averaged separately: values of 10, 14 and a missing
  // one give 12, and a gap in one does not affect the other.
  for (std::size_t i = 0; i < records.size(); ++i) {
    Record& first = records[i];
    if (first.merged) continue;
    Mean res, ip;
    res.Add(first.res);
    ip.Add(first.ip);
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      Record& later = records[j];
      if (later.merged || !SameConfiguration(first, later) || later.channel != first.channel)
        continue;
      later.merged = true;
      res.Add(later.res);
      ip.Add(later.ip);
    }
    first.res = res.Value();
    first.ip = ip.Value();
  }
}

// The place of a channel in this ascending list is also its index in Row::res and Row::ip and its
// column in the converted file. Records marked as merged add nothing new, since the record that
// took them in has the same channel.
arofdoubleM SortedChannels(const std::vector<Record>& records) {
  arofdoubleM channels;
  for (const Record& r : records) AddUniqueValue(channels, kSameChannel, r.channel);
  HeapSortDoubles(channels);
  return channels;
}

// The station factor G and the spacing factor E of the settings.
double StationFactor(const ZongeSettings& s, double spacing) {
  // With scaling on, a station number counts a-spacings: station 2 at a spacing of 50 lies at 100,
  // or at 30.48 when the spacing is in feet. With scaling off, the station is already a position
  // and only feet are converted.
  const double feet = s.coordinatesInFeet ? kFoot : 1.0;
  return s.scaleCoordinates ? spacing * feet : feet;
}

// The dipole length depends on the foot setting but not on the scaling. For dipole-dipole with
// stations 2 and 5, a spacing of 50 in metres and scaling on, the result is 100, 150, 250, 300.
std::array<double, 4> Positions(const Record& r, const ZongeSettings& s) {
  const double g = StationFactor(s, r.spacing);
  const double t = r.transmitter * g, rx = r.receiver * g;
  const double d = r.spacing * (s.coordinatesInFeet ? kFoot : 1.0);
  switch (r.array) {
    case DipoleDipole:
      return {t, t + d, rx, rx + d};
    case PoleDipole:
      // NoValue marks an electrode that the array does not have; GeometricFactor relies on the
      // same places being empty.
      return {t, NoValue, rx, rx + d};
    case PolePole:
      return {t, NoValue, rx, NoValue};
    default:
      return {NoValue, NoValue, NoValue, NoValue};  // no placement of Schlumberger
  }
}

void Place(Row& row, const Record& r, const arofdoubleM& channels) {
  // A channel that is not in the list is dropped, so nothing is written outside the vectors.
  const int k = FindValueIndex(channels, r.channel);
  if (k < 0) return;
  row.res[static_cast<std::size_t>(k)] = r.res;
  row.ip[static_cast<std::size_t>(k)] = r.ip;
}

// The channels of one configuration merged into one row each.
std::vector<Row> MergeChannels(std::vector<Record>& records, const arofdoubleM& channels,
                               const ZongeSettings& settings) {
  // AverageRepeats must have run before, or a second reading at the same channel would start a row
  // of its own. The records taken into a row are marked as merged, so the list can be used for one
  // merge only. Rows come in the order in which their configurations first appear, with the
  // current and line number of that first record.
  std::vector<Row> rows;
  const std::size_t n = static_cast<std::size_t>(channels.Length());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (r.merged) continue;
    Row row;
    row.x = Positions(r, settings);
    row.current = r.current;
    row.third = r.third;
    row.array = r.array;
    row.lineNo = r.lineNo;
    row.res.assign(n, NoValue);
    row.ip.assign(n, NoValue);
    Place(row, r, channels);
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      Record& later = records[j];
      if (later.merged || !SameConfiguration(r, later) || later.channel == r.channel) continue;
      later.merged = true;
      Place(row, later, channels);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The geometric factor of a row's positions; NoValue when an electrode it needs is
// absent or the electrodes coincide (no finite, non-zero factor).
double GeometricFactor(const Row& row) {
  const auto& x = row.x;
  // Coinciding electrodes give infinity here, which the check at the end of the function sorts
  // out.
  auto inverse = [](double a, double b) { return 1.0 / std::fabs(a - b); };
  double k = NoValue;
  switch (row.array) {
    case DipoleDipole:
      if (std::find(x.begin(), x.end(), NoValue) != x.end()) return NoValue;
      // Electrodes at 0, 1, 2 and 3 give 1/2 - 1/3 - 1 + 1/2 = -1/3, so the factor is -6 pi, about
      // -18.85. The sign is kept.
      k = 2.0 * kPi /
          (inverse(x[0], x[2]) - inverse(x[0], x[3]) - inverse(x[1], x[2]) + inverse(x[1], x[3]));
      break;
    case PoleDipole:
      if (x[0] == NoValue || x[2] == NoValue || x[3] == NoValue) return NoValue;
      // With the current electrode at 0 and the potential electrodes at 1 and 2 the factor is 2 pi
      // / (1 - 1/2) = 4 pi, about 12.57.
      k = 2.0 * kPi / (inverse(x[0], x[2]) - inverse(x[0], x[3]));
      break;
    case PolePole:
      if (x[0] == NoValue || x[2] == NoValue) return NoValue;
      k = 2.0 * kPi * std::fabs(x[0] - x[2]);
      break;
    default:
      return NoValue;
  }
  // An infinite term makes the factor 0, or not a number when two of them cancel, and terms that
  // add up to 0 make it infinite. All three cases are refused, so a caller can divide by the
  // result.
  return std::isfinite(k) && k != 0.0 ? k : NoValue;
}

// "time_#chann " and the channel list twice: once for each value of the channel pairs.
std::string ChannelLine(const arofdoubleM& channels) {
  // Channels 1 and 2 are written as 1 2 1 2. The list is doubled even when the rows hold IP values
  // alone.
  std::string line = "time_#chann ";
  for (int pass = 0; pass < 2; ++pass)
    for (double c : channels) line += NumberToken(c) + " ";
  return line + "\n";
}

std::string ChannelNames(const char* key, int count) {
  std::string names;
  // For "mod" and 3 the result is "mod1 mod2 mod3 ", numbered from 1.
  for (int k = 1; k <= count; ++k) names += key + std::to_string(k) + " ";
  return names;
}

// The converted file: the channel line, the header and one line per row. `withSource`
// adds the current and the third value (".fld"); `withResistivities` writes the
// resistivity of every channel before the IP values ("mod" and "pha" columns), else
// only the IP values ("ipi").
std::string HandOffText(const std::vector<Row>& rows, const arofdoubleM& channels, bool withSource,
                        bool withResistivities) {
  const int n = channels.Length();
  std::string text = ChannelLine(channels);
  // The column names must stand in the order in which the loop below writes the values: positions,
  // resistivity, the source values if wanted, then the channels.
  text += withSource ? " c1 c2 p1 p2 res current selfp " : " c1 c2 p1 p2 res  ";
  text +=
      withResistivities ? ChannelNames("mod", n) + ChannelNames("pha", n) : ChannelNames("ipi", n);
  text += "\n";
  for (const Row& row : rows) {
    std::string line;
    for (double x : row.x) line += CellToken(x) + " ";
    // The single resistivity column takes the value of the lowest channel, because the channels
    // are sorted.
    line += CellToken(row.res.empty() ? NoValue : row.res.front()) + " ";
    if (withSource) line += CellToken(row.current) + " " + CellToken(row.third) + " ";
    if (withResistivities)
      for (double v : row.res) line += CellToken(v) + " ";
    for (double v : row.ip) line += CellToken(v) + " ";
    text += line + "\n";
  }
  return text;
}

// The converted file holds at most MaxChannelSlots channel columns: with resistivities
// each channel takes two.
void NoteChannelsBeyondSlots(int channels, bool withResistivities, ReadingValues& values) {
  // This only adds a note; the converted text still lists all channels. The note concerns the
  // whole file, hence line number 0.
  const int perChannel = withResistivities ? 2 : 1;
  if (channels * perChannel <= MaxChannelSlots) return;
  values.Note(0, std::to_string(channels) + " channels, of which the data set holds " +
                     std::to_string(MaxChannelSlots / perChannel) +
                     "; the later ones are not read");
}

// v / current; NoValue (noted once for the line) when the current is 0 or no number.
double PerCurrent(double v, double current, int lineNo, bool& noted, ReadingValues& values) {
  // A missing value returns before the current is looked at, so it causes no note about the
  // current. The caller keeps `noted` for the whole line, so five harmonics under a zero current
  // give one note.
  if (v == NoValue) return NoValue;
  if (current == NoValue || current == 0.0) {
    if (!noted)
      values.Note(lineNo, current == 0.0
                              ? "the current is 0, so the reading has no resistivity; written \"*\""
                              : "no current, so the reading has no resistivity; written \"*\"");
    noted = true;
    return NoValue;
  }
  return v / current;
}

// The header of ".fld" readings that follow it.
struct FieldHeader {
  // Usable() stays false until ReadFieldHeader has accepted the whole line.
  int kind = -1;
  int array = -1;
  double spacing = NoValue;

  bool Usable() const { return kind >= 0 && array >= 0; }
};

// The field must be in lower case. "cr" has to be the whole field, while the other two may be part
// of a longer word.
int SurveyKindOf(const std::string& f) {
  int kind = -1;
  if (f == "cr") kind = ComplexResistivity;
  if (Contains(f, "tdip")) kind = TimeDomain;
  if (Contains(f, "rpip")) kind = FrequencyDomain;
  return kind;
}

int ArrayOf(const std::string& f) {
  if (f == "dd" || f == "d-d") return DipoleDipole;
  if (f == "pd" || f == "p-d") return PoleDipole;
  if (f == "pp" || f == "p-p") return PolePole;
  if (f == "sch") return Schlumberger;
  return -1;
}

std::string Quoted(const std::string& f) {
  return "\"" + QuotableText(f, 20) + "\"";
}

FieldHeader ReadFieldHeader(const Fields& f, int lineNo, ReadingValues& values) {
  FieldHeader h;
  constexpr int kSurveyField = 5;
  if (f.size() <= static_cast<std::size_t>(kSurveyField)) {
    values.Note(lineNo, std::to_string(f.size()) +
                            " fields, a header line has at least 13; its readings are left out");
    return h;
  }
  const int kind = SurveyKindOf(f[kSurveyField]);
  // A time-domain header is one field shorter before the array, so its array and a-spacing are
  // fields 9 and 12 instead of 10 and 13.
  const std::size_t o = kind == TimeDomain ? 1 : 0;
  // Makes sure that the a-spacing, the last field read below, exists. An unknown survey type is
  // measured by the longer form.
  if (f.size() <= 13 - o) {
    values.Note(lineNo, std::to_string(f.size()) + " fields, a header line has at least " +
                            std::to_string(14 - o) + "; its readings are left out");
    return h;
  }
  if (kind < 0) {
    values.Note(lineNo, "the survey type " + Quoted(f[kSurveyField]) +
                            " is none of cr, tdip and rpip; its readings are left out");
    return h;
  }
  const int array = ArrayOf(f[10 - o]);
  if (array < 0) {
    values.Note(lineNo, "the array " + Quoted(f[10 - o]) +
                            " is none of dd, pd, pp and sch; its readings are left out");
    return h;
  }
  h.spacing = FieldNumber(f[13 - o]);
  if (h.spacing == NoValue) {
    values.Note(lineNo, "the a-spacing " + Quoted(f[13 - o]) +
                            " is not a number; its readings are left out");
    return h;
  }
  // Kind and array are set last, so each return above leaves a header that is not usable, and the
  // readings under it are skipped.
  h.kind = kind;
  h.array = array;
  return h;
}

// The fields a reading line needs under a header of its survey kind.
int ReadingFields(int kind) {
  switch (kind) {
    case TimeDomain:
      return 24 + kTimeWindows;  // up to the window of f36
    case ComplexResistivity:
      return 34;  // up to the last harmonic's phase, f33
    default:
      return 18;  // f17
  }
}

// The records of one "d" line.
void ReadFieldReading(const Fields& f, const std::string& line, int lineNo, const FieldHeader& h,
                      ReadingValues& values, std::vector<Record>& records) {
  // Fields up to index need - 1 are read below without further checks, so a line that is too short
  // must be refused here.
  const int need = ReadingFields(h.kind);
  if (!values.UsableRow(static_cast<int>(f.size()), line, lineNo, need, need - 1)) return;
  Record r;
  // A reading without both stations has no position and is dropped before it adds a record; the
  // other values may be missing.
  if (!values.Required(f[11], lineNo, "transmitter station", r.transmitter) ||
      !values.Required(f[12], lineNo, "receiver station", r.receiver))
    return;
  r.current = values.Optional(f[10], lineNo, "current");
  r.third = values.Optional(f[15], lineNo, "self-potential");
  r.array = h.array;
  r.spacing = h.spacing;
  r.lineNo = lineNo;
  if (h.kind == TimeDomain) {
    r.res = values.Optional(f[16], lineNo, "resistivity");
    // Each window becomes a record with its number as the channel: window 1 is field 24 and window
    // 13 is field 36. All of them carry the same resistivity, which is not divided by the current
    // in this survey kind.
    for (int n = 1; n <= kTimeWindows; ++n) {
      Record w = r;
      w.channel = n;
      const double m = values.Optional(f[static_cast<std::size_t>(23 + n)], lineNo, "window value");
      // A window value of 250 is stored as 2.5.
      w.ip = m == NoValue ? NoValue : m / 100.0;
      records.push_back(w);
    }
    return;
  }
  double frequency = NoValue;
  if (!values.Required(f[8], lineNo, "frequency", frequency)) return;
  // Shared by all calls of `add` for this line, so that a bad current is noted once.
  bool noted = false;
  auto add = [&](double channel, std::size_t resField, std::size_t phaseField) {
    Record c = r;
    c.channel = channel;
    c.res = PerCurrent(values.Optional(f[resField], lineNo, "resistivity"), r.current, lineNo,
                       noted, values);
    c.ip = PhaseDegrees(values.Optional(f[phaseField], lineNo, "phase"));
    records.push_back(c);
  };
  if (h.kind == FrequencyDomain) {
    add(frequency, 16, 17);
    return;
  }
  // The fundamental uses fields 24 and 25, and the odd harmonics 3, 5, 7 and 9 follow in pairs.
  // For 0.125 Hz, k = 1 gives 0.375 Hz from fields 26 and 27, and k = 4 gives 1.125 Hz from fields
  // 32 and 33.
  add(frequency, 24, 25);
  for (std::size_t k = 1; k <= 4; ++k) add(frequency * (2 * k + 1), 24 + 2 * k, 25 + 2 * k);
}

// Returns false so that a converter can log its reason and leave in one statement.
bool Fail(ReaderLog& log, const std::string& reason) {
  log.Fail(reason);
  return false;
}

bool ConvertField(ImportContext& host, const std::string& fileName, ReaderLog& log,
                  std::string& text) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) return Fail(log, "the file cannot be opened");
  ReadingValues values(log);
  std::vector<Record> records;
  FieldHeader header;
  bool anyHeader = false;
  int lastKind = -1, lastArray = -1;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    const Fields f = BlankFields(LowerCaseAscii(line));
    // Besides lines of other types, this skips a header or reading whose second field is the
    // number 0, without a note.
    if (f.size() < 2 || (f[0] != "h" && f[0] != "d") || FieldNumber(f[1]) == 0.0) continue;
    const int lineNo = static_cast<int>(i) + 1;
    if (f[0] == "h") {
      // The header is replaced even when the new one is not usable; otherwise the readings under
      // it would be given the array and spacing of the header before.
      header = ReadFieldHeader(f, lineNo, values);
      if (header.Usable()) {
        anyHeader = true;
        // The last usable header decides which settings are asked for and which columns are
        // written for the whole file.
        lastKind = header.kind;
        lastArray = header.array;
      }
    } else if (header.Usable()) {
      ReadFieldReading(f, line, lineNo, header, values, records);
    }
  }
  if (!anyHeader) return Fail(log, "no header (\"h\") line of a known survey type and array");
  if (records.empty()) return Fail(log, "no reading (\"d\") line could be read");

  AverageRepeats(records);
  const arofdoubleM channels = SortedChannels(records);
  // The settings are asked for only after records have been found, so the user gets no question
  // about a file that cannot be converted.
  const ZongeSettings settings = host.AskZongeSettings(lastKind, lastArray);
  const std::vector<Row> rows = MergeChannels(records, channels, settings);
  NoteChannelsBeyondSlots(channels.Length(), lastKind == ComplexResistivity, values);
  text = HandOffText(rows, channels, true, lastKind == ComplexResistivity);
  return true;
}

// The columns of an ".avg" file.
struct AveragedColumns {
  // A column index of -1 means that the header does not name the column.
  int channel = -1;
  bool timeDomain = false;
  int tx = -1, rx = -1, nsp = -1, amps = -1;
  int resistivity = -1, ip = -1;

  // The highest field index that a reading line must reach for all named columns to be readable.
  int Largest() const { return std::max({channel, tx, rx, nsp, amps, resistivity, ip}); }
};

AveragedColumns AveragedHeader(const Fields& f) {
  AveragedColumns c;
  // Keeps the leftmost column of a name, so a repeated name does not replace it.
  auto first = [](int& column, int i) {
    if (column < 0) column = i;
  };
  int phase = -1, vpv = -1;
  for (int i = 0; i < static_cast<int>(f.size()); ++i) {
    const std::string& field = f[static_cast<std::size_t>(i)];
    // Unlike the other columns, the channel is taken from the last match. The header line is
    // recognised by "freq", so a file is read as time domain when a field with "time" comes after
    // it or is the same field.
    if (Contains(field, "freq")) {
      c.channel = i;
      c.timeDomain = false;
    }
    if (Contains(field, "time")) {
      c.channel = i;
      c.timeDomain = true;
    }
    if (field == "tx") first(c.tx, i);
    if (field == "rx") first(c.rx, i);
    if (field == "nsp") first(c.nsp, i);
    if (field == "amps") first(c.amps, i);
    if (Contains(field, "resist")) first(c.resistivity, i);
    if (field == "phase") first(phase, i);
    if (Contains(field, "vp;v")) first(vpv, i);
  }
  // A phase column is preferred; the "vp;v" column serves only when there is none.
  c.ip = phase >= 0 ? phase : vpv;
  return c;
}

double ColumnValue(const Fields& f, int column, int lineNo, const char* what,
                   ReadingValues& values) {
  // A column that the header lacks gives NoValue without a note, since it would otherwise be noted
  // for every line.
  return column < 0 ? NoValue : values.Optional(f[static_cast<std::size_t>(column)], lineNo, what);
}

bool ConvertAveraged(ImportContext& host, const std::string& fileName, ReaderLog& log,
                     std::string& text) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) return Fail(log, "the file cannot be opened");
  if (lines->size() < 2) return Fail(log, "the file ends before its header line");
  ReadingValues values(log);
  double spacing = 1.0;
  // The first line is not examined. The second may give the a-spacing, and then the search for the
  // header begins at the third.
  std::size_t start = 1;
  const std::string second = LowerCaseAscii((*lines)[1]);
  if (Contains(second, "aspace")) {
    start = 2;
    const arofdoubleM n = SplitToDoubles(NumericAsFields(second), 0);
    if (n.IsEmpty())
      values.Note(2, "the a-spacing line gives no number; the a-spacing is taken as 1");
    else
      spacing = n[0];
  }
  // The number of lines stands for "not found", as no line has that index.
  std::size_t header = lines->size();
  for (std::size_t i = start; i < lines->size(); ++i) {
    const std::string lower = LowerCaseAscii((*lines)[i]);
    if (Contains(lower, "tx") && Contains(lower, "rx") && Contains(lower, "freq")) {
      header = i;
      break;
    }
  }
  if (header >= lines->size())
    return Fail(log, "no header line (a line naming \"tx\", \"rx\" and \"freq\")");
  const AveragedColumns c = AveragedHeader(BlankFields(LowerCaseAscii((*lines)[header])));
  const std::string where = "line " + std::to_string(header + 1) + ": ";
  if (c.tx < 0 || c.rx < 0)
    return Fail(log, where + "the header has no column " + (c.tx < 0 ? "tx" : "rx"));
  if (c.channel < 0) return Fail(log, where + "the header has no frequency or time column");

  std::vector<Record> records;
  const int largest = c.Largest();
  for (std::size_t i = header + 1; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    const int lineNo = static_cast<int>(i) + 1;
    const Fields f = BlankFields(LowerCaseAscii(line));
    if (f.empty()) continue;
    const double lead = FieldNumber(f[0]);
    // A line whose first field is the number 0 is skipped without a note.
    if (lead == 0.0) continue;
    // Lines that begin with a word and are too short for a reading are remarks.
    if (f.size() < 8 && lead == NoValue) continue;
    // A reading needs eight fields and must also reach the last column named in the header, since
    // the columns below are read by index.
    if (!values.UsableRow(static_cast<int>(f.size()), line, lineNo, 8, largest)) continue;
    const std::string& channelField = f[static_cast<std::size_t>(c.channel)];
    Record r;
    if (!values.Required(channelField, lineNo, c.timeDomain ? "time" : "frequency", r.channel))
      continue;
    // A reading at time or frequency 0 is left out without a note.
    if (r.channel == 0.0) continue;
    if (!values.Required(f[static_cast<std::size_t>(c.tx)], lineNo, "transmitter station",
                         r.transmitter) ||
        !values.Required(f[static_cast<std::size_t>(c.rx)], lineNo, "receiver station", r.receiver))
      continue;
    r.third = ColumnValue(f, c.nsp, lineNo, "nsp value", values);
    r.current = ColumnValue(f, c.amps, lineNo, "current", values);
    r.res = ColumnValue(f, c.resistivity, lineNo, "resistivity", values);
    const double ip = ColumnValue(f, c.ip, lineNo, "IP value", values);
    r.spacing = spacing;
    r.lineNo = lineNo;
    if (c.timeDomain) {
      // Done before the records are averaged and the channel list is built, so 500 in the file is
      // channel 0.5 everywhere after this.
      r.channel /= 1000.0;  // milliseconds to seconds
      r.ip = ip;
    } else {
      r.ip = PhaseDegrees(ip);
    }
    records.push_back(r);
  }
  if (records.empty()) return Fail(log, "no reading line could be read");

  // All records still have array -1 and the same spacing here, so neither splits a configuration.
  AverageRepeats(records);
  const arofdoubleM channels = SortedChannels(records);
  // The file does not name the array, so none is passed and the answer decides. The first argument
  // is the value of TimeDomain or ComplexResistivity.
  ZongeSettings settings = host.AskZongeSettings(c.timeDomain ? 1 : 0, std::nullopt);
  // Limits the answer to the arrays for which Positions has a placement.
  settings.array = std::clamp(settings.array, 0, 2);
  // Must come before the merge, because Positions chooses the electrodes by the array of the
  // record.
  for (Record& r : records) r.array = settings.array;
  std::vector<Row> rows = MergeChannels(records, channels, settings);
  if (c.timeDomain) {
    // The time-domain resistivities are apparent ones: the converted file holds
    // resistances.
    for (Row& row : rows) {
      // One factor serves all channels of the row, as they share the electrodes: with a factor of
      // 12.57 an apparent resistivity of 100 becomes a resistance of about 7.96.
      const double k = GeometricFactor(row);
      if (k == NoValue) {
        values.Note(row.lineNo,
                    "the electrodes give no geometric factor (one is absent or two coincide); "
                    "the resistances are written \"*\"");
        // Only the resistances are lost; the row and its IP values stay in the converted file.
        std::fill(row.res.begin(), row.res.end(), NoValue);
        continue;
      }
      for (double& v : row.res)
        if (v != NoValue) v /= k;
    }
  }
  NoteChannelsBeyondSlots(channels.Length(), !c.timeDomain, values);
  // Time-domain files get the IP values alone, the others a resistivity and a phase for each
  // channel. The current and the nsp value are not written, though the latter still separates
  // configurations.
  text = HandOffText(rows, channels, false, !c.timeDomain);
  return true;
}

// The common path of both file kinds, which differ in the converter and the reader's name.
// LoadConvertedText is called after a failed conversion too, with the flag and the log that holds
// the reason.
int OpenConverted(ImportSession& session, const std::string& fileName, ReaderId id,
                  bool (*convert)(ImportContext&, const std::string&, ReaderLog&, std::string&)) {
  ReaderLog log(fileName);
  std::string text;
  const bool converted = convert(session.host, fileName, log, text);
  return LoadConvertedText(session, fileName, converted, text, log, ReaderName(id));
}

}  // namespace

ZongeConversion ConvertZongeFieldFile(ImportContext& host, const std::string& fileName,
                                      ReaderLog& log) {
  ZongeConversion c;
  // The converter assigns the text just before it returns true, so after a failure the text is
  // empty.
  c.converted = ConvertField(host, fileName, log, c.text);
  return c;
}

ZongeConversion ConvertZongeAveragedFile(ImportContext& host, const std::string& fileName,
                                         ReaderLog& log) {
  ZongeConversion c;
  c.converted = ConvertAveraged(host, fileName, log, c.text);
  return c;
}

int OpenZongeFile(ImportSession& session, const std::string& fileName) {
  return OpenConverted(session, fileName, ReaderId::Zonge, ConvertField);
}

int OpenZongeFile1(ImportSession& session, const std::string& fileName) {
  return OpenConverted(session, fileName, ReaderId::ZongeAveraged, ConvertAveraged);
}

}  // namespace qv
