#include "survey/cbh_files.h"

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

constexpr const char* kEol = "\r\n";

// Where a reader stands in the project, for its messages.
struct ProjectPlace {
  // Zero-based, with -1 for a level that does not apply; Text shows them plus one.
  int cable = -1, electrode = -1, sequence = -1, record = -1;

  // Joins the set levels from the innermost outwards: cable 0, sequence 1, record 4 gives "record
  // 5 of sequence 2 of cable 1".
  std::string Text() const {
    std::string t;
    auto add = [&t](const char* what, int i) {
      if (i < 0) return;
      t += (t.empty() ? "" : " of ") + std::string(what) + " " + std::to_string(i + 1);
    };
    add("record", record);
    add("electrode", electrode);
    add("sequence", sequence);
    add("cable", cable);
    return t.empty() ? "the header" : t;
  }
};

// The project file's items go through one field list (SerializeProject) applied by this
// writer and by the checking reader below, so that the two cannot drift apart.
class ProjectWriter {
 public:
  std::string bytes;
  ProjectPlace place;

  bool Failed() const { return false; }
  void Real(double& v) {
    // Shifting the bits puts the lowest byte first whatever the byte order of the machine. 1.0
    // becomes six zero bytes, then F0 and 3F.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  void Int(int32_t& v) {
    double d = v;
    Real(d);
  }
  void Bool(bool& v) {
    double d = v ? 1.0 : 0.0;
    Real(d);
  }
  // Stored as a length and then one double per byte, so "ab" takes 24 bytes. Reading the bytes as
  // unsigned keeps those above 127 positive, which the reader's 0 to 255 check demands.
  void Text(std::string& s) {
    double n = static_cast<double>(s.size());
    Real(n);
    for (unsigned char c : s) {
      double d = c;
      Real(d);
    }
  }
  // The item size matters only to the reader; it is accepted here so that one field list compiles
  // for both archives.
  template <class T, class Each>
  void List(std::vector<T>& items, size_t /*doublesPerItem*/, Each each) {
    double n = static_cast<double>(items.size());
    Real(n);
    for (size_t i = 0; i < items.size(); ++i) each(items[i], static_cast<int>(i));
  }
};

// Reads what ProjectWriter writes. After the first fault Real and Int leave their targets alone
// and lists stop, so the field list needs no check between items and the caller asks Failed once
// at the end. The byte string is held by reference and must outlive the reader.
class ProjectReader {
 public:
  ProjectReader(const std::string& bytes, size_t start) : bytes_(bytes), pos_(start) {}

  ProjectPlace place;
  std::string fault;

  bool Failed() const { return !fault.empty(); }
  void Real(double& v) {
    if (Failed()) return;
    // The unsigned subtraction cannot wrap: reading starts at 0 and pos_ moves on by 8 only after
    // this test has passed.
    if (bytes_.size() - pos_ < 8) {
      Fail("the file ends here");
      return;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 8;
    v = std::bit_cast<double>(bits);
  }
  void Int(int32_t& v) {
    double d = 0;
    Real(d);
    if (Failed()) return;
    // The range is tested before the cast because converting a NaN or an oversized double to an
    // integer is undefined. Fractions are not refused but rounded, so 2.4 reads as 2.
    if (!std::isfinite(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max()) {
      Fail("a whole number is expected");
      return;
    }
    v = static_cast<int32_t>(std::nearbyint(d));
  }
  void Bool(bool& v) {
    int32_t i = 0;
    Int(i);
    v = i != 0;
  }
  void Text(std::string& s) {
    const size_t n = Count(1);
    s.clear();
    for (size_t i = 0; i < n && !Failed(); ++i) {
      int32_t c = 0;
      Int(c);
      if (!Failed() && (c < 0 || c > 255)) Fail("a character code is out of range");
      s.push_back(static_cast<char>(c));
    }
  }
  template <class T, class Each>
  void List(std::vector<T>& items, size_t doublesPerItem, Each each) {
    // The count is checked before the resize, so a damaged count cannot ask for a huge allocation.
    const size_t n = Count(doublesPerItem);
    items.clear();
    if (Failed()) return;
    items.resize(n);
    for (size_t i = 0; i < n && !Failed(); ++i) each(items[i], static_cast<int>(i));
  }

 private:
  // A stored count, checked against what the bytes left can hold.
  size_t Count(size_t doublesPerItem) {
    int32_t n = 0;
    Int(n);
    if (Failed()) return 0;
    const size_t left = (bytes_.size() - pos_) / 8;
    // Dividing the space left avoids the overflow that multiplying the count could bring. With 100
    // doubles left and 15 per item, 100 / 15 = 6, so a count of 7 is refused. The item size must
    // not be 0.
    if (n < 0 || static_cast<size_t>(n) > left / doublesPerItem) {
      Fail("the count " + std::to_string(n) + " does not fit in the rest of the file");
      return 0;
    }
    return static_cast<size_t>(n);
  }
  void Fail(const std::string& why) {
    // The first fault is the one to report; later ones would merely follow from it.
    if (fault.empty()) fault = place.Text() + ": " + why;
  }

  const std::string& bytes_;
  size_t pos_;
};

// Any change of order, type or number of items here changes the file format. The number given to
// each List is the least an item can occupy: 4 for a cable (two values and two list counts), 11
// for a sequence with an empty name and no records, 15 for a record. It must be adjusted along
// with the fields, or Count accepts too much or refuses good files.
template <class Archive>
void SerializeProject(Archive& ar, CbhDesign& d) {
  ar.Int(d.ActiveCable);
  ar.Int(d.ActiveSequence);
  ar.List(d.SeqCables, 4, [&ar](cable& c, int ci) {
    // Also sets the inner levels back to -1, so a message about this cable does not name a record
    // of the previous one.
    ar.place = ProjectPlace{ci};
    ar.Real(c.spacing);
    ar.Int(c.electrodeCount);
    ar.List(c.electrodes, 6, [&ar](cableelec& e, int ei) {
      ar.place.electrode = ei;
      ar.Real(e.x);
      ar.Real(e.z);
      ar.Real(e.y);
      ar.Int(e.index);
      ar.Bool(e.skip);
      ar.Bool(e.remote);
    });
    // The electrodes are done; without this a fault in a sequence would be reported as lying in
    // the last electrode.
    ar.place.electrode = -1;
    ar.List(c.sequences, 11, [&ar](sequence& s, int si) {
      ar.place.sequence = si;
      // Clears the record left by the previous sequence, since the fields up to the name belong to
      // no record.
      ar.place.record = -1;
      ar.Int(s.kind);
      ar.Int(s.reserved);
      ar.Bool(s.stabilityTest);
      ar.Bool(s.reciprocity);
      ar.Real(s.minDip);
      ar.Real(s.maxDip);
      ar.Real(s.maxK);
      ar.Int(s.geometry);
      ar.Text(s.name);
      ar.Int(s.secondCable);
      ar.List(s.records, 15, [&ar](seqmeas& r, int ri) {
        ar.place.record = ri;
        for (int32_t* v : {&r.A, &r.B, &r.M, &r.N, &r.cableA, &r.cableB, &r.cableM, &r.cableN})
          ar.Int(*v);
        ar.Bool(r.skip);
        for (double* v : {&r.pseudoDepth, &r.x1, &r.z1, &r.x2, &r.z2, &r.K}) ar.Real(*v);
      });
    });
  });
}

// The indices a project holds, checked against the lists they index. Empty when sound.
std::string IndexFault(const CbhDesign& d) {
  const int32_t cables = static_cast<int32_t>(d.SeqCables.size());
  // -1 means no active cable and is accepted. ActiveSequence is not judged here, because the
  // loader resets a bad one instead of refusing the file.
  if (d.ActiveCable < -1 || d.ActiveCable >= cables)
    return "the active cable " + std::to_string(d.ActiveCable + 1) + " is not one of the " +
           std::to_string(cables) + " cables";
  for (int32_t c = 0; c < cables; ++c) {
    const cable& cb = d.SeqCables[c];
    for (size_t s = 0; s < cb.sequences.size(); ++s) {
      const sequence& seq = cb.sequences[s];
      ProjectPlace place{static_cast<int>(c), -1, static_cast<int>(s)};
      // -1 marks a one-cable sequence. Any other value has to name an existing cable different
      // from the owner.
      if (seq.secondCable != -1 &&
          (seq.secondCable < 0 || seq.secondCable >= cables || seq.secondCable == c))
        return place.Text() + ": its second cable " + std::to_string(seq.secondCable + 1) +
               " is not another of the " + std::to_string(cables) + " cables";
      for (size_t r = 0; r < seq.records.size(); ++r) {
        const seqmeas& m = seq.records[r];
        place.record = static_cast<int>(r);
        const int32_t indices[] = {m.A, m.B, m.M, m.N};
        const int32_t owners[] = {m.cableA, m.cableB, m.cableM, m.cableN};
        for (int k = 0; k < 4; ++k) {
          const char* role[] = {"A", "B", "M", "N"};
          if (owners[k] != c && owners[k] != seq.secondCable)
            return place.Text() + ": electrode " + role[k] + " names cable " +
                   std::to_string(owners[k] + 1) + ", which is not a cable of this sequence";
          const int32_t size = static_cast<int32_t>(d.SeqCables[owners[k]].electrodes.size());
          // -1 marks an electrode the array does without. Otherwise the value is a position in the
          // cable's list, not the electrode's own `index` field.
          if (indices[k] < -1 || indices[k] >= size)
            return place.Text() + ": electrode " + role[k] + " is number " +
                   std::to_string(indices[k] + 1) + " of cable " + std::to_string(owners[k] + 1) +
                   ", which has " + std::to_string(size);
        }
      }
    }
  }
  return {};
}

// The number an electrode of a two-cable numbering carries: list position + 1 on the
// owning cable, + L1 + 1 on the second.
int32_t PairNumber(int32_t index, int32_t cableOf, int32_t owner, int32_t l1) {
  // With 24 electrodes on the owning cable, its last one (position 23) gets 24 and the first of
  // the second cable gets 0 + 1 + 24 = 25.
  return index + 1 + (cableOf == owner ? 0 : l1);
}

std::string IrisNumber(double v) {
  return FormatValue(v, 0, true);
}

// Binary mode keeps line-end translation away from the doubles. An empty file is still ok here;
// ReadSequenceProject then reports that it holds no version.
std::string ReadWholeFile(const std::string& fileName, bool& ok) {
  std::ifstream in(fileName, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = !in.bad();
  return bytes;
}

}  // namespace

std::string SequenceProjectBytes(const CbhDesign& design) {
  ProjectWriter writer;
  // The shared field list takes its items by non-const reference because the reader fills them, so
  // the writer needs a design it may bind to.
  CbhDesign copy = design;
  double version = kSwkVersion;
  writer.Real(version);
  SerializeProject(writer, copy);
  return std::move(writer.bytes);
}

ProjectLoadResult ReadSequenceProject(const std::string& fileName, const std::string& bytes,
                                      CbhDesign& design) {
  const std::string damaged = "The file " + fileName + " is damaged: ";
  if (bytes.size() < 8) return {ProjectLoad::Damaged, damaged + "it holds no version."};
  ProjectReader reader(bytes, 0);
  int32_t version = 0;
  reader.Int(version);
  // A version that is no whole number in range also counts as another version, not as damage. 135
  // is turned away, while 136 to 1000 are read with the present field list.
  if (reader.Failed() || version < kSwkVersion || version > 1000)
    return {ProjectLoad::OtherVersion, {}};
  // Filled aside, so that a failure at any later step leaves the caller's design as it was.
  CbhDesign loaded;
  SerializeProject(reader, loaded);
  if (reader.Failed()) return {ProjectLoad::Damaged, damaged + reader.fault + "."};
  // Runs after the whole file is read, because a sequence may name a second cable that is stored
  // after its own.
  if (const std::string fault = IndexFault(loaded); !fault.empty())
    return {ProjectLoad::Damaged, damaged + fault + "."};
  loaded.SecondCable = -1;
  // The test for ActiveCable comes first, as it guards the subscript below; IndexFault has already
  // checked the upper bound.
  const bool sequenceOk =
      loaded.ActiveCable >= 0 && loaded.ActiveSequence >= 0 &&
      loaded.ActiveSequence <
          static_cast<int32_t>(loaded.SeqCables[loaded.ActiveCable].sequences.size());
  if (!sequenceOk) loaded.ActiveSequence = -1;
  design = std::move(loaded);
  return {ProjectLoad::Loaded, {}};
}

ProjectLoadResult LoadSequenceProject(const std::string& fileName, CbhDesign& design) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(fileName, ok);
  if (!ok) return {ProjectLoad::Damaged, "The file " + fileName + " could not be read."};
  return ReadSequenceProject(fileName, bytes, design);
}

std::string SurveyTableText(const CbhDesign& d) {
  std::string out = std::string("C1X C1Z C2x C2Z P1X P1Z P2x P2Z ro_a") + kEol;
  for (const cable& c : d.SeqCables)
    for (const sequence& s : c.sequences)
      for (const seqmeas& r : s.records) {
        const auto electrodes = RecordElectrodes(r);
        for (const auto& [cableOf, index] : electrodes) {
          const cableelec* e = ElectrodeOf(d, cableOf, index);
          if (!e) {
            // Both columns are still filled, so the columns that follow keep their places.
            out += "* * ";
            continue;
          }
          // 0 - z: a surface electrode is written as 0, not as minus 0.
          out += DefaultRealText(e->x) + " " + DefaultRealText(0.0 - e->z) + " ";
        }
        out += std::string("100 ") + kEol;
      }
  return out;
}

// One line "A;B;M;N" per record. One-cable sequences write the electrode's stored `index`, pairs
// the joint numbering. With 24 electrodes on the owner, A at position 2 there, M at position 0 of
// the second cable and no B or N, the line is "3;-1000;25;1000".
std::string MaeSequenceText(const CbhDesign& d, int32_t owner, const sequence& s) {
  const int32_t l1 = static_cast<int32_t>(d.SeqCables[owner].electrodes.size());
  std::string out;
  for (const seqmeas& r : s.records) {
    const auto electrodes = RecordElectrodes(r);
    for (int k = 0; k < 4; ++k) {
      const auto [cableOf, index] = electrodes[k];
      const cableelec* e = ElectrodeOf(d, cableOf, index);
      std::string text;
      if (!e)
        text = k < 2 ? "-1000" : "1000";
      else if (s.secondCable < 0)
        text = std::to_string(e->index);
      else
        text = std::to_string(PairNumber(index, cableOf, owner, l1));
      out += text + (k < 3 ? ";" : kEol);
    }
  }
  return out;
}

std::string IrisSequenceText(const CbhDesign& d, int32_t owner, const sequence& s) {
  std::string out = std::string("# X Y Z") + kEol;
  // Runs on from the first cable into the second. The owner's electrodes have to be listed first,
  // because PairNumber counts in that order for the A B M N lines.
  int32_t number = 1;
  auto electrodeLines = [&](const arelec& list) {
    for (const cableelec& e : list)
      out += std::to_string(number++) + " " + IrisNumber(e.x) + " " + IrisNumber(e.y) + " " +
             IrisNumber(e.z) + kEol;
  };
  electrodeLines(d.SeqCables[owner].electrodes);
  const bool pair = s.secondCable >= 0 && s.secondCable < static_cast<int32_t>(d.SeqCables.size());
  if (pair) electrodeLines(d.SeqCables[s.secondCable].electrodes);
  out += std::string("# A B M N") + kEol;
  const int32_t l1 = pair ? static_cast<int32_t>(d.SeqCables[owner].electrodes.size()) : 0;
  for (size_t i = 0; i < s.records.size(); ++i) {
    const seqmeas& r = s.records[i];
    out += std::to_string(i + 1) + " ";
    const auto electrodes = RecordElectrodes(r);
    // 0 stands for an absent electrode, which is free because the numbering starts at 1.
    for (const auto& [cableOf, index] : electrodes)
      out += std::to_string(ElectrodeOf(d, cableOf, index) ? PairNumber(index, cableOf, owner, l1)
                                                           : 0) +
             " ";
    out += kEol;
  }
  return out;
}

std::string SequenceExportName(const std::string& chosen, int32_t cableIndex,
                               const std::string& sequenceName, const std::string& extension) {
  std::filesystem::path base(chosen);
  // Removes the last extension only: "site.a.sem" becomes "site.a".
  base.replace_extension();
  std::string kept;
  // Explicit ASCII ranges keep the result independent of the locale. "out/site.sem", cable index 0
  // and the name "pole-dipole_1-2" give "out/site_cbl1_pole-dipole_1-2.sem".
  for (unsigned char c : sequenceName)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '+')
      kept.push_back(static_cast<char>(c));
  return base.string() + "_cbl" + std::to_string(cableIndex + 1) + "_" + kept + extension;
}

std::string SaveSequenceDesign(const CbhDesign& design, int filterIndex,
                               const std::string& fileName) {
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  switch (filterIndex) {
    case kCbhProject:
      files.emplace_back(fileName, SequenceProjectBytes(design));
      break;
    case kCbhSurveyTable:
      files.emplace_back(fileName, SurveyTableText(design));
      break;
    case kCbhMae:
    case kCbhIris:
      for (size_t c = 0; c < design.SeqCables.size(); ++c)
        for (const sequence& s : design.SeqCables[c].sequences) {
          const int32_t owner = static_cast<int32_t>(c);
          const bool mae = filterIndex == kCbhMae;
          files.emplace_back(
              SequenceExportName(fileName, owner, s.name, mae ? ".sem" : ".swi"),
              mae ? MaeSequenceText(design, owner, s) : IrisSequenceText(design, owner, s));
        }
      break;
    default:
      return "Unknown sequence file type.";
  }
  // Stops at the first failure; files replaced before it keep their new contents.
  for (const auto& [name, contents] : files) {
    const std::string failure = platform::ReplaceFileContents(name, contents);
    if (!failure.empty()) return "The file " + name + " could not be written: " + failure + ".";
  }
  return {};
}

void ApplySurveyToRaw(const CbhDesign& d, RawImport& raw) {
  raw.HasYCoordinates = false;
  ararofdoubleM table;
  for (const cable& c : d.SeqCables)
    for (const sequence& s : c.sequences)
      for (const seqmeas& r : s.records) {
        // Starting from NoValue leaves the columns of an absent electrode marked as empty.
        arofdoubleM row(SyntheticRowWidth, NoValue);
        const auto electrodes = RecordElectrodes(r);
        for (int k = 0; k < 4; ++k)
          if (const cableelec* e = ElectrodeOf(d, electrodes[k].first, electrodes[k].second)) {
            // k runs over A, B, M, N, so M (k = 2) fills columns 2 and 14.
            row[k] = e->x;
            row[12 + k] = e->z;
          }
        table.Append(row);
      }
  raw.RawDataTable = table;
  raw.HasIP = true;
}

}  // namespace qv
