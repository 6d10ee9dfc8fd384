/*
 * Turns a file of electrode numbers for A, B, M and N into a raw table of electrode positions, one
 * row per reading. The extension picks one of two line parsers, both filling the same interim
 * lists of electrodes and readings. Only then are numbers resolved to coordinates, so a reading
 * may use any electrode the file lists. Without an electrode list, positions come from the number
 * and the given spacing.
 */
#include "dataio/sequence_file.h"

#include <array>
#include <cmath>

#include "dataio/text_filters.h"
#include "numeric/file_table.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr int kFileEntry = 1;

// An electrode number of the file, or 0 when the value is no valid number.
int ElectrodeNumber(double v) {
  // Negated so that NaN fails too. The range is tested again after rounding: 0.3 becomes 0 and
  // 998.7 becomes 999, and both give 0.
  if (!(v > 0 && v < 999)) return 0;
  const int n = static_cast<int>(std::nearbyint(v));
  return n > 0 && n < 999 ? n : 0;
}

using Reading = std::array<int, 4>;  // A, B, M, N; 0 = none

struct SequenceContent {
  std::vector<SequenceElectrode> electrodes;
  std::vector<Reading> readings;
};

void ReadBlockFile(TextFile& file, SequenceContent& content) {
  enum class Block { Free, Electrodes, Sequence } block = Block::Free;
  std::string line;
  while (file.ReadLine(line)) {
    const std::string lower = LowerCaseAscii(line);
    // Once the sequence block is open, "#" lines no longer switch blocks. The "x" test comes
    // first, so a first header holding both letters opens the electrode list.
    if (block != Block::Sequence && Contains(lower, "#")) {
      if (block == Block::Free && Contains(lower, "x")) {
        block = Block::Electrodes;
        continue;
      }
      if (Contains(lower, "a")) {
        block = Block::Sequence;
        continue;
      }
    }
    if (block == Block::Free) continue;
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (block == Block::Electrodes && n.Length() >= 3) {
      const int number = ElectrodeNumber(n[0]);
      if (number > 0)
        content.electrodes.push_back({number, n[1], n[2], n.Length() > 3 ? n[3] : 0.0});
    } else if (block == Block::Sequence && n.Length() >= 5) {
      // The first number of a line is skipped; the electrodes are the second to fifth.
      content.readings.push_back({ElectrodeNumber(n[1]), ElectrodeNumber(n[2]),
                                  ElectrodeNumber(n[3]), ElectrodeNumber(n[4])});
    }
  }
}

void ReadSemicolonFile(TextFile& file, SequenceContent& content) {
  std::string line;
  while (file.ReadLine(line)) {
    for (char& c : line)
      if (c == ';') c = ' ';
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (n.Length() >= 4)
      content.readings.push_back({ElectrodeNumber(n[0]), ElectrodeNumber(n[1]),
                                  ElectrodeNumber(n[2]), ElectrodeNumber(n[3])});
  }
}

// The record carrying the number, or nullptr.
const SequenceElectrode* RecordOf(const std::vector<SequenceElectrode>& electrodes, int number) {
  // The search returns 0 both for the first record and for no match, so the number is compared
  // again; the size test covers an empty list.
  const int i = FindElectrodeByNumber(electrodes, number);
  if (i < static_cast<int>(electrodes.size()) && electrodes[i].number == number)
    return &electrodes[i];
  return nullptr;
}

}  // namespace

int FindElectrodeByNumber(const std::vector<SequenceElectrode>& electrodes, int number) {
  for (std::size_t i = 0; i < electrodes.size(); ++i)
    if (electrodes[i].number == number) return static_cast<int>(i);
  return 0;
}

// Returns the number of rows kept, or -1 with `raw` untouched when the file does not open.
int ReadSequenceFile(RawImport& raw, const std::string& fileName, double electrodeSpacing) {
  SequenceContent content;
  {
    TextFile file;
    AssignTextFileW(file, fileName, kFileEntry);
    ResetTextW(file, kFileEntry);
    const bool open = file.IsOpen();
    if (open) {
      const std::string ext = LowerExtension(fileName);
      // "semc" also contains "sem", so it must be tested before the semicolon branch.
      if (Contains(ext, "swi") || Contains(ext, "txt") || Contains(ext, "semc"))
        ReadBlockFile(file, content);
      else if (Contains(ext, "sem"))
        ReadSemicolonFile(file, content);
    }
    CloseTextW(file, kFileEntry);
    if (!open) return -1;
  }

  ararofdoubleM table;
  std::vector<Reading> kept;
  for (const Reading& r : content.readings) {
    arofdoubleM row(SequenceRowWidth, NoValue);
    bool placed = true;
    for (int e = 0; e < 4 && placed; ++e) {
      if (r[e] == 0) continue;
      if (content.electrodes.empty()) {
        // Number 1 lies at x = 0; with a spacing of 2.5, number 4 lies at 7.5.
        row[e] = (r[e] - 1) * electrodeSpacing;
        continue;
      }
      // A number no record carries has no position: the reading is left out rather
      // than placed at some other electrode.
      const SequenceElectrode* rec = RecordOf(content.electrodes, r[e]);
      if (!rec) {
        placed = false;
        break;
      }
      row[e] = rec->x;
      row[rawcol::FirstY + e] = rec->y;
      if (rec->z != 0.0) row[rawcol::FirstZ + e] = rec->z;
    }
    if (!placed) continue;
    table.Append(row);
    kept.push_back(r);
  }

  raw.WaterLevel = NoValue;
  raw.ElectrodeYColumns = {3, 0, 1, 2};
  raw.HasYCoordinates = true;
  raw.RawDataTable = table;
  // A column counts as remote while no kept reading has a nonzero number there that differs from
  // the first kept reading's. With nothing kept, the inner loop never reaches front() and all four
  // stay remote.
  for (int e = 0; e < 4; ++e) {
    bool remote = true;
    for (const Reading& r : kept)
      if (r[e] != 0 && r[e] != kept.front()[e]) remote = false;
    raw.RemoteElectrodes[e] = remote;
  }
  raw.HasIP = true;
  return table.Length();
}

}  // namespace qv
