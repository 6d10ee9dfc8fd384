// The scan of a Res2dInv file and the head before its data lines.

#include <algorithm>
#include <cmath>

#include "dataio/data_table_header.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv::res2dinv {

namespace {

// The largest array type with a position rule of its own.
constexpr int kLastStandardType = 7;
// A parameter line with this many numbers describes IP windows.
constexpr int kWindowLineNumbers = 7;

bool UsablePosition(double v) {
  return std::isfinite(v) && std::fabs(v) < kLargestPosition;
}

std::string Excerpt(const std::string& line) {
  return "\"" + QuotableText(TrimmedField(line), 40) + "\"";
}

// Expects lower-cased text. The tests are not exclusive and a later match overrides an earlier
// one: a line naming both a metal factor and chargeability counts as chargeability.
IpKind KindOfLine(const std::string& lower) {
  IpKind kind = IpKind::Unknown;
  if (Contains(lower, "percent") && Contains(lower, "effect")) kind = IpKind::FrequencyEffect;
  if (Contains(lower, "metal") && Contains(lower, "factor")) kind = IpKind::MetalFactor;
  if (Contains(lower, "charg")) kind = IpKind::Chargeability;
  if (Contains(lower, "phase")) kind = IpKind::Phase;
  return kind;
}

// A "remote" line names the electrodes it places; their two coordinates follow on the
// next line.
void ReadRemoteLine(Res2dInvCursor& file, const std::string& lower, SharedState& shared,
                    ReaderLog& log) {
  const int at = file.LineNumber();
  if (Res2dInvNumbers(lower).Length() >= 2) {
    log.Note(at,
             "a remote electrode's coordinates on its own line are not read; the electrode "
             "is not taken as remote",
             file.Label());
    return;
  }
  std::string next;
  if (!file.Next(next)) return;
  const arofdoubleM n = Res2dInvNumbers(next);
  if (n.Length() < 2 || !UsablePosition(n[0]) || !UsablePosition(n[1])) {
    log.Note(file.LineNumber(),
             "no two coordinates of the remote electrode named on line " + std::to_string(at) +
                 "; it is not taken as remote",
             file.Label());
    return;
  }
  const RemoteElectrode r{n[0], n[1]};
  // The two tests are independent, so a line naming both C2 and P2 puts both at the same place. An
  // electrode not named keeps what an earlier line or file gave it.
  if (Contains(lower, "c2")) shared.remoteC2 = r;
  if (Contains(lower, "p2")) shared.remoteP2 = r;
}

// The IP description: kind, unit and the parameter line that may list windows.
bool ReadIpDescription(Res2dInvCursor& file, SharedState& shared, FileHead& head, ReaderLog& log) {
  std::string kindLine, unitLine, parameters;
  if (!file.Next(kindLine) || !file.NextLower(unitLine) || !file.Next(parameters)) {
    log.Fail(file.Lead() + "the file ends in the description of its IP data");
    return false;
  }
  // The three lines were taken one after another without skipping blanks, so the kind stands two
  // lines above this one.
  const int parameterLine = file.LineNumber();
  head.ipKind = KindOfLine(LowerCaseAscii(kindLine));
  head.hasIP = head.ipKind != IpKind::Unknown;
  head.unitLine = unitLine;
  if (!head.hasIP)
    log.Note(parameterLine - 2,
             "the IP kind " + Excerpt(kindLine) + " is not known; the data are read without IP",
             file.Label());

  for (char& c : parameters)
    if (c == ',' || c == '"') c = ' ';
  const arofdoubleM n = SplitToDoubles(parameters, 0);
  const bool announced = n.Length() >= kWindowLineNumbers;
  // Fewer than seven numbers still go on to the window check when the subtype is already 15, be it
  // from this file's head or from an earlier file of the joined set.
  if (!announced && shared.subtype != kWindowSubtype) return true;
  const int count = n.IsEmpty() ? 0 : RoundedInt(n[0]);
  // The line holds the count, the start time and then one width per window, hence count + 2
  // numbers at least.
  const bool valid = count >= 1 && count <= MaxChannelSlots && n.Length() >= count + 2;
  if (!valid) {
    // A general array of four electrodes may carry the subtype 15 without windows: its
    // IP part is then one chargeability.
    if (!announced) return true;
    log.Fail(file.Where(parameterLine) + "the IP windows: the first number (" +
             FormatValue(n[0], 3, false) + ") must count from 1 to " +
             std::to_string(MaxChannelSlots) + " windows whose widths follow");
    return false;
  }
  head.windows = true;
  shared.subtype = kWindowSubtype;
  shared.windowCount = count;
  shared.windowTimes.clear();
  // Each window is represented by its centre, with the widths laid end to end from the start time.
  // The line "4 100 20 20 40 80 1000" gives the centres 110, 130, 160 and 220.
  double t = n[1];
  for (int i = 1; i <= count; ++i) {
    const double w = n[i + 1];
    shared.windowTimes.push_back(t + w / 2.0);
    t += w;
  }
  // The number after the widths is taken as pulse time only if the last window centre does not lie
  // beyond it; in the example 220 <= 1000, so it is 1000. Otherwise the shared value stays as it
  // was.
  if (n.Length() >= count + 3 && shared.windowTimes.back() <= n[count + 2])
    shared.pulseTime = n[count + 2];
  return true;
}

// The error-estimate block, when the next line that is not blank opens it: the
// caption, the caption of the type (when given) and the type.
bool ReadErrorBlock(Res2dInvCursor& file, FileHead& head, ReaderLog& log) {
  // The block is optional: the end of the file here is no failure, and a line that does not open
  // the block is handed back so that it can be read as the first data line.
  std::string line;
  bool more = file.Next(line);
  while (more && IsBlankField(line)) more = file.Next(line);
  if (!more) return true;
  if (!Contains(LowerCaseAscii(line), "error estimate")) {
    file.Back();
    return true;
  }
  more = file.Next(line);
  while (more && IsBlankField(line)) more = file.Next(line);
  // `more` guards the step back: at the end of the file no line was taken, and `line` still holds
  // the caption. ReadNumber then reports the missing type.
  const std::string lower = LowerCaseAscii(line);
  // "Type of error estimate (0=same unit as data)": its digit is no type.
  if (more && !(Contains(lower, "type") && Contains(lower, "error"))) file.Back();
  std::string reason;
  const std::optional<double> kind = file.ReadNumber("type of error estimate", reason);
  if (!kind) {
    log.Fail(reason);
    return false;
  }
  head.errorBlock = true;
  head.errorKind = RoundedInt(*kind) == 0 ? 0 : 1;
  return true;
}

}  // namespace

// Works on the cursor's line list by index and leaves its reading position alone, so the head can
// still be read from the start. A line is tested against the captions in order and serves the
// first that matches.
bool PrescanFile(const Res2dInvCursor& file, SharedState& shared, Prescan& scan, ReaderLog& log) {
  const std::vector<std::string>& lines = file.Lines();
  auto nextInteger = [&](std::size_t i) {
    if (i + 1 >= lines.size()) return 0;
    const arofdoubleM n = Res2dInvNumbers(lines[i + 1]);
    return n.IsEmpty() ? 0 : RoundedInt(n[0]);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string lower = LowerCaseAscii(lines[i]);
    if (Contains(lower, "error estimate")) {
      scan.errors = true;
      // The lambda gets the caption's index and i then moves to the number's line, which the loop
      // steps over. A caption on the last line yields 0.
      scan.errorKind = nextInteger(i++);
    } else if (Contains(lower, "number of time sections")) {
      const int k = nextInteger(i++);
      if (k > MaxChannelSlots) {
        // i already points at the number's line here; adding 1 turns the index into the line
        // number for the message.
        log.Fail(file.Where(static_cast<int>(i) + 1) + std::to_string(k) +
                 " time sections; at most " + std::to_string(MaxChannelSlots) + " can be read");
        return false;
      }
      shared.timeSections = std::max(0, k);
    } else if (Contains(lower, "separate")) {
      scan.separate = true;
    } else if (Contains(lower, "global") && Contains(lower, "coord")) {
      scan.globalLine = true;
      shared.electrodeLayout = 1;
      std::vector<GlobalPoint> table;
      // Headings are passed over until a line with three numbers; the table then runs to the first
      // line with fewer.
      ++i;
      while (i < lines.size() && Res2dInvNumbers(lines[i]).Length() < 3) ++i;
      for (; i < lines.size(); ++i) {
        const arofdoubleM n = Res2dInvNumbers(lines[i]);
        if (n.Length() < 3) break;
        table.push_back({n[0], n[1], n[2]});
      }
      // A single point cannot give a direction on the map, so such a table is dropped, while
      // globalLine still records that the caption was there.
      scan.global = table.size() >= 2 ? std::move(table) : std::vector<GlobalPoint>();
    }
  }
  return true;
}

// Reads strictly forward, each step relying on the one before having consumed its lines. Values
// for a joined set go to `shared`, those of this file alone to `head`. A failure leaves both
// partly filled, so they are of use only after the outcome Read.
HeadOutcome ReadFileHead(Res2dInvCursor& file, SharedState& shared, FileHead& head,
                         ReaderLog& log) {
  std::string line, reason;
  auto number = [&](std::string_view what) {
    const std::optional<double> v = file.ReadNumber(what, reason);
    if (!v) log.Fail(reason);
    return v;
  };
  // The title is taken off without a look at it; otherwise a number in it would pass for the
  // spacing.
  if (!file.Next(line)) {
    log.Fail(file.Lead() + "the file is empty");
    return HeadOutcome::Damaged;
  }
  if (!number("unit electrode spacing")) return HeadOutcome::Damaged;
  const auto type = number("array type");
  if (!type) return HeadOutcome::Damaged;
  head.type = RoundedInt(*type);
  const int typeLine = file.LineNumber();
  const bool known = (head.type >= 1 && head.type <= kLastStandardType) ||
                     head.type == kEquatorialDipoleDipole || head.type == kOffsetPoleDipole ||
                     head.type == kGeneralArray;
  if (!known) {
    log.Fail(file.Where(typeLine) + "array type " + std::to_string(head.type) +
             " is none of 1 to 8, 10 and 11");
    return HeadOutcome::Refused;
  }
  if (head.type == kEquatorialDipoleDipole || head.type == kOffsetPoleDipole) {
    const auto d =
        number(head.type == kOffsetPoleDipole ? "distance of the current electrode from the line"
                                              : "distance between the two lines");
    if (!d) return HeadOutcome::Damaged;
    shared.offset = *d;
  }
  if (head.type == kGeneralArray) {
    // The save path writes no subtype for readings of mixed electrode counts: the
    // caption of the measurement type follows the array type directly.
    while (file.Next(line) && IsBlankField(line)) {
    }
    const bool captionNext =
        Res2dInvNumbers(line).IsEmpty() && Contains(LowerCaseAscii(line), "type of measurement");
    // Without the caption this line is the subtype, so it goes back for ReadNumber. The caption
    // that follows must then be consumed below, because ReadNumber fails on a line of text without
    // numbers.
    if (!captionNext) {
      file.Back();
      const auto subtype = number("general array subtype");
      if (!subtype) return HeadOutcome::Damaged;
      shared.subtype = RoundedInt(*subtype, -1);
      if (shared.subtype == kOffsetPoleDipole) {
        const auto d = number("distance of the current electrode from the line");
        if (!d) return HeadOutcome::Damaged;
        shared.offset = *d;
      }
      if (!file.Next(line)) {
        log.Fail(file.Lead() + "the file ends before the type of measurement");
        return HeadOutcome::Damaged;
      }
    }
    const auto kind = number("type of measurement");
    if (!kind) return HeadOutcome::Damaged;
    shared.measurementKind = RoundedInt(*kind) == 0 ? 0 : 1;
  }

  bool counted = false;
  bool remoteBlock = false;  // after "Remote electrodes included"
  // Between the array type and the count stand optional lines in any order. The first line left
  // with exactly one number is the count; lines that match nothing are passed over.
  while (file.NextLower(line)) {
    // Must come before the plain "geometric factor" test, which this caption also contains. Its
    // value line is consumed here, since a lone 0 or 1 would otherwise be taken for the number of
    // data points.
    if (Contains(line, "type of geometric factor")) {
      std::string kind;
      if (file.Next(kind)) {
        const arofdoubleM n = Res2dInvNumbers(kind);
        if (n.Length() == 1 && (n[0] == 0 || n[0] == 1)) {
          shared.geometricFactorKind = static_cast<int>(n[0]);
        } else {
          log.Note(file.LineNumber(),
                   "the type of geometric factor " + Excerpt(kind) +
                       " is neither 0 nor 1; the straight distances are taken",
                   file.Label());
        }
      }
      continue;
    }
    const bool namesRemote = Contains(line, "remote");
    // Once a line has named "remote", later lines need only name C2 or P2 to place an electrode.
    if ((namesRemote || remoteBlock) && (Contains(line, "c2") || Contains(line, "p2"))) {
      ReadRemoteLine(file, line, shared, log);
      continue;
    }
    remoteBlock = remoteBlock || namesRemote;
    if (Contains(line, "geometric factor") && Res2dInvNumbers(line).IsEmpty()) {
      // "Exact geometric factor used" gives true; a wording with "not" in it, or without "exact",
      // gives false.
      shared.exactRemoteFactor = Contains(line, "exact") && !Contains(line, "not");
      continue;
    }
    const arofdoubleM n = Res2dInvNumbers(line);
    if (n.Length() == 1) {
      // A number too large for RoundedInt becomes -1 and so fails the same test as a negative
      // count. Zero is accepted.
      head.count = RoundedInt(n[0], -1);
      counted = true;
      if (head.count < 0) {
        log.Fail(file.Where(file.LineNumber()) + "the number of data points " + Excerpt(line) +
                 " is out of range");
        return HeadOutcome::Damaged;
      }
      break;
    }
  }
  if (!counted) {
    log.Fail(file.Lead() + "the file ends before the number of data points");
    return HeadOutcome::Damaged;
  }
  // Set after the loop, so it replaces the layout 1 that a global-coordinate caption may have set
  // in the scan.
  if (head.type == kEquatorialDipoleDipole) shared.electrodeLayout = 2;

  const auto location = number("x-location kind");
  if (!location) return HeadOutcome::Damaged;
  head.xLocation = RoundedInt(*location);
  const auto ip = number("IP flag");
  if (!ip) return HeadOutcome::Damaged;
  // The flag alone decides whether the description is read. An unknown kind keeps ipPart true with
  // hasIP false, so the head still tells that the data lines carry IP fields.
  head.ipPart = RoundedInt(*ip) != 0;
  if (head.ipPart && !ReadIpDescription(file, shared, head, log)) return HeadOutcome::Damaged;
  if (!ReadErrorBlock(file, head, log)) return HeadOutcome::Damaged;
  return HeadOutcome::Read;
}

}  // namespace qv::res2dinv
