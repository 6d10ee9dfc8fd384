/*
 * Converts the column text files of two resistivity meters into one own-format table text and
 * hands that text to the own-format reader. ReadMeterFiles picks the file names, runs the meter's
 * conversion and passes on its text, its flag and the log. A conversion loads all files first,
 * then takes each in turn: header names to column indexes, a check that a resistance can be had,
 * and one table row per usable line. MeterRun carries the state both conversions share, and its
 * Begin has to run before a file's lines are read so that notes carry the right label. A bad line
 * costs one reading, a bad header the whole conversion.
 */
#include "dataio/readers/omega_skala_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/hand_off_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reading_values.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Counted after PrepareMeterRow has joined neighbouring words, so a remark of three words counts
// as one field.
constexpr int kMinimumRowFields = 8;
// Positions this far out (either way) stand for an electrode at infinity.
constexpr double kInfinitePosition = 9999.0;
// Sizes the window array, bounds the accepted header names and sets the number of window keys, so
// the three stay in step. The note in OmegaHeader spells the 20 out in its text.
constexpr int kOmegaWindows = 20;
// The same order as in every four-element position array here and as C1, C2, P1, P2 in the table,
// which lets the loops write slot e to C1 + e.
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

using Fields = std::vector<std::string>;

// Does no range check: the column must not be -1, and UsableRow must have accepted the line for
// the largest column in use.
const std::string& Field(const Fields& fields, int column) {
  return fields[static_cast<std::size_t>(column)];
}

struct MeterFile {
  std::string name;
  std::vector<std::string> lines;
  // Counted from the file's first line, leading blank lines included, so that index + 1 is the
  // line number shown in messages.
  std::size_t header = 0;  // index of the header line
};

// What both meters' conversions share: the files, the questions and the notes.
class MeterRun {
 public:
  // The names are held by reference, so the caller's list has to outlive the run. The script mode
  // is read once, here.
  MeterRun(ImportContext& host, ReaderLog& log, const std::vector<std::string>& names)
      : values(log), log_(log), names_(names), batch_(host.ScriptRunMode() == 2) {}

  bool Batch() const { return batch_; }
  int FileCount() const { return static_cast<int>(names_.size()); }

  // Reads every file; false (with the reason in the log) when one cannot be read or
  // holds nothing: no file is loaded in part.
  bool Load(std::vector<MeterFile>& files) {
    for (const std::string& name : names_) {
      const std::string label = Label(name);
      auto lines = ReadTextLines(name);
      if (!lines) return Fail(label, "the file cannot be opened");
      // A file of blank lines only runs off the end here and is refused as empty.
      MeterFile f{name, std::move(*lines), 0};
      while (f.header < f.lines.size() && IsBlankField(f.lines[f.header])) ++f.header;
      if (f.header >= f.lines.size()) return Fail(label, "the file is empty");
      files.push_back(std::move(f));
    }
    return !files.empty();
  }

  // "First electrode position shift" for each of several files.
  double AskShift(const MeterFile& f) const {
    // A single file is used at the positions it states, and a batch run must not stop at a
    // question; both get a shift of 0.
    if (FileCount() < 2 || batch_) return 0.0;
    const auto answer =
        platform::InputBox(NameWithoutFolder(f.name), "First electrode position shift", "0");
    // A dialog closed without an answer also means no shift.
    return answer ? PositionShiftFromAnswer(*answer) : 0.0;
  }

  // Returns false in every case, so that a check can log its reason and leave with one return
  // statement.
  bool Fail(const std::string& label, const std::string& reason) {
    log_.Fail(label.empty() ? reason : label + ": " + reason);
    return false;
  }

  // The reasons name the file when several are read.
  std::string Label(const std::string& name) const {
    return FileCount() > 1 ? NameWithoutFolder(name) : std::string();
  }

  void Begin(const MeterFile& f) { values.SetFile(Label(f.name)); }

  // A data line's fields when the reading can be read (at least 8 fields, and one for
  // every column read); otherwise noted and left out.
  bool UsableRow(const Fields& fields, const std::string& line, int lineNo, int largest) {
    return values.UsableRow(static_cast<int>(fields.size()), line, lineNo, kMinimumRowFields,
                            largest);
  }

  // The positions of A, B, M and N: the no-value mark without a column or at infinity,
  // else the value plus the shift. False (noted) when one is no number: read as
  // missing it would make another array of the reading.
  bool Positions(const Fields& fields, const std::array<int, 4>& columns, double shift, int lineNo,
                 std::array<double, 4>& x, std::array<double, 4>& raw) {
    // x is the position for the table, raw the number as written, without shift and also when it
    // stands for infinity; the sign of the self-potential needs raw.
    for (int e = 0; e < 4; ++e) {
      x[e] = raw[e] = NoValue;
      if (columns[e] < 0) continue;
      const std::string what = std::string("position of ") + kElectrodeNames[e];
      if (!values.Required(Field(fields, columns[e]), lineNo, what.c_str(), raw[e])) return false;
      // The limit is tested before the shift is added: 9990 with a shift of 20 becomes 10010 and
      // stays a real position, while 9999 becomes the no-value mark.
      x[e] = std::fabs(raw[e]) >= kInfinitePosition ? NoValue : raw[e] + shift;
    }
    return true;
  }

  // The value of a column (the no-value mark without one); a word is noted and read as
  // missing.
  double Value(const Fields& fields, int column, int lineNo, const char* what) {
    return column < 0 ? NoValue : values.Optional(Field(fields, column), lineNo, what);
  }

  // V / I with its sign; false (noted, the reading left out) without it.
  bool Resistance(const Fields& fields, int voltage, int current, int lineNo, double& res,
                  double& currentValue) {
    return values.Resistance(Field(fields, voltage), Field(fields, current), 1.0, lineNo, res,
                             currentValue);
  }

  ReadingValues values;

 private:
  ReaderLog& log_;
  const std::vector<std::string>& names_;
  bool batch_;
};

// The list must not be empty, as std::max has no result then. Absent columns, held as -1, lose
// against any real one.
int Largest(std::initializer_list<int> columns) {
  return std::max(columns);
}

// ---- Omega

struct OmegaColumns {
  // Column indexes count from 0, and -1 means that the header has no such column.
  std::array<int, 4> x{-1, -1, -1, -1};
  int selfPotential = -1;
  int chargeability = -1;
  int current = -1;
  int voltage = -1;
  int deviation = -1;
  std::array<int, kOmegaWindows + 1> window{};  // slot n: the column of window n

  int LargestColumn() const {
    // Windows count too: with m20 at index 30 a data line needs 31 fields, even if nothing else
    // stands that far right.
    int largest = Largest(
        {x[0], x[1], x[2], x[3], selfPotential, chargeability, current, voltage, deviation});
    for (int c : window) largest = std::max(largest, c);
    return largest;
  }
};

// A chargeability window field: "m" and a whole number ("m3"); -1 for any other field.
int OmegaWindowNumber(const std::string& f) {
  // A bare "m" is too short to be a window and gives -1, which leaves it to the chargeability
  // column.
  if (f.size() < 2 || f[0] != 'm') return -1;
  if (f.find_first_not_of("0123456789", 1) != std::string::npos) return -1;
  // At most five digits get past this, so std::stoi cannot overflow. Returning 0 instead of -1
  // makes the caller note the column instead of passing over it.
  if (f.size() > 6) return 0;  // no window of this meter, whatever the number
  return std::stoi(f.substr(1));
}

// A name's place in the header serves as the field index in the data lines. When a name occurs
// twice, the later column wins.
OmegaColumns OmegaHeader(const std::string& line, int lineNo, MeterRun& run) {
  OmegaColumns c;
  // The array starts out as zeros, and 0 is a valid column index, so every window has to be marked
  // absent before the names are read. Slot 0 is never assigned and stays at -1.
  c.window.fill(-1);
  static const char* const kPositions[4] = {"spa.1", "spa.2", "spa.3", "spa.4"};
  const arofstrM fields = SplitToStrings(CommasToBlanks(LowerCaseAscii(line)), 0);
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    for (int e = 0; e < 4; ++e)
      if (f == kPositions[e]) c.x[e] = i;
    if (f == "sp") c.selfPotential = i;
    if (f == "m") c.chargeability = i;
    if (f == "in") c.current = i;
    if (f == "vp") c.voltage = i;
    if (Contains(f, "dev")) c.deviation = i;
    const int n = OmegaWindowNumber(f);
    // "m3" fills slot 3, "m0" and "m21" are noted, and names such as "sp" give -1 and pass without
    // a note.
    if (n >= 1 && n <= kOmegaWindows) {
      c.window[static_cast<std::size_t>(n)] = i;
    } else if (n >= 0) {
      run.values.Note(lineNo, "the window column \"" + QuotableText(f, 20) +
                                  "\" has no window number from 1 to 20; not read");
    }
  }
  return c;
}

// ---- Skala

struct SkalaColumns {
  std::array<int, 4> x{-1, -1, -1, -1};
  int current = -1;
  int voltage = -1;
  int quality = -1;
  int chargeability = -1;

  int LargestColumn() const {
    return Largest({x[0], x[1], x[2], x[3], current, voltage, quality, chargeability});
  }
};

// Names match exactly or by a part they contain, so a header may carry more text around the part,
// as in "ax[m]". The line is lower-cased first because the patterns are lower case. The last
// matching field wins.
SkalaColumns SkalaHeader(const std::string& line) {
  SkalaColumns c;
  static const char* const kExact[4] = {"a", "b", "m", "n"};
  static const char* const kPart[4] = {"ax", "bx", "mx", "nx"};
  std::string lower = LowerCaseAscii(line);
  // The header is cut like the readings: at semicolons too.
  std::replace(lower.begin(), lower.end(), ';', ' ');
  const arofstrM fields = SplitToStrings(CommasToBlanks(lower), 0);
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    for (int e = 0; e < 4; ++e)
      if (f == kExact[e] || Contains(f, kPart[e])) c.x[e] = i;
    if (f == "i" || Contains(f, "tx.i")) c.current = i;
    if (f == "u" || Contains(f, "rx.u")) c.voltage = i;
    if (f == "q" || Contains(f, "q[%")) c.quality = i;
    // A bare "m" is the M electrode for this meter, so chargeability is recognised only with the
    // bracket behind the letter.
    if (Contains(f, "m[")) c.chargeability = i;
  }
  return c;
}

// One electrode of each pair is enough. The other then has no column, and Positions gives it the
// no-value mark just like an electrode at infinity.
bool HasElectrodePair(const std::array<int, 4>& x) {
  return (x[0] >= 0 || x[1] >= 0) && (x[2] >= 0 || x[3] >= 0);
}

// What a meter's header must name, in the words of its file.
struct HeaderTexts {
  const char* electrodes;  // the columns of a current and a potential electrode
  const char* voltage;
  const char* current;
};

// True when the header names an electrode of each pair, the voltage and the current;
// otherwise the file fails with the header's line.
bool UsableHeader(MeterRun& run, const std::string& label, const MeterFile& f,
                  const std::array<int, 4>& x, int voltage, int current, const HeaderTexts& texts) {
  const std::string where = "line " + std::to_string(f.header + 1) + ": ";
  // The checks run in a fixed order and only the first failure is reported; with voltage and
  // current both absent, the message names the voltage.
  if (!HasElectrodePair(x)) return run.Fail(label, where + "the header needs " + texts.electrodes);
  if (voltage < 0 || current < 0)
    return run.Fail(label, where + "the header has no column " +
                               (voltage < 0 ? texts.voltage : texts.current) +
                               ", so no reading has a resistance");
  return true;
}

}  // namespace

std::vector<std::string> PrepareMeterRow(std::string_view line, bool skala) {
  std::string lower = LowerCaseAscii(line);
  if (skala) {
    for (char& ch : lower)
      if (ch == ',' || ch == ';') ch = ' ';
  } else if (SplitToDoubles(lower, 0).Length() < 4) {
    lower = CommasToBlanks(lower);
  }
  const arofstrM split = SplitToStrings(lower, 0);
  Fields fields;
  // Stays true through a run of words, so the fields 12, bad, contact, here, 7 come out as 12,
  // bad-contact-here, 7. It is true only after a field has been stored, so fields.back() exists
  // when a word is joined on.
  bool previousWord = false;
  for (const std::string& f : split) {
    const bool word = FieldNumber(f) == NoValue;
    if (word && previousWord)
      fields.back() += "-" + f;
    else
      fields.push_back(f);
    previousWord = word;
  }
  return fields;
}

// All files fill one table, in the order of the list. Any early return leaves converted false and
// the text empty, so rows gathered from earlier files are dropped as well.
MeterConversion ConvertOmegaFiles(ImportContext& host, const std::vector<std::string>& names,
                                  ReaderLog& log) {
  MeterConversion conversion;
  MeterRun run(host, log, names);
  std::vector<MeterFile> files;
  if (!run.Load(files)) return conversion;

  std::vector<std::string> keys{"c1",    "c2",      "p1",     "p2",   "res",
                                "eta_a", "current", "weight", "selfp"};
  const std::vector<std::string> windows = WindowKeys(kOmegaWindows);
  keys.insert(keys.end(), windows.begin(), windows.end());
  HandOffTable table(keys);
  // Has to follow the order of the keys above. FirstWindow is 9, the index of the first window
  // key, because the window keys are appended behind the nine fixed ones.
  enum { C1, C2, P1, P2, Res, Eta, Current, Weight, SelfP, FirstWindow };
  for (int k = C1; k < FirstWindow; ++k) table.Use(k);

  for (const MeterFile& f : files) {
    run.Begin(f);
    const std::string label = run.Label(f.name);
    const double shift = run.AskShift(f);
    const OmegaColumns c = OmegaHeader(f.lines[f.header], static_cast<int>(f.header) + 1, run);
    static const HeaderTexts kOmegaTexts{
        "a column spa.1 or spa.2 (A, B) and a column spa.3 or spa.4 (M, N)", "vp (the voltage)",
        "in (the current)"};
    if (!UsableHeader(run, label, f, c.x, c.voltage, c.current, kOmegaTexts)) return conversion;
    const int largest = c.LargestColumn();
    for (std::size_t i = f.header + 1; i < f.lines.size(); ++i) {
      const int lineNo = static_cast<int>(i) + 1;
      const Fields fields = PrepareMeterRow(f.lines[i], false);
      if (!run.UsableRow(fields, f.lines[i], lineNo, largest)) continue;
      std::array<double, 4> x{}, raw{};
      if (!run.Positions(fields, c.x, shift, lineNo, x, raw)) continue;
      double res = NoValue, current = NoValue;
      if (!run.Resistance(fields, c.voltage, c.current, lineNo, res, current)) continue;
      // A row starts only after every check that can reject the line, so a rejected reading leaves
      // no half-filled row. Values read from here on may be missing without costing the reading.
      table.NewRow();
      for (int e = 0; e < 4; ++e) table.SetNumber(C1 + e, x[e]);
      table.SetNumber(Res, res);
      table.SetNumber(Eta, run.Value(fields, c.chargeability, lineNo, "chargeability"));
      table.SetNumber(Current, current);
      double weight = 1.0;
      if (c.deviation >= 0) {
        const double dev = run.Value(fields, c.deviation, lineNo, "deviation");
        // A deviation of 5 gives the weight 0.95, and 100 or more gives 0, never a negative
        // weight. Without a readable deviation the weight stays 1.
        if (dev != NoValue) weight = std::max(1.0 - dev / 100.0, 0.0);
      }
      table.SetNumber(Weight, weight);
      double sp = 0.0;
      if (c.selfPotential >= 0) {
        sp = run.Value(fields, c.selfPotential, lineNo, "self-potential");
        // Taken from M to N: the instrument gives it between the lower and the upper.
        if (sp != NoValue && raw[2] != NoValue && raw[3] != NoValue) {
          // With M at 10 and N at 5 the sign is +1, with M at 5 and N at 10 it is -1, and equal
          // positions make the value 0. The raw numbers still give an order when one electrode is
          // at infinity.
          const double d = raw[2] - raw[3];
          sp *= static_cast<double>((d > 0) - (d < 0));
        }
      }
      table.SetNumber(SelfP, sp);
      for (int n = 1; n <= kOmegaWindows; ++n) {
        const int column = c.window[static_cast<std::size_t>(n)];
        if (column < 0) continue;
        const double w = run.Value(fields, column, lineNo, "window value");
        // Window 1 goes to FirstWindow, hence n - 1. A value of 25 is stored as 2.5; the no-value
        // mark must skip the division or it would no longer be recognised.
        table.SetNumber(FirstWindow + n - 1, w == NoValue ? NoValue : w / 10.0);
      }
    }
  }
  conversion.text = table.Text();
  conversion.converted = true;
  return conversion;
}

// In a time-lapse series the files are still appended row by row: two files of 100 usable readings
// give 200 rows, the first 100 with res1 and the others with res2. Otherwise all files share the
// column res.
MeterConversion ConvertSkalaFiles(ImportContext& host, const std::vector<std::string>& names,
                                  ReaderLog& log) {
  MeterConversion conversion;
  MeterRun run(host, log, names);
  std::vector<MeterFile> files;
  if (!run.Load(files)) return conversion;
  const int count = static_cast<int>(files.size());
  const bool timeLapse =
      count >= 2 && !run.Batch() && platform::AskYesNo("Is it time lapse data", false);

  std::vector<std::string> keys{"c1", "c2", "p1", "p2", "current", "weight", "res"};
  for (int k = 1; k <= count; ++k) keys.push_back("res" + std::to_string(k));
  keys.push_back("eta_a");
  HandOffTable table(keys);
  enum { C1, C2, P1, P2, Current, Weight, Res, FirstSet };
  // With two files the keys res1 and res2 take indexes 7 and 8, which puts eta_a at 9. This index
  // depends on the file count and so cannot be part of the enum.
  const int eta = FirstSet + count;
  // Stops before Res, because either the common resistance column or the per-file ones are put to
  // use, not both.
  for (int k = C1; k < Res; ++k) table.Use(k);
  if (timeLapse) {
    for (int k = 0; k < count; ++k) table.Use(FirstSet + k);
  } else {
    table.Use(Res);
  }
  if (count == 1) table.Use(eta);

  for (int fi = 0; fi < count; ++fi) {
    const MeterFile& f = files[static_cast<std::size_t>(fi)];
    run.Begin(f);
    const std::string label = run.Label(f.name);
    // The files of a time-lapse series are taken at their own positions; a shift would move one
    // time step against the others.
    const double shift = timeLapse ? 0.0 : run.AskShift(f);
    const SkalaColumns c = SkalaHeader(f.lines[f.header]);
    static const HeaderTexts kSkalaTexts{
        "a column A or B and a column M or N (\"a\"/\"ax\", \"b\"/\"bx\", \"m\"/\"mx\", "
        "\"n\"/\"nx\")",
        "U (the voltage)", "I (the current)"};
    if (!UsableHeader(run, label, f, c.x, c.voltage, c.current, kSkalaTexts)) return conversion;
    const int largest = c.LargestColumn();
    const int resColumn = timeLapse ? FirstSet + fi : Res;
    for (std::size_t i = f.header + 1; i < f.lines.size(); ++i) {
      const int lineNo = static_cast<int>(i) + 1;
      const Fields fields = PrepareMeterRow(f.lines[i], true);
      if (!run.UsableRow(fields, f.lines[i], lineNo, largest)) continue;
      std::array<double, 4> x{}, raw{};
      if (!run.Positions(fields, c.x, shift, lineNo, x, raw)) continue;
      double res = NoValue, current = NoValue;
      if (!run.Resistance(fields, c.voltage, c.current, lineNo, res, current)) continue;
      table.NewRow();
      for (int e = 0; e < 4; ++e) table.SetNumber(C1 + e, x[e]);
      table.SetNumber(Current, current);
      double weight = 1.0;
      if (c.quality >= 0) {
        const double q = run.Value(fields, c.quality, lineNo, "quality");
        // A quality of 0.04 gives the weight 0.8, and 1 or more gives 0. A negative number has no
        // real square root and leaves the weight at 1.
        if (q != NoValue && q >= 0) weight = std::max(1.0 - std::sqrt(q), 0.0);
      }
      table.SetNumber(Weight, weight);
      table.SetNumber(resColumn, res);
      // The chargeability column is put to use for a single file only, so the same condition
      // guards the value.
      if (count == 1 && c.chargeability >= 0) {
        const double m = run.Value(fields, c.chargeability, lineNo, "chargeability");
        table.SetNumber(eta, m == NoValue ? NoValue : m / 10.0);
      }
    }
  }
  conversion.text = table.Text();
  conversion.converted = true;
  return conversion;
}

namespace {

// The conversion comes in as a function pointer, so both meters share the choice of names, the log
// and the loading.
int ReadMeterFiles(ImportSession& session, const std::string& fileName, ReaderId id,
                   MeterConversion (*convert)(ImportContext&, const std::vector<std::string>&,
                                              ReaderLog&)) {
  ReaderLog log(fileName);
  std::vector<std::string> names = session.dialog.files;
  // Without a dialog list the file passed in is the only one. With a list, fileName still names
  // the log and the loaded data.
  if (names.empty()) names = {fileName};
  const MeterConversion conversion = convert(session.host, names, log);
  // Also called after a failed conversion; the flag tells the loader that the text holds nothing,
  // and the log carries the reasons.
  return LoadConvertedText(session, fileName, conversion.converted, conversion.text, log,
                           ReaderName(id));
}

}  // namespace

int ReadOmegaFile(ImportSession& session, const std::string& fileName) {
  return ReadMeterFiles(session, fileName, ReaderId::Omega, ConvertOmegaFiles);
}

int ReadSkalaCsv(ImportSession& session, const std::string& fileName) {
  return ReadMeterFiles(session, fileName, ReaderId::Skala, ConvertSkalaFiles);
}

}  // namespace qv
