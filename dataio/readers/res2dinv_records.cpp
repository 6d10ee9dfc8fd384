// The data lines of a Res2dInv keyword file: positions by array type, values, IP parts.

#include <cmath>
#include <numbers>
#include <optional>

#include "dataio/readers/reader_fields.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv::res2dinv {

namespace {

// Index order of Record::x and of the arrays StandardArrayPositions returns.
constexpr int C1 = 0, C2 = 1, P1 = 2, P2 = 3;

// These types have the factor n as their third number. The list must agree with the types for
// which StandardValueField returns 3, or the value would be taken for the factor.
bool UsesSeparationFactor(int type) {
  return type == 3 || type == 6 || type == 7 || type == kOffsetPoleDipole;
}

// Makes positions that were calculated in different ways compare equal: 0.1 + 0.2 and 0.3 both
// become 300 / 1000.
double RoundedToMillimetre(double x) {
  return std::nearbyint(x * 1000.0) / 1000.0;
}

// The electrodes of a general-array line: the count m, then (x, z) per electrode in
// the order C1, P1 (m = 2); C1, P1, P2 (m = 3); C1, C2, P1, P2 (m = 4).
int GeneralArrayCount(const arofdoubleM& n) {
  // 0 stands for an unusable count; a number that is not finite also ends there through
  // RoundedInt's fallback.
  const int m = RoundedInt(n[0]);
  return m >= 2 && m <= 4 ? m : 0;
}

// The x values stand at n[1], n[3], n[5] and so on, each followed by its z. For m = 3 they go to
// C1, P1 and P2, and C2 is not touched. The caller must have checked that the line is long enough.
void GeneralArrayPositions(const arofdoubleM& n, int m, Record& r) {
  static const int kTwo[] = {C1, P1};
  static const int kThree[] = {C1, P1, P2};
  static const int kFour[] = {C1, C2, P1, P2};
  const int* slots = m == 2 ? kTwo : m == 3 ? kThree : kFour;
  for (int e = 0; e < m; ++e) r.x[slots[e]] = n[1 + 2 * e];
}

// Reads the data lines of one file into `data`. ReadLine leaves a line out by returning early with
// a note, before anything is added to data.records.
struct LineReader {
  Res2dInvCursor& file;
  const FileHead& head;
  const SharedState& shared;
  const Prescan& scan;
  FileData& data;
  ReaderLog& log;

  void Note(int line, std::string reason) { log.Note(line, std::move(reason), file.Label()); }

  // The IP part of a record: from the data line, or from `own`, the line after it, when
  // the data line ends with the value.
  void ReadIp(const arofdoubleM& n, int v, const std::optional<arofdoubleM>& own, Record& r,
              bool& shortLine) {
    const arofdoubleM& from = own ? *own : n;
    int first = own ? 0 : v + 1;
    // Here the field after the value is the error estimate, so the chargeability comes one field
    // later.
    if (!own && !head.windows && scan.errors) first = v + 2;
    if (head.windows) {
      for (int i = 0; i < shared.windowCount; ++i) {
        const int at = first + i;
        // Pads with NoValue, so every record has windowCount entries and a window keeps its index.
        r.windows.push_back(at < from.Length() ? from[at] : NoValue);
        if (at >= from.Length()) shortLine = true;
      }
    } else if (first < from.Length()) {
      r.chargeability = from[first];
    } else {
      shortLine = true;
    }
  }

  void ReadLine(const std::string& line) {
    // Kept now because reading a separate IP line moves the cursor on, while the notes should name
    // the data line.
    const int lineNo = file.LineNumber();
    std::string bad;
    const auto parsed = StrictNumbers(line, &bad);
    if (!parsed) {
      Note(lineNo, bad + " is no number; left out");
      return;
    }
    const arofdoubleM& n = *parsed;
    if (n.Length() < 2) {
      Note(lineNo, "fewer than two numbers; left out");
      return;
    }
    const bool general = head.type == kGeneralArray;
    const int m = general ? GeneralArrayCount(n) : 0;
    if (general && m == 0) {
      Note(lineNo, "the electrode count must be 2, 3 or 4; left out");
      return;
    }
    // Index of the value, counted from 0. A general-array line with three electrodes has the count
    // and three pairs before it, so v is 7.
    const int v = general ? 2 * m + 1 : StandardValueField(head.type);
    if (n.Length() <= v) {
      Note(lineNo, std::to_string(n.Length()) + " numbers, the value is number " +
                       std::to_string(v + 1) + "; left out");
      return;
    }
    // An IP part on its own line belongs to this reading, used or not.
    std::optional<arofdoubleM> ipLine;
    // The line ends with its value, so the IP part is on the next line. It is taken before the
    // positions are checked; otherwise a reading left out there would leave its IP line to be read
    // as a data line. At the end of the file the part is empty and its values count as missing.
    if (head.ipPart && n.Length() == v + 1) {
      std::string next;
      ipLine = file.Next(next) ? Res2dInvNumbers(next) : arofdoubleM();
    }
    Record r;
    if (general) {
      GeneralArrayPositions(n, m, r);
      // All elevations are checked before the first is added below, so a line that is left out
      // here adds no point to the topography.
      for (int e = 0; e < m; ++e)
        if (!std::isfinite(n[2 + 2 * e]) || std::fabs(n[2 + 2 * e]) >= kLargestPosition) {
          Note(lineNo, "an electrode's elevation is out of range; left out");
          return;
        }
    } else {
      // For the other types n[2] is already the value, so the factor is passed as 0 and not used.
      const double factor = UsesSeparationFactor(head.type) ? n[2] : 0.0;
      r.x = StandardArrayPositions(head.type, head.xLocation != 0, n[0], n[1], factor);
    }
    for (double& x : r.x) {
      if (x == NoValue) continue;
      if (!std::isfinite(x) || std::fabs(x) >= kLargestPosition) {
        Note(lineNo, "an electrode lies off the line; left out");
        return;
      }
      x = RoundedToMillimetre(x);
    }
    // The electrodes stand on the ground whatever the reading: they shape the topography.
    if (general)
      for (int e = 0; e < m; ++e) data.elevations.Add(n[1 + 2 * e], n[2 + 2 * e]);
    r.value = n[v];
    bool shortLine = false;
    // The first section is the value itself; with three sections the loop takes v + 1 and v + 2.
    for (int k = 2; k <= shared.timeSections; ++k) {
      const int at = v + k - 1;
      r.sections.push_back(at < n.Length() ? n[at] : NoValue);
      if (at >= n.Length()) shortLine = true;
    }
    if (scan.errors && v + 1 < n.Length()) r.error = n[v + 1];
    if (head.ipPart) ReadIp(n, v, ipLine, r, shortLine);
    if (r.value == 0.0) {
      Note(lineNo, "the value is 0; left out");
      return;
    }
    if (shortLine)
      Note(lineNo, "the line ends before all its values; the missing ones are left empty");
    // Only readings that are kept widen the range. ReadSurroundings uses it to line up the
    // topography list and to lay a flat water bottom under the line.
    for (double x : r.x)
      if (x != NoValue) data.Include(x);
    data.records.push_back(std::move(r));
  }
};

}  // namespace

// `x` is the midpoint of the array when `centred`, otherwise its leftmost electrode. Slots the
// array does not use stay NoValue, and an unlisted type leaves all four empty.
std::array<double, 4> StandardArrayPositions(int type, bool centred, double x, double a, double n) {
  std::array<double, 4> p{NoValue, NoValue, NoValue, NoValue};
  switch (type) {
    case 1:  // Wenner
      p = centred ? std::array{x - 1.5 * a, x + 1.5 * a, x - 0.5 * a, x + 0.5 * a}
                  : std::array{x, x + 3 * a, x + a, x + 2 * a};
      break;
    case 2:  // pole-pole
      p[C1] = centred ? x - a / 2 : x;
      p[P1] = centred ? x + a / 2 : x + a;
      break;
    case 3:  // dipole-dipole
      // With a = 5 and n = 2, x = 0 at the left end gives C1 0, C2 5, P1 15, P2 20; the same
      // electrodes follow from the midpoint x = 10.
      p = centred ? std::array{x - n * a / 2 - a, x - n * a / 2, x + n * a / 2, x + n * a / 2 + a}
                  : std::array{x, x + a, x + a + n * a, x + 2 * a + n * a};
      break;
    case 4:  // Wenner beta
      p = centred ? std::array{x - 1.5 * a, x - 0.5 * a, x + 0.5 * a, x + 1.5 * a}
                  : std::array{x, x + a, x + 2 * a, x + 3 * a};
      break;
    case 5:  // Wenner gamma
      p = centred ? std::array{x - 1.5 * a, x + 0.5 * a, x - 0.5 * a, x + 1.5 * a}
                  : std::array{x, x + 2 * a, x + a, x + 3 * a};
      break;
    case 6:
    case kOffsetPoleDipole:
      // The sign of n tells on which side the current electrode stands. With x = 0 at the left
      // end, a = 5 and n = 2, C1 is at 0, P1 at 10 and P2 at 15.
      if (n >= 0) {
        const double half = (a + n * a) / 2;
        p[C1] = centred ? x - half : x;
        p[P1] = centred ? x + half - a : x + n * a;
        p[P2] = centred ? x + half : x + n * a + a;
      } else {  // the array mirrored: the current electrode on the far side
        // For n = -2 and a = 5 from x = 0, P2 is at 0, P1 at 5 and C1 at 15: again P1 is the
        // nearer potential electrode, 10 from C1.
        const double m = -n;
        const double half = (a + m * a) / 2;
        p[P2] = centred ? x - half : x;
        p[P1] = p[P2] + a;
        p[C1] = centred ? x + half : x + (m + 1) * a;
      }
      break;
    case 7:  // Wenner-Schlumberger
      // Here n * a is the distance from a current electrode to the nearest potential electrode: a
      // = 2 and n = 3 from x = 0 give C1 0, P1 6, P2 8, C2 14.
      p = centred ? std::array{x - (n + 0.5) * a, x + (n + 0.5) * a, x - a / 2, x + a / 2}
                  : std::array{x, x + 2 * n * a + a, x + n * a, x + n * a + a};
      break;
    case kEquatorialDipoleDipole:
      // Both electrodes of a dipole share one x because the dipoles lie across the line; the
      // offset in y is added when the positions are written.
      p = centred ? std::array{x - a / 2, x - a / 2, x + a / 2, x + a / 2}
                  : std::array{x, x, x + a, x + a};
      break;
    default:
      break;
  }
  return p;
}

// Position and spacing come first, then the factor for the types that have one, then the value.
int StandardValueField(int type) {
  switch (type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case kEquatorialDipoleDipole:
      return 2;
    case 3:
    case 6:
    case 7:
    case kOffsetPoleDipole:
      return 3;
    default:
      return -1;
  }
}

void ReadRecords(Res2dInvCursor& file, const FileHead& head, const SharedState& shared,
                 const Prescan& scan, FileData& data, ReaderLog& log) {
  LineReader reader{file, head, shared, scan, data, log};
  std::string line;
  int taken = 0;
  // The count is tested before a line is taken, so the cursor stops right after the last reading
  // and the topography flag is still unread.
  while (taken < head.count && file.Next(line)) {
    if (IsBlankField(line)) continue;
    // A line that ReadLine leaves out counts as well, since the announced number refers to lines
    // in the file. Blank lines and separate IP lines do not count.
    ++taken;
    reader.ReadLine(line);
  }
  if (taken < head.count)
    log.Note(0,
             "the file ends after " + std::to_string(taken) + " of " + std::to_string(head.count) +
                 " announced data lines",
             file.Label());
}

// Brings the IP values to percent where the file names a kind with a known conversion. It needs
// the values as read from the file, so a second call would scale them again.
void ConvertChargeabilities(const FileHead& head, const SharedState& shared, FileData& data,
                            ReaderLog& log, const std::string& label) {
  if (!head.hasIP) return;
  auto finite = [](double v) { return std::isfinite(v) ? v : NoValue; };
  if (head.windows) {
    // Windows are divided by 10 whatever the unit line says: 25 becomes 2.5.
    for (Record& r : data.records)
      for (double& w : r.windows)
        if (w != NoValue) w = finite(w / 10.0);
    return;
  }
  bool unknownResistivity = false;
  for (Record& r : data.records) {
    double& m = r.chargeability;
    if (m == NoValue) continue;
    switch (head.ipKind) {
      case IpKind::MetalFactor:
        // The metal factor is a conductance ratio: it needs the apparent resistivity.
        if (shared.measurementKind != 0) {
          m = NoValue;
          unknownResistivity = true;
        } else {
          // A metal factor of 1000 at 100 ohm m gives 1e5 / (2 pi * 1e5), about 0.16. This holds
          // only while r.value is an apparent resistivity.
          m = finite(m * r.value / (2.0 * std::numbers::pi * 1e5));
        }
        break;
      case IpKind::Chargeability:
        // The two tests are independent: 25 under "mv/v" alone becomes 2.5, and a unit line with
        // both words divides by 100.
        if (Contains(head.unitLine, "mv/v")) m /= 10.0;
        if (Contains(head.unitLine, "msec")) m /= 10.0;
        break;
      case IpKind::Phase:
        // The phase is taken in milliradians: 10 gives 100 * tan(0.01), about 1.
        m = finite(100.0 * std::tan(m / 1000.0));
        break;
      case IpKind::FrequencyEffect:
      case IpKind::Unknown:
        break;
    }
  }
  // Noted once for the file, not for each reading.
  if (unknownResistivity)
    log.Note(
        0, "metal factors of resistances give no chargeability (no apparent resistivity is known)",
        label);
}

}  // namespace qv::res2dinv
