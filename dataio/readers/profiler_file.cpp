/*
 * Writes a data set's readings as numbered-electrode text, with observed or calculated
 * resistances, and reads such text back into the session's raw import table. Both writers share
 * the array line and the reading lines but differ in their nodes: the data text lists every
 * electrode, the calculated text only those needed to rebuild the positions. The reader finds its
 * way by how many numbers a line holds, turns the nodes into a position per electrode number, and
 * replaces the numbers of each reading by positions. The raw import is filled last, once at least
 * one reading has been kept.
 */
#include "dataio/readers/profiler_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/point_sets.h"
#include "dataio/reader_table.h"
#include "dataio/reading_acceptance.h"
#include "numeric/array_helpers.h"
#include "numeric/file_table.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The reader's entry of the file table.
constexpr int kFileEntry = 1;
// Positions closer than this are the same (spacings and node positions compared).
constexpr double kSameX = 1e-6;

// ---- Writing

struct Node {
  int number = 0;  // electrode number, from 1
  double x = 0.0;
  double z = 0.0;
};

// The electrode indexes of a reading in file order: M, N, A, B, the absent left out.
std::vector<std::int32_t> ReadingElectrodes(const source& s, int r) {
  // M and N are stored per receiver and may be shorter than the receiver count, which reads as an
  // absent electrode; A and B belong to the source and are the same for all its receivers.
  auto at = [r](const arofintM& a) { return r < a.Length() ? a[r] : NoElectrode; };
  std::vector<std::int32_t> e;
  for (const std::int32_t i : {at(s.mIndex), at(s.nIndex), s.aIndex, s.bIndex})
    if (i != NoElectrode) e.push_back(i);
  return e;
}

// The electrode count of the data set's readings; 0 without readings. Readings of
// different counts are reported: only those of the count found are written.
int ArrayElectrodeCount(const Asource& sources) {
  // Looks at every reading, inactive ones too. When all agree the division at the end is exact: 50
  // readings of 4 electrodes give 200 / 50 = 4.
  long long total = 0;
  long long readings = 0;
  bool mixed = false;
  int first = -1;
  for (const source& s : sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      const int n = static_cast<int>(ReadingElectrodes(s, r).size());
      if (first < 0) first = n;
      mixed |= n != first;
      total += n;
      ++readings;
    }
  if (readings == 0) return 0;
  if (mixed)
    platform::ShowMessage("Mixed electrodes array in data!", platform::MessageKind::Warning);
  return static_cast<int>(total / readings);
}

// Four electrodes give 0, as does any count other than 2 or 3, including the 0 of a data set
// without readings.
int ArrayCode(int electrodeCount) {
  return electrodeCount == 2 ? 2 : electrodeCount == 3 ? 1 : 0;
}

// Five numbers on one line: ReadProfileRFile recognises the array line by its having at least
// four.
std::string SecondLine(const ProfileRContent& c, int electrodeCount) {
  return std::to_string(c.electrodes.Length()) + " " + FormatValue(c.lastZNode, 1, true) + " " +
         FormatValue(c.halfspaceValue, 1, true) + " 1 " +
         std::to_string(ArrayCode(electrodeCount)) + "\n";
}

bool ElectrodeIndexValid(const elecarray& electrodes, std::int32_t e) {
  return e >= 0 && e < electrodes.Length();
}

// The reading lines (with their count first) of the readings that are written.
std::string Readings(const ProfileRContent& c, int electrodeCount, bool observed) {
  std::string lines;
  int written = 0;
  for (const source& s : c.sources)
    for (int r = 0; r < ReceiverCount(s) && r < s.receivers.Length(); ++r) {
      const std::vector<std::int32_t> e = ReadingElectrodes(s, r);
      const arofdoubleM& values = observed ? s.resObs : s.dvCalc;
      // A value list shorter than the receivers yields the no-value mark, and the reading is then
      // left out below.
      const double resistance = r < values.Length() ? values[r] : NoValue;
      // A reading without a stored weight gets the no-value mark, not 0, so it is not taken for
      // one that was switched off.
      const double weight = r < s.weight.Length() ? s.weight[r] : NoValue;
      if (!s.receivers[r].activeRes || weight == 0.0 ||
          static_cast<int>(e.size()) != electrodeCount || resistance == NoValue)
        continue;
      if (!std::all_of(e.begin(), e.end(),
                       [&](std::int32_t i) { return ElectrodeIndexValid(c.electrodes, i); }))
        continue;
      // Counted only after all checks, so the written numbers run from 1 without gaps and the last
      // one equals the count put in front.
      std::string line = std::to_string(++written);
      for (const std::int32_t i : e) line += " " + std::to_string(i + 1);
      lines += line + " " + FormatValue(resistance, 2, true) + "\n";
    }
  return std::to_string(written) + "\n" + lines;
}

// Keeps the first and last electrode and those where the spacing changes, since positions between
// nodes can be interpolated by number. Electrodes at 0, 5, 10, 20 and 30 reduce to the nodes 1, 3
// and 5. Topography points inside the line add the electrode nearest to them.
std::vector<Node> ReducedNodes(const ProfileRContent& c) {
  const elecarray& el = c.electrodes;
  const int n = el.Length();
  std::vector<Node> nodes;
  if (n == 0) return nodes;
  nodes.push_back({1, el[0].x});
  for (int i = 1; i + 1 < n; ++i) {
    const double previous = el[i].x - el[i - 1].x;
    const double next = el[i + 1].x - el[i].x;
    if (std::fabs(next - previous) > kSameX) nodes.push_back({i + 1, el[i].x});
  }
  if (n > 1) nodes.push_back({n, el[n - 1].x});

  const arofcomplexM& topo = c.topoPoints;
  // With fewer than two points there is nothing to interpolate, and all heights stay 0.
  if (topo.Length() >= 2) {
    const double left = el[0].x;
    const double right = el[n - 1].x;
    for (const complex& p : topo) {
      const bool listed = std::any_of(nodes.begin(), nodes.end(), [&](const Node& q) {
        return std::fabs(q.x - p.re) <= kSameX;
      });
      // Points on or beyond the end electrodes add no node, nor do points at a place already
      // listed.
      if (listed || !(p.re > left && p.re < right)) continue;
      int nearest = 0;
      for (int i = 1; i < n; ++i)
        if (std::fabs(el[i].x - p.re) < std::fabs(el[nearest].x - p.re)) nearest = i;
      // Two points can share one nearest electrode. A number listed twice would make
      // ElectrodePositions reject the nodes when the text is read.
      const bool numbered = std::any_of(nodes.begin(), nodes.end(),
                                        [&](const Node& q) { return q.number == nearest + 1; });
      // The node takes the electrode's own x, not the point's, so that number and position still
      // belong together.
      if (!numbered) nodes.push_back({nearest + 1, el[nearest].x});
    }
    // Interpolation needs the points in order of x; sorting a copy leaves the data set's own order
    // alone.
    arofcomplexM sorted = CopyComplexes(topo);
    SortPointsByX(sorted);
    for (Node& q : nodes) {
      // Nodes outside the topography take the height of its nearest end instead of an extrapolated
      // one.
      if (q.x < sorted[0].re) {
        q.z = sorted[0].im;
      } else if (q.x > sorted[sorted.Length() - 1].re) {
        q.z = sorted[sorted.Length() - 1].im;
      } else {
        q.z = InterpolatePairs(sorted, q.x);
      }
    }
  }
  // The nodes from the topography were appended behind the last electrode, so the number order has
  // to be restored.
  std::sort(nodes.begin(), nodes.end(),
            [](const Node& a, const Node& b) { return a.number < b.number; });
  return nodes;
}

// ---- Reading

// The lines of the file; a lone CR ends a line too.
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  TextFile file;
  AssignTextFileW(file, fileName, kFileEntry);
  ResetTextW(file, kFileEntry);
  const bool open = file.IsOpen();
  std::string line;
  while (open && file.ReadLine(line)) {
    std::size_t start = 0;
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', start)) {
      lines.push_back(line.substr(start, cr - start));
      start = cr + 1;
    }
    // For "abc" with a trailing CR the loop has already stored "abc" and nothing is left to add.
    // An empty line has start 0 and is stored, which keeps the line numbers in messages right.
    if (start < line.size() || start == 0) lines.push_back(line.substr(start));
  }
  CloseTextW(file, kFileEntry);
  return open;
}

// A whole number from 1 to the largest electrode number, or 0.
int ElectrodeNumber(double v) {
  // The negated range test also turns away NaN, and it comes before the cast, which would be
  // undefined for a number too large for int.
  if (!(v >= 1.0 && v <= kMaxProfileRElectrode) || v != std::floor(v)) return 0;
  return static_cast<int>(v);
}

// The x of every electrode number from 1 to the last node's, interpolated linearly by
// number between the nodes; numbers up to the first node's take its x. Empty when the
// nodes are not usable.
std::vector<double> ElectrodePositions(std::vector<Node> nodes) {
  // The list must not be empty. Sorting allows nodes in any order in the file and brings equal
  // numbers next to each other, where they are found before they could cause a division by zero.
  std::sort(nodes.begin(), nodes.end(),
            [](const Node& a, const Node& b) { return a.number < b.number; });
  for (std::size_t k = 1; k < nodes.size(); ++k)
    if (nodes[k].number == nodes[k - 1].number) return {};
  // Indexed by electrode number, so slot 0 is unused and the size is the last number plus one.
  std::vector<double> x(static_cast<std::size_t>(nodes.back().number) + 1, NoValue);
  for (int e = 1; e <= nodes.front().number; ++e) x[e] = nodes.front().x;
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    const Node& a = nodes[k - 1];
    const Node& b = nodes[k];
    // With node 1 at 0 and node 3 at 10, electrode 2 lies at 0 + 10 * 1 / 2 = 5, and electrode 3
    // lands on its node.
    for (int e = a.number + 1; e <= b.number; ++e)
      x[e] = a.x + (b.x - a.x) * (e - a.number) / static_cast<double>(b.number - a.number);
  }
  return x;
}

// The numbers of a reading line in the order j, M, N, A, B, R (absent: 0).
std::array<double, 6> ReadingFields(const arofdoubleM& v) {
  // Needs at least four numbers. Four are read as j, M, A, R and five as j, M, N, A, R; from six
  // on the first six are used and the rest ignored.
  switch (v.Length()) {
    case 4:
      return {v[0], v[1], 0, v[2], 0, v[3]};
    case 5:
      return {v[0], v[1], v[2], v[3], 0, v[4]};
    default:
      return {v[0], v[1], v[2], v[3], v[4], v[5]};
  }
}

}  // namespace

// Every electrode becomes a node here, and a line with the RMS value stands between the nodes and
// the readings; the calculated text has no such line.
std::string ProfileRDataText(const ProfileRContent& c) {
  const int count = ArrayElectrodeCount(c.sources);
  std::string text = "Import from Quarvelin\n" + SecondLine(c, count);
  text += std::to_string(c.electrodes.Length()) + "\n";
  // Heights up: the mesh counts depths down (0.0 - z: no "-0" for a surface at 0).
  for (int i = 0; i < c.electrodes.Length(); ++i)
    text += std::to_string(i + 1) + " " + FormatValue(c.electrodes[i].x, 1, true) + " " +
            FormatValue(0.0 - c.electrodes[i].zMesh, 1, true) + "\n";
  text += DefaultRealText(c.minRMS) + "\n";
  return text + Readings(c, count, true);
}

std::string ProfileRCalculatedText(const ProfileRContent& c) {
  const int count = ArrayElectrodeCount(c.sources);
  std::string text = "Imported from Tamberlin\n" + SecondLine(c, count);
  const std::vector<Node> nodes = ReducedNodes(c);
  text += std::to_string(nodes.size()) + "\n";
  for (const Node& q : nodes)
    text += std::to_string(q.number) + " " + FormatValue(q.x, 1, true) + " " +
            FormatValue(q.z, 1, true) + "\n";
  return text + Readings(c, count, false);
}

bool WriteProfileRData(const std::string& fileName, const ProfileRContent& content) {
  return platform::WriteFileReplacing(fileName, ProfileRDataText(content));
}

bool WriteProfileRCalculated(const std::string& fileName, const ProfileRContent& content) {
  return platform::WriteFileReplacing(fileName, ProfileRCalculatedText(content));
}

// Returns Failed after reporting the reason, or Data. Nothing is stored in session.raw before the
// last check has passed.
int ReadProfileRFile(ImportSession& session, const std::string& fileName) {
  auto refuse = [&](const std::string& reason) {
    ReportRefusal(session, ReaderName(ReaderId::ProfileR), reason);
    return readresult::Failed;
  };
  std::vector<std::string> lines;
  if (!ReadLines(fileName, lines)) return refuse("the file cannot be opened");
  // Index of the next line, from 0. Once a line has been taken with next++, the same value is that
  // line's number counted from 1, which is why the messages use it unchanged.
  std::size_t next = 1;  // the title is skipped
  auto numbersOf = [&](std::size_t k) { return SplitToDoubles(lines[k], 0); };
  // Lines up to one with at least four numbers (the array line), then up to one with
  // exactly one number (the node count).
  while (next < lines.size() && numbersOf(next).Length() < 4) ++next;
  if (next++ >= lines.size()) return refuse("no line of four or more numbers (the array line)");
  while (next < lines.size() && numbersOf(next).Length() != 1) ++next;
  if (next >= lines.size()) return refuse("no line with the number of nodes after the array line");
  // ElectrodeNumber serves as the check for a whole number of at least 1, so at least one node is
  // read and ElectrodePositions never gets an empty list.
  const double declared = numbersOf(next++)[0];
  // Every node takes a line of its own: a count beyond the lines left is damage.
  if (ElectrodeNumber(declared) == 0 || declared > static_cast<double>(lines.size() - next))
    return refuse("line " + std::to_string(next) + ": the number of nodes (" +
                  FormatValue(declared, 3, false) + ") is out of range for the lines that follow");

  std::vector<Node> nodes;
  arofcomplexM topography;
  while (nodes.size() < static_cast<std::size_t>(declared)) {
    while (next < lines.size() && numbersOf(next).Length() != 3) ++next;
    if (next >= lines.size())
      return refuse("the file ends after " + std::to_string(nodes.size()) + " of " +
                    std::to_string(static_cast<long long>(declared)) + " nodes");
    // Only lines of exactly three numbers are taken as nodes; the loop above passes over others in
    // between.
    const arofdoubleM v = numbersOf(next++);
    const int number = ElectrodeNumber(v[0]);
    if (number == 0 || !std::isfinite(v[1]) || !std::isfinite(v[2]))
      return refuse("line " + std::to_string(next) + ": no node number and position");
    nodes.push_back({number, v[1], v[2]});
    topography.Append(complex{v[1], v[2]});
  }
  const std::vector<double> x = ElectrodePositions(nodes);
  if (x.empty()) return refuse("no node carries an electrode");
  // The highest electrode number the nodes cover; slot 0 of x is not an electrode.
  const int last = static_cast<int>(x.size()) - 1;

  ararofdoubleM table;
  LeftOutReadings leftOut;
  for (; next < lines.size(); ++next) {
    const arofdoubleM v = numbersOf(next);
    // This also passes over the RMS value and the reading count, which stand alone on their lines.
    if (v.Length() < 4) continue;
    const std::array<double, 6> f = ReadingFields(v);
    // M, N, A, B: absent (0) or an electrode that a node covers.
    std::array<int, 4> e{};
    bool usable = true;
    for (int k = 0; k < 4; ++k) {
      const double number = f[k + 1];
      e[k] = number == 0 ? 0 : ElectrodeNumber(number);
      // A 0 means that the electrode is absent and is allowed; a fraction, a negative number or
      // one beyond the last node makes the reading unusable.
      usable &= number == 0 || (e[k] != 0 && e[k] <= last);
    }
    // M and A have to be there, while N and B may be absent, as in pole arrays.
    usable &= e[0] != 0 && e[2] != 0;
    if (!usable) {
      ++leftOut.badPosition;
      continue;
    }
    arofdoubleM row(SyntheticRowWidth, NoValue);
    auto position = [&x](int number) { return number == 0 ? NoValue : x[number]; };
    // e is ordered M, N, A, B, so the current electrodes come from slots 2 and 3 and the potential
    // ones from 0 and 1.
    row[rawcol::C1] = position(e[2]);
    row[rawcol::C2] = position(e[3]);
    row[rawcol::P1] = position(e[0]);
    row[rawcol::P2] = position(e[1]);
    row[rawcol::Resistance] = f[5];
    row[rawcol::Weight] = 1.0;
    const ReadingVerdict verdict = JudgeReading(row, false);
    CountLeftOut(leftOut, verdict);
    if (verdict == ReadingVerdict::Kept) table.Append(row);
  }
  if (table.IsEmpty()) {
    std::string reason = "no line after the nodes holds a usable reading";
    if (leftOut.Total() > 0) reason += " (" + LeftOutText(leftOut) + " left out)";
    return refuse(reason);
  }

  RawImport& raw = session.raw;
  raw.TopoPoints = topography;
  raw.RawDataTable = table;
  raw.HasIP = false;
  raw.DataFileName = fileName;
  // Added to the counts already in the session, not put in their place.
  raw.LeftOut.badPosition += leftOut.badPosition;
  raw.LeftOut.unexplainedSign += leftOut.unexplainedSign;
  raw.LeftOut.impossibleValue += leftOut.impossibleValue;
  raw.LeftOut.impossiblePosition += leftOut.impossiblePosition;
  return readresult::Data;
}

}  // namespace qv
