/*
 * Turns electrode records into the text of several instrument formats and saves it. SaveSequence
 * asks SequenceFileNames for the targets, builds one text per name, and only then writes the
 * files. A second name stands for the further cable positions, whose text leaves out the records
 * that RollAlongRecords finds already measured. The text builders share no state; they differ in
 * how they number electrodes, mark unused ones and order the pairs, so a rule of one format must
 * not be carried over to another.
 */
#include "survey/sequence_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "survey/survey_design.h"

namespace qv {

namespace {

constexpr const char* kEol = "\r\n";
// Also heads the Multimax roll-along file, so a change here reaches both formats.
constexpr const char* kSyscalHeader = "#  A   B   M   N";

bool AllUsed(const SequenceRecord& r) {
  return r[0] >= 0 && r[1] >= 0 && r[2] >= 0 && r[3] >= 0;
}

// The sign test of the MAE layouts: the geometric sum of a four-electrode record below 0.
bool NegativeSum(const SequenceRecord& r) {
  // A record with an unused electrode counts as not negative, so the MAE layouts never swap a pair
  // because of it.
  if (!AllUsed(r)) return false;
  auto inv = [](int p, int q) { return 1.0 / std::abs(p - q); };
  // For A B M N = 0 1 2 3 this is 1/2 - 1/3 - 1 + 1/2 = -1/3, a negative sum.
  const double s = inv(r[0], r[2]) - inv(r[0], r[3]) - inv(r[1], r[2]) + inv(r[1], r[3]);
  return 1 / s < 0;
}

std::string Number(int value) {
  return std::to_string(value);
}

// The shortest text that reads back as the spacing in use.
std::string SpacingText(double spacing) {
  // Without a precision argument to_chars gives the shortest round-trip form, independent of the
  // locale; 64 characters are more than any double needs in that form.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, spacing);
  return std::string(buffer, result.ptr);
}

void Line(std::string& out, const std::string& text) {
  out += text + kEol;
}

}  // namespace

// A record at the next position repeats an earlier one when the same record, moved up by the
// shift, is in the pattern. So each record is moved down by the shift and the results are looked
// up. With a shift of 24, the record 24 25 26 27 becomes 0 1 2 3, and 0 1 2 3 is left out if the
// pattern holds it. A shift of 0 makes every record match itself and the result is empty.
std::vector<SequenceRecord> RollAlongRecords(const std::vector<SequenceRecord>& records,
                                             int cableShift) {
  std::set<SequenceRecord> measured;
  for (SequenceRecord q : records) {
    // The mark -1 stays as it is; shifted along, it would no longer equal the -1 of the records
    // compared later. The loop works on a copy, so the caller's records keep their indices.
    for (int& e : q)
      if (e >= 0) e -= cableShift;
    measured.insert(q);
  }
  std::vector<SequenceRecord> out;
  for (const SequenceRecord& r : records)
    if (!measured.count(r)) out.push_back(r);
  return out;
}

// Numbers the records from 1 but writes the electrodes as they are stored, from 0 and with -1 for
// unused, unlike the formats that add 1.
std::string SyscalText(const std::vector<SequenceRecord>& records) {
  std::string out;
  Line(out, kSyscalHeader);
  for (size_t i = 0; i < records.size(); ++i) {
    std::string line = Number(static_cast<int>(i + 1));
    for (int e : records[i]) line += " " + Number(e);
    Line(out, line);
  }
  return out;
}

// The main file holds bare records; the roll-along variant adds the Syscal header and record
// numbers from 1. Electrodes stay numbered from 0 in both.
std::string MultimaxText(const std::vector<SequenceRecord>& records, bool rollAlong) {
  std::string out;
  if (rollAlong) Line(out, kSyscalHeader);
  for (size_t i = 0; i < records.size(); ++i) {
    std::string line = rollAlong ? Number(static_cast<int>(i + 1)) + " " : "";
    // An unused electrode is written as 255, so 0 -1 4 -1 gives "0 255 4 255".
    for (int t = 0; t < 4; ++t)
      line += (t ? " " : "") + Number(records[i][t] < 0 ? 255 : records[i][t]);
    Line(out, line);
  }
  return out;
}

std::string MaeText(const std::vector<SequenceRecord>& records) {
  std::string out;
  // Electrodes count from 1 here, and the unused mark must be tested before 1 is added, or -1
  // would come out as electrode 0.
  auto num = [](int e) { return Number(e < 0 ? -1000 : e + 1); };
  for (const SequenceRecord& r : records) {
    // Exchanging A and B turns the sign of the sum: 0 1 2 3 has -1/3 and is written "2;1;3;4",
    // whose sum is +1/3.
    const bool swap = NegativeSum(r);
    const int a = swap ? r[1] : r[0], b = swap ? r[0] : r[1];
    Line(out, num(a) + ";" + num(b) + ";" + num(r[2]) + ";" + num(r[3]));
  }
  return out;
}

// Differs from MaeText in two ways: an unused electrode is put first in its pair with a mark that
// depends on the pair, and a negative sum exchanges M and N instead of A and B. The record 0 1 2 3
// gives "1;2;4;3".
std::string MaeSecondLayoutText(const std::vector<SequenceRecord>& records) {
  std::string out;
  for (const SequenceRecord& r : records) {
    std::string line;
    // The unused electrode is -1, so the maximum is the one in use: A = 5 with B unused gives
    // "-1000;6;".
    if (r[0] < 0 || r[1] < 0)
      line = "-1000;" + Number(std::max(r[0], r[1]) + 1) + ";";
    else
      line = Number(r[0] + 1) + ";" + Number(r[1] + 1) + ";";
    // The potential pair carries a positive mark: M = 7 with N unused gives "1000;8".
    if (r[2] < 0 || r[3] < 0)
      line += "1000;" + Number(std::max(r[2], r[3]) + 1);
    else if (NegativeSum(r))
      line += Number(r[3] + 1) + ";" + Number(r[2] + 1);
    else
      line += Number(r[2] + 1) + ";" + Number(r[3] + 1);
    Line(out, line);
  }
  return out;
}

std::string PasiText(const SequenceSource& s) {
  static const char* kMethods[] = {"Pole-Pole", "Pole-Dipole",  "Dipole-Dipole",
                                   "Wenner",    "Schlumberger", "Gradient"};
  static const char* kSequences[] = {"AM", "AMN", "ABMN", "AMNB", "AMNB", "AMNB"};
  // Keeps the index inside the six-entry tables; a type above 5 is written as Gradient and one
  // below 0 as Pole-Pole.
  const int type = std::clamp(s.arrayType, 0, 5);
  const int ne = s.electrodeCount;
  const std::string count = Number(static_cast<int>(s.records.size()));
  std::string out;
  // The literals are wrapped in std::string because a braced list in a range-for needs one element
  // type. The electrode number at the end counts the remote electrodes too: with 48 on the cable
  // it is 50 for pole-pole, 49 for pole-dipole and 48 otherwise.
  for (const std::string& text : {std::string("*** Do not manually edit the GPD file ***"),
                                  std::string("Format\tGeophysics_PASI_Data_Format_GPD"),
                                  std::string("GPD_version\t2"),
                                  std::string("Creation_date\tTBD"),
                                  std::string("Last_modification_date\tTBD"),
                                  std::string("Type\tAutomatic"),
                                  "Method\tTOM - " + std::string(kMethods[type]),
                                  "Electrodes_sequence\t" + std::string(kSequences[type]),
                                  std::string("Standard_electrodes_position\tStandard"),
                                  "Measures_number\t" + count,
                                  std::string("Measures_done\t0"),
                                  std::string("Measurements_unit\t[m]"),
                                  std::string("Longitude_O\tTBD"),
                                  std::string("Latitude_O\tTBD"),
                                  std::string("Altitude_O\tTBD"),
                                  std::string("Azimut_X\tTBD"),
                                  "Electrodes_distance [m]\t" + SpacingText(s.spacing),
                                  std::string("Levels_number\tTBD"),
                                  std::string("n\tTBD"),
                                  "Electrodes_number\t" + Number(ne + (type == kPolePole     ? 2
                                                                       : type == kPoleDipole ? 1
                                                                                             : 0))})
    Line(out, text);
  for (const char* text :
       {"Topological_Information\tLinear X", "Note\tTBD", "Spare_1\tNA", "Spare_2\tNA",
        "Spare_3\tNA", "Infinite_electrode\tLast electrode/s", "Sigma_max\t5.00", "Frequency\t62.5",
        "Max_retry\t3", "Max_phase\t45", "Multiple_acquisition\tfalse", "Multiple_interval\t120",
        "Multiple_number\t10", "Logical - Physical electrodes mapping",
        "Logical_id\tMpx_id\tElectrodes_id\tX_position\tY_position\tZ_position"})
    Line(out, text);
  // Positions start at one spacing, not at 0: with 48 electrodes at 5 m they run from 5 to 240.
  for (int n = 1; n <= ne; ++n)
    Line(out, Number(n) + "\t1\t" + Number(n) + "\t" + FormatValue(n * s.spacing, 0, true) +
                  "\t0.00\t0.00");
  // Remote electrodes take the ids after the cable's last one and have no position. These rows
  // must agree with the electrode number above and with the ids used in the measures list below.
  if (type == kPolePole || type == kPoleDipole)
    Line(out, Number(ne + 1) + "\t1\t" + Number(ne + 1) + "\tNA\tNA\tNA");
  if (type == kPolePole) Line(out, Number(ne + 2) + "\t1\t" + Number(ne + 2) + "\tNA\tNA\tNA");
  Line(out, "Measures_list\t" + count);
  Line(out,
       "#\tA\tB\tM\tN\tR[Ohm]\tRho[Ohm/"
       "m]\tSigma[%]\tdVmn[V]\tIab[A]\tSP[V]\tIP[ms]\tK\tTime\tLongitude\tLatitude");
  for (size_t i = 0; i < s.records.size(); ++i) {
    const SequenceRecord& r = s.records[i];
    // Maps a stored index to an id of the table above. With 48 electrodes an unused B becomes 49
    // in pole-pole and pole-dipole, and an unused N becomes 50 in pole-pole; other unused
    // electrodes become 0.
    auto id = [&](int t) {
      if (r[t] >= 0) return Number(r[t] + 1);
      if (t == 1 && (type == kPolePole || type == kPoleDipole)) return Number(ne + 1);
      if (t == 3 && type == kPolePole) return Number(ne + 2);
      return Number(0);
    };
    Line(out, Number(static_cast<int>(i + 1)) + "\t" + id(0) + "\t" + id(1) + "\t" + id(2) + "\t" +
                  id(3) + "\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-");
  }
  return out;
}

// Writes one Measure per current pair, with up to the channel count of receiver pairs below it.
// Each record not yet written starts a group and collects later records with the same A and B
// whose receivers lie on the same side. SaveSequence passes the whole source for this format, so
// the roll-along filter is applied here.
std::string AbemText(const SequenceSource& s, bool rollAlong) {
  static const char* kNames[] = {"PolePole", "PoleDipole",   "DipoleDipole",
                                 "Wenner",   "Schlumberger", "Gradient"};
  static const int kCodes[] = {2, 6, 3, 1, 7, 15};
  const int type = std::clamp(s.arrayType, 0, 5);
  // At least 1, so a group can hold its first record; a value of 1 gives every record its own
  // Measure.
  const size_t channels = static_cast<size_t>(std::clamp(s.channels, 1, 20));
  // In the roll-along file the repeats of the previous position are left out before
  // grouping, so that no group is left empty.
  const std::vector<SequenceRecord> records =
      rollAlong ? RollAlongRecords(s.records, s.cableShift) : s.records;
  std::string out;
  Line(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  Line(out, "<Protocol>");
  Line(out, "<Name> " + std::string(kNames[type]) + " </Name>");
  Line(out, "<Description> A description of the protocol can be written here </Description>");
  Line(out, "<Arraycode> " + Number(kCodes[type]) + " </Arraycode>");
  Line(out, "<SpreadFile> ????.xml </SpreadFile>");
  Line(out, "<Sequence>");
  Line(out, "");
  // Compares the highest receiver index with the highest current index, 1 above and -1 below. With
  // A B = 5 4, receivers 6 7 give 1 and 2 3 give -1, so the two never share a Measure.
  auto side = [](const SequenceRecord& r) {
    const int p = std::max(r[2], r[3]), c = std::max(r[0], r[1]);
    return p > c ? 1 : p < c ? -1 : 0;
  };
  // Gives the plotting point of a record in electrode indices, not metres: x along the cable and z
  // as a depth measure. Pole-pole with A = 0 and M = 4 gives x = 2 and z = 2. The pole cases leave
  // out the unused electrodes, whose -1 would shift the result.
  auto focus = [type](const SequenceRecord& r) {
    const double a = r[0], b = r[1], m = r[2], n = r[3];
    switch (type) {
      case kPolePole:
        return std::pair{(a + m) / 2, std::fabs(a - m) / 2};
      case kPoleDipole: {
        const double x = (m + n) / 2;
        return std::pair{x, std::fabs(a - x)};
      }
      case kDipoleDipole:
        return std::pair{(a + b + m + n) / 4, std::fabs((a + b) / 2 - (m + n) / 2)};
      case kWenner: {
        // The far end is B or N depending on the electrode order, so the larger is taken: A M N B
        // = 0 1 2 3 gives 1.5 and 1.5.
        const double far = std::max(b, n);
        return std::pair{(a + far) / 2, std::fabs(a - far) / 2};
      }
      case kSchlumberger:
        return std::pair{(a + b) / 2, std::fabs(a - b) / 2};
      default: {
        const double x = (m + n) / 2;
        // Distance to the nearer current electrode: A = 0, B = 10, M = 2, N = 3 gives min(2.5,
        // 7.5) = 2.5.
        return std::pair{x, std::min(std::fabs(a - x), std::fabs(b - x))};
      }
    }
  };
  std::vector<bool> written(records.size(), false);
  for (size_t i = 0; i < records.size(); ++i) {
    if (written[i]) continue;
    const SequenceRecord& seed = records[i];
    std::vector<size_t> group{i};
    // Looks through all later records, not just neighbours, until the channels are full. Ten
    // matching records with 8 channels give a Measure of 8 and, from the ninth as new seed, one of
    // 2.
    for (size_t j = i + 1; j < records.size() && group.size() < channels; ++j)
      if (!written[j] && records[j][0] == seed[0] && records[j][1] == seed[1] &&
          side(records[j]) == side(seed))
        group.push_back(j);
    Line(out, "<Measure>");
    // The higher electrode comes first, counted from 1. An unused one turns from -1 into 0, so A =
    // 5 without B gives "6 0"; the receivers below follow the same rule.
    Line(out, "<Tx> " + Number(std::max(seed[0], seed[1]) + 1) + " " +
                  Number(std::min(seed[0], seed[1]) + 1) + "</Tx>");
    for (size_t j : group) {
      written[j] = true;
      const SequenceRecord& r = records[j];
      const auto [x, z] = focus(r);
      Line(out, "<Rx>");
      Line(out, Number(std::max(r[2], r[3]) + 1) + " " + Number(std::min(r[2], r[3]) + 1));
      Line(out, "<Focus>");
      Line(out, "<X> " + DefaultRealText(x) + " </X>");
      Line(out, "<Z> " + DefaultRealText(z) + " </Z>");
      Line(out, "</Focus>");
      Line(out, "</Rx>");
    }
    Line(out, "</Measure>");
  }
  Line(out, "</Sequence>");
  Line(out, "</Protocol>");
  return out;
}

// Packs records with the same current pair into shared command lines of up to nine potential
// electrodes and eight channels. Records are first copied with ordered pairs and sorted, since the
// grouping compares neighbours only. For currents 0 1 and potential pairs 2 3 and 3 4 the line is
// "2,1,3,4,5,0,0,0,0,0,0,12".
std::string AgiText(const SequenceSource& s) {
  static const char* kHeaders[6][6] = {
      {"progID=POL-POL", "type=R", "arraytype=5", "Binf=1", "Ninf=1", "MUX=1"},
      {"progID=POL-DIP", "type=R", "arraytype=4", "Binf=1", "Ninf=0", "MUX=1"},
      {"progID=DIP-DIP", "type=R", "arraytype=3", "Binf=0", "Ninf=0", "MUX=1"},
      {"progID=WENNER", "type=R", "arraytype=2", "Binf=0", "Ninf=0", "MUX=1"},
      {"progID=SHCLUMBERGER", "type=R", "arraytype=6", "Binf=0", "Ninf=0", "MUX=1"},
      {"progID=GRADIENT", "type=R", "arraytype=z", "Binf=0", "Ninf=0", "MUX=1"}};
  const int type = std::clamp(s.arrayType, 0, 5);
  // One record with each pair in ascending order, so an unused electrode, -1, comes first in its
  // pair.
  struct Copy {
    int a1, a2, p1, p2;
  };
  std::vector<Copy> copies;
  copies.reserve(s.records.size());
  int largest = -1;
  for (const SequenceRecord& r : s.records) {
    // Schlumberger records exchange the roles of the pairs: M N is written as the current pair and
    // A B as the potential pair. Expansions around one M N can then share a line.
    const bool inner = type == kSchlumberger;
    const int c1 = inner ? r[2] : r[0], c2 = inner ? r[3] : r[1];
    const int q1 = inner ? r[0] : r[2], q2 = inner ? r[1] : r[3];
    copies.push_back({std::min(c1, c2), std::max(c1, c2), std::min(q1, q2), std::max(q1, q2)});
    for (int e : r) largest = std::max(largest, e);
  }
  // The current pair leads, which brings equal pairs together; p1 then puts potential pairs in
  // cable order, so that a pair can start where the one before ended.
  std::stable_sort(copies.begin(), copies.end(), [](const Copy& x, const Copy& y) {
    if (x.a2 != y.a2) return x.a2 < y.a2;
    if (x.a1 != y.a1) return x.a1 < y.a1;
    return x.p1 < y.p1;
  });

  std::string out;
  Line(out, ";Automatically created command file");
  Line(out, ":header");
  for (const char* text : kHeaders[type]) Line(out, text);
  Line(out, "");
  Line(out, ":geometry");
  // Commands name electrodes by index + 1, so the geometry runs to the largest index used.
  for (int k = 0; k <= largest; ++k)
    Line(out, Number(k + 1) + "," + FormatValue(k * s.spacing, 1, true) + ",0.00");
  Line(out, "");
  Line(out, ":commands");
  Line(out, ";A,B,P1,P2,P3,P4,P5,P6,P7,P8,P9,channels");

  const bool polePole = type == kPolePole;
  std::string line;
  std::vector<int> channels;
  // slots counts the potential columns filled in the open line, group numbers the current pairs as
  // they change, and openGroup is the group that line belongs to.
  int slots = 0, openGroup = -1, group = -1;
  const Copy* previous = nullptr;
  // Pads the potential columns to nine and appends the channel numbers without separators, which
  // stays readable only because none exceeds 8. With no open line it does nothing.
  auto finish = [&] {
    if (channels.empty()) return;
    for (int t = slots; t < 9; ++t) line += "0,";
    for (int c : channels) line += Number(c);
    Line(out, line);
    line.clear();
    channels.clear();
    slots = 0;
  };
  auto open = [&](const Copy& c) {
    finish();
    openGroup = group;
    channels = {1};
    line = Number(c.a2 + 1) + "," + Number(c.a1 + 1) + ",";
    if (polePole) {
      // N is unused and holds -1, so the maximum is M.
      line += Number(std::max(c.p1, c.p2) + 1) + ",";
      slots = 1;
    } else {
      line += Number(c.p1 + 1) + "," + Number(c.p2 + 1) + ",";
      slots = 2;
    }
  };
  for (size_t i = 0; i < copies.size(); ++i) {
    const Copy& c = copies[i];
    if (i == 0 || c.a1 != copies[i - 1].a1 || c.a2 != copies[i - 1].a2) ++group;
    // A line is continued only for the same current pair and while a channel is left.
    const bool joins = group == openGroup && !channels.empty() && channels.back() < 8;
    if (!joins) {
      open(c);
    } else if (polePole) {
      if (channels.back() + 1 > 8) {
        open(c);
      } else {
        channels.push_back(channels.back() + 1);
        line += Number(std::max(c.p1, c.p2) + 1) + ",";
        ++slots;
      }
    } else {
      // Channel k measures between potential columns k and k + 1. A pair starting at the previous
      // pair's end adds one column and takes the next channel. Otherwise two columns are added and
      // the channel across the gap is skipped: 2 3 then 5 6 gives columns 3,4,6,7 and channels 13.
      const bool shared = previous && c.p1 == previous->p2;
      const int next = channels.back() + (shared ? 1 : 2);
      // After channel 7 a separate pair would need channel 9 and a tenth column, so it opens a new
      // line.
      if (next > 8) {
        open(c);
      } else {
        channels.push_back(next);
        if (shared) {
          line += Number(c.p2 + 1) + ",";
          ++slots;
        } else {
          line += Number(c.p1 + 1) + "," + Number(c.p2 + 1) + ",";
          slots += 2;
        }
      }
    }
    previous = &c;
  }
  // The last line is still open when the loop ends and would be lost without this call.
  finish();
  return out;
}

std::vector<std::string> SequenceFileNames(int filterIndex, const std::string& fileName,
                                           int shiftCount) {
  namespace fs = std::filesystem;
  const fs::path path(fileName);
  // The extension is dropped before the suffix is added: "a.dat" gives "a1.txt" and "a2_n.txt".
  // AGI and PASI only have the extension replaced and get one file whatever the shift count.
  const std::string base = (path.parent_path() / path.stem()).string();
  auto replaced = [&](const char* extension) {
    return fs::path(fileName).replace_extension(extension).string();
  };
  const bool roll = shiftCount >= 1;
  switch (filterIndex) {
    case kSyscalSequence:
    case kMultimaxSequence:
      return roll ? std::vector<std::string>{base + "1.txt", base + "2_n.txt"}
                  : std::vector<std::string>{base + "1.txt"};
    case kAbemSequence:
      return roll ? std::vector<std::string>{base + "1.xml", base + "2_n.xml"}
                  : std::vector<std::string>{base + "1.xml"};
    case kMaeSequence:
      return roll ? std::vector<std::string>{base + "1.sem", base + "2_n_roll.sem"}
                  : std::vector<std::string>{base + "1.sem"};
    case kMaeSequence1:
      return roll ? std::vector<std::string>{base + "1.sem", base + "2_n.sem"}
                  : std::vector<std::string>{base + "1.sem"};
    case kAgiSequence:
      return {replaced(".cmd")};
    case kPasiSequence:
      return {replaced(".gpd")};
    default:
      // An empty list is how SaveSequence learns that the filter index is unknown.
      return {};
  }
}

std::string SaveSequence(int filterIndex, const std::string& fileName,
                         const SequenceSource& source) {
  const std::vector<std::string> names =
      SequenceFileNames(filterIndex, fileName, source.shiftCount);
  if (names.empty()) return "Unknown sequence file type.";
  // All texts are ready before the first write, and texts[f] must belong to names[f], so each
  // format has to add exactly one text per name.
  std::vector<std::string> texts;
  for (size_t f = 0; f < names.size(); ++f) {
    const bool roll = f == 1;
    const std::vector<SequenceRecord> records =
        roll ? RollAlongRecords(source.records, source.cableShift) : source.records;
    switch (filterIndex) {
      case kSyscalSequence:
        texts.push_back(SyscalText(records));
        break;
      case kMultimaxSequence:
        texts.push_back(MultimaxText(records, roll));
        break;
      case kMaeSequence:
        texts.push_back(MaeText(records));
        break;
      case kMaeSequence1:
        texts.push_back(MaeSecondLayoutText(records));
        break;
      case kAbemSequence:
        texts.push_back(AbemText(source, roll));
        break;
      case kAgiSequence:
        texts.push_back(AgiText(source));
        break;
      case kPasiSequence:
        texts.push_back(PasiText(source));
        break;
      default:
        break;
    }
  }
  // Stops at the first failure; a file written before it stays in place.
  for (size_t f = 0; f < names.size(); ++f) {
    const std::string failure = platform::ReplaceFileContents(names[f], texts[f]);
    if (!failure.empty()) return "The file " + names[f] + " could not be written: " + failure + ".";
  }
  return {};
}

}  // namespace qv
