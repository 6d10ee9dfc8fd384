/*
 * Rewrites an ARES export as text in the program's own measurement format and hands that text to
 * the common table reader. ConvertAresFile loads the lines and runs an AresConverter, which
 * gathers timing and electrode distance above the column header, maps the header's names to
 * columns and writes one output line per usable data line. ReadAresFile then passes the text to
 * ReadHandOff and sets the file name, instrument and pulse time when that succeeds. The ownFormat
 * flag decides how a failure is told: as a quiet refusal before a valid header was found, through
 * the full log after it.
 */
#include "dataio/readers/ares_reader.h"

#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr int kWindowSlots = 24;
// Positions beyond this are no place on a survey line (and would read as remote).
constexpr double kLargestPosition = 1e7;
const char* const kElectrodeNames[4] = {"C1", "C2", "P1", "P2"};

struct AresColumns {
  std::array<int, 4> electrode{-1, -1, -1, -1};  // C1, C2, P1, P2
  int voltage = -1;
  int deviation = -1;
  int distance = -1;
  int current = -1;
  int selfPotential = -1;
  int kind = -1;
  int apparentResistivity = -1;
  std::array<int, kWindowSlots + 1> window{};  // column of window k, -1 when none

  AresColumns() { window.fill(-1); }
  // With both columns present the resistance can be computed as voltage over current.
  bool HasResistance() const { return current >= 0 && voltage >= 0; }
};

// Keeps the first column that matches a role; later matches change nothing.
void First(int& role, int column) {
  if (role < 0) role = column;
}

// Expects lower-case names in which " [" has become "_[", so "V [mV]" arrives as "v_[mv]". Roles
// set through First take the first matching column, while distance, kind and apparent resistivity
// take the last.
AresColumns MatchHeader(const arofstrM& fields, int headerLine, ReaderLog& log) {
  AresColumns c;
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    if (Contains(f, "c1") || f == "a") First(c.electrode[0], i);
    if (Contains(f, "c2") || f == "b") First(c.electrode[1], i);
    // "ip1" contains "p1", and so do "ip10" to "ip19"; without the exclusion an IP window could be
    // taken for a potential electrode. The same holds for "ip2" below.
    if ((Contains(f, "p1") && !Contains(f, "ip1")) || f == "m") First(c.electrode[2], i);
    if ((Contains(f, "p2") && !Contains(f, "ip2")) || f == "n") First(c.electrode[3], i);
    if (Contains(f, "v_[m") || Contains(f, "result") || Contains(f, "u[")) First(c.voltage, i);
    if (Contains(f, "st-dev")) First(c.deviation, i);
    if (f == "l") c.distance = i;
    if (f == "iab" || Contains(f, "i_[") || Contains(f, "i[")) First(c.current, i);
    if (Contains(f, "ep[")) First(c.selfPotential, i);
    if (Contains(f, "typ") || Contains(f, "aray")) c.kind = i;
    if (Contains(f, "appres")) c.apparentResistivity = i;
    if (Contains(f, "ip") && Contains(f, "[")) {
      const double k = StrToValue(DigitsOnly(f), 0, 0, false);
      // The range is tested before the cast to an index. Slot 0 stays unused, so that window k
      // sits at index k.
      if (k >= 1 && k <= kWindowSlots)
        First(c.window[static_cast<std::size_t>(k)], i);
      else
        log.Note(headerLine, "the IP column \"" + f + "\" has no window number from 1 to " +
                                 std::to_string(kWindowSlots) + "; not read");
    }
  }
  return c;
}

bool IsInfinite(const std::string& field) {
  return field == "inf";
}

// "12*3": the first number of a field written with a star.
void ResolveStar(std::string& field) {
  const std::size_t star = field.find('*');
  if (star == std::string::npos) return;
  // The field is replaced only when exactly two numbers remain, as in "12*3", which becomes 12.
  // Otherwise it keeps a blank in place of the star.
  field[star] = ' ';
  const arofdoubleM n = SplitToDoubles(field, 0);
  if (n.Length() == 2) field = FormatValue(n[0], 1, true);
}

// Works through one file in a fixed order: FindHeader sets times_ and distance_, Convert sets c_
// and headerFields_, and only then can ConvertLine and Preamble run. Those two have to write the
// same columns in the same order, since the names in one label the values of the other. Lines and
// log are held by reference and must outlive the converter.
class AresConverter {
 public:
  AresConverter(const std::vector<std::string>& lines, ReaderLog& log) : lines_(lines), log_(log) {}

  AresConversion Convert() {
    AresConversion out;
    std::size_t header = 0;
    if (!FindHeader(header, out.pulseTime)) {
      log_.Fail("no column header (a line naming \"Result\" or \"AppRes\")");
      return out;
    }
    std::string line = LowerCaseAscii(lines_[header]);
    // Joins a name to its unit, so that splitting at blanks does not make two columns of one and
    // shift all that follow.
    for (std::size_t at = line.find(" ["); at != std::string::npos; at = line.find(" [", at))
      line[at] = '_';
    const arofstrM names = SplitToStrings(line, 0);
    const int headerLine = static_cast<int>(header) + 1;
    c_ = MatchHeader(names, headerLine, log_);
    headerFields_ = names.Length();
    const bool electrodes = (c_.electrode[0] >= 0 || c_.electrode[1] >= 0) &&
                            (c_.electrode[2] >= 0 || c_.electrode[3] >= 0);
    if (!electrodes || c_.voltage < 0) {
      log_.Fail("line " + std::to_string(headerLine) +
                ": the column header needs a column of C1 or C2, of P1 or P2 and of the "
                "voltage (\"V [mV]\", \"Result\")");
      return out;
    }
    // From here on the file counts as an ARES export, and a later failure is shown to the user
    // with its notes.
    out.ownFormat = true;
    if (c_.distance < 0 && distance_ == 0.0)
      log_.Note(0, "neither an electrode distance nor an \"L\" column: every position is 0");

    std::string body;
    int written = 0;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
      std::string text;
      if (ConvertLine(lines_[i], static_cast<int>(i) + 1, text)) {
        body += text + "\n";
        ++written;
      }
    }
    if (written == 0) {
      log_.Fail("no line below the header holds a usable reading");
      return out;
    }
    out.text = Preamble() + body;
    out.converted = true;
    return out;
  }

 private:
  // Collects pulse length, window times and electrode distance on its way down to the header, so
  // such lines count only when they stand no lower than the header. When one is repeated, the last
  // usable value holds.
  bool FindHeader(std::size_t& header, double& pulse) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string lower = LowerCaseAscii(lines_[i]);
      const arofdoubleM n = SplitToDoubles(lower, 0);
      // Milliseconds to seconds: a pulse length of 500 becomes 0.5.
      if (Contains(lower, "pulse") && Contains(lower, "len") && n.Length() == 1)
        pulse = n[0] / 1000.0;
      if (Contains(lower, "ip") && Contains(lower, "window")) {
        times_.clear();
        double t = 0.0;
        for (double w : n) {
          // Stores the centre of each window, with t as its start in seconds. Widths of 20 and 40
          // ms give 0 + 0.01 = 0.01 and 0.02 + 0.02 = 0.04.
          times_.push_back(t + w / 2000.0);
          t += w / 1000.0;
        }
      }
      if (Contains(lower, "distan")) {
        const arofdoubleM d = SplitToDoubles(NumericAsFields(lower), 0);
        if (!d.IsEmpty() && std::isfinite(d[0]) && std::fabs(d[0]) < kLargestPosition)
          distance_ = d[0];
      }
      // A line with three or more numbers is taken for data, even if it contains one of the header
      // words.
      if (n.Length() >= 3) continue;
      if (Contains(lower, "result") || Contains(lower, "appres")) {
        header = i;
        return true;
      }
    }
    return false;
  }

  std::string Preamble() const {
    std::string out;
    // With fewer than two windows no time line is written.
    if (times_.size() >= 2) {
      out += "#chan_time ";
      for (double t : times_) out += FormatValue(t, 1, true) + " ";
      out += "\n";
    }
    out += "c1 c2 p1 p2 ";
    if (c_.current >= 0) out += "current ";
    if (c_.selfPotential >= 0) out += "selfp ";
    // Beside the resistance the instrument's apparent resistivity, whose sign tells a
    // reading that no geometry explains.
    if (c_.HasResistance()) out += "res ";
    if (c_.apparentResistivity >= 0) out += "ro_a ";
    if (c_.deviation >= 0) out += "weight ";
    // Windows are written by rising number, whatever their order in the file. A missing one is
    // passed over and the others keep their own numbers.
    for (int k = 1; k <= kWindowSlots; ++k)
      if (c_.window[static_cast<std::size_t>(k)] >= 0) out += "ipi" + std::to_string(k) + " ";
    return out + "\n";
  }

  using Fields = std::vector<std::string>;

  static double Number(const Fields& f, int column) {
    return column >= 0 && column < Count(f) ? FieldNumber(f[column]) : NoValue;
  }
  static int Count(const Fields& f) { return static_cast<int>(f.size()); }

  // Appends the converted fields to text and returns false when the line is left out. Text may
  // then be partly filled, which does no harm because the caller starts each line with an empty
  // string and drops it on false.
  bool ConvertLine(const std::string& raw, int lineNo, std::string& text) {
    if (IsBlankField(raw)) return false;
    const arofstrM split = SplitToStrings(LowerCaseAscii(raw), 0);
    Fields f(split.begin(), split.end());
    // Returns false itself, so a refusal can be logged and returned in one statement.
    auto note = [&](std::string reason) {
      log_.Note(lineNo, std::move(reason) + "; left out");
      return false;
    };
    const bool wb = c_.kind >= 0 && c_.kind < Count(f) && f[c_.kind] == "wb";
    // A "wb" line may come without its C2 field. A "*" put in at that place moves the later fields
    // back under their header names; "<=" also allows C2 to be the last field.
    if (Count(f) < headerFields_ && wb && c_.electrode[1] >= 0 && c_.electrode[1] <= Count(f))
      f.insert(f.begin() + c_.electrode[1], "*");
    for (int e = 0; e < 2; ++e)
      if (c_.electrode[e] >= 0 && c_.electrode[e] < Count(f)) ResolveStar(f[c_.electrode[e]]);
    // Every column index is below headerFields_, so after this test the direct accesses f[col]
    // stay within the line.
    if (Count(f) < headerFields_)
      return note(std::to_string(Count(f)) + " fields, the header has " +
                  std::to_string(headerFields_));
    // "wb" lines are exempt because the C2 put in above is no number. "inf" passes as a remote
    // electrode and is written as "*" further down.
    if (!wb)
      for (int e = 0; e < 2; ++e) {
        const int col = c_.electrode[e];
        if (col >= 0 && !IsInfinite(f[col]) && FieldNumber(f[col]) == NoValue)
          return note("the position of " + std::string(kElectrodeNames[e]) + " (\"" + f[col] +
                      "\") is not a number");
      }
    // Convert has already required a voltage column, so the second case means that there is no
    // current column. If the apparent resistivity is missing too, each line is left out here.
    const double test =
        c_.HasResistance() ? Number(f, c_.voltage) : Number(f, c_.apparentResistivity);
    if (test == NoValue) return note("no voltage or apparent resistivity");
    if (test == 0.0) return note("the voltage or apparent resistivity is 0");
    double distance = distance_;
    // An "L" column overrides the distance from the file's head, line by line.
    if (c_.distance >= 0) {
      distance = Number(f, c_.distance);
      if (distance == NoValue)
        return note("the electrode distance \"" + f[c_.distance] + "\" is not a number");
    }

    for (int e = 0; e < 4; ++e) {
      const int col = c_.electrode[e];
      const double n = col >= 0 && !IsInfinite(f[col]) ? Number(f, col) : NoValue;
      // Electrodes are given as multiples of the distance: number 12 at a distance of 5 lies at
      // 60.
      const double x = n == NoValue ? NoValue : n * distance;
      if (x != NoValue && !(std::fabs(x) < kLargestPosition))
        return note("the position of " + std::string(kElectrodeNames[e]) + " lies off the line");
      text += (x == NoValue ? std::string("*") : NumberToken(x)) + " ";
    }
    // The fields from here on follow the order of the names in Preamble; a change to one needs the
    // same change in the other.
    if (c_.current >= 0) text += f[c_.current] + " ";
    if (c_.selfPotential >= 0) text += f[c_.selfPotential] + " ";
    const double voltage = Number(f, c_.voltage);
    if (c_.HasResistance()) {
      const double current = Number(f, c_.current);
      // The test above has ruled out a missing or zero voltage here. A voltage of 200 and a
      // current of 50 give 4.
      text += (current == NoValue ? std::string("*") : NumberToken(voltage / current)) + " ";
    }
    if (c_.apparentResistivity >= 0) {
      const double rho = Number(f, c_.apparentResistivity);
      text += (rho == NoValue ? std::string("*") : NumberToken(rho)) + " ";
    }
    if (c_.deviation >= 0) {
      const double deviation = Number(f, c_.deviation);
      // A reading without a deviation gets the full weight 1, so it is not lost.
      text +=
          NumberToken(deviation == NoValue ? 1.0 : ErrorWeight(false, deviation, voltage)) + " ";
    }
    for (int k = 1; k <= kWindowSlots; ++k) {
      const int col = c_.window[static_cast<std::size_t>(k)];
      if (col < 0) continue;
      const double m = Number(f, col);
      text += (m == NoValue ? std::string("*") : NumberToken(m)) + " ";
    }
    return true;
  }

  const std::vector<std::string>& lines_;
  ReaderLog& log_;
  AresColumns c_;
  // Number of names in the header, and so the fewest fields a data line may have.
  int headerFields_ = 0;
  double distance_ = 0.0;
  // Centres of the IP windows in seconds, counted from the start of the first window.
  std::vector<double> times_;
};

}  // namespace

AresConversion ConvertAresFile(const std::string& fileName, ReaderLog& log) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    // Leaves ownFormat false, so ReadAresFile treats a file it cannot open like one that is no
    // ARES export.
    log.Fail("the file cannot be opened");
    return {};
  }
  AresConverter converter(*lines, log);
  return converter.Convert();
}

int ReadAresFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const AresConversion conversion = ConvertAresFile(fileName, log);
  if (!conversion.ownFormat) {
    // Not an ARES export: the dispatcher goes on to the Res2dInv readers without a word,
    // and tells this reason only when no reader takes the file.
    ReportRefusal(session, ReaderName(ReaderId::Ares), log.Failure());
    return readresult::Failed;
  }
  // Stays Failed when nothing was converted; Convert has then already logged the reason.
  int result = readresult::Failed;
  if (conversion.converted) {
    result = ReadHandOff(session, conversion.text, log);
    if (result == readresult::Failed) {
      log.Fail("no converted line holds a usable reading");
    } else {
      session.raw.DataFileName = fileName;
      session.host.SetInstrumentName("ARES");
      // Without a pulse length in the file the host's pulse time is not touched.
      if (conversion.pulseTime != NoValue) session.host.SetPulseTime(conversion.pulseTime);
    }
  }
  log.Report(session, ReaderName(ReaderId::Ares));
  return result;
}

}  // namespace qv
