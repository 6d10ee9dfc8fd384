/*
 * Checks how a design of two cables is written out and read back: as a project made of 8-byte
 * doubles, and as MAE, IRIS, survey table and raw import data. Each test starts from the design
 * that TwoCables returns. The project tests save it or take its bytes, overwrite single doubles at
 * offsets counted by PairRecordOffset, and compare designs with ExpectSame. The export tests split
 * the text at CR LF and compare exact strings, or look at the file names created. Changing the
 * field order, the electrode count or the first sequence's name moves the offsets, so
 * PairRecordOffset must change with them.
 */
#include "platform/tests/test_paths.h"
#include "survey/cbh_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Empties the folder first, so a file left by an earlier run cannot satisfy an exists check. Each
// test needs its own name, or one would delete the other's files.
fs::path Folder(const char* name) {
  fs::path folder = fs::path(QV_BINARY_DIR) / "survey_tests" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Binary mode keeps CR LF pairs and the byte count as they are on disk, which the size and offset
// checks rely on.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A line counts only when CR LF ends it. Text after the last pair is dropped, so a missing final
// line end shows up as a missing line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Puts electrode i at depth i * spacing. The label in index starts at 1, while records address
// electrodes by position from 0.
cable Vertical(int n, double x, double spacing) {
  cable c;
  c.electrodeCount = n;
  c.spacing = spacing;
  for (int i = 0; i < n; ++i) {
    cableelec e;
    e.x = x;
    e.z = i * spacing;
    e.index = i + 1;
    c.electrodes.push_back(e);
  }
  return c;
}

// Electrodes and cables both count from 0; -1 stands for an electrode the array does not use.
seqmeas Rec(int a, int b, int m, int n, int ca, int cb, int cm, int cn) {
  seqmeas r;
  std::tie(r.A, r.B, r.M, r.N, r.cableA, r.cableB, r.cableM, r.cableN) =
      std::make_tuple(a, b, m, n, ca, cb, cm, cn);
  return r;
}

// Two cables of 24 electrodes (the first 0.5 m deep steps at x 0, the second at x 10),
// a single-cable pole-pole sequence and a two-cable sequence with every field set.
CbhDesign TwoCables() {
  CbhDesign d;
  d.SeqCables = {Vertical(24, 0, 0.5), Vertical(24, 10, 1)};
  // The odd values sit on different electrodes, so a field that is lost or lands on a neighbour
  // makes ExpectSame fail.
  d.SeqCables[0].electrodes[3].y = 2.5;
  d.SeqCables[0].electrodes[5].remote = true;
  d.SeqCables[1].electrodes[2].skip = true;
  sequence pp;
  pp.kind = kCbhPolePole;
  pp.name = "pole-pole";
  pp.records = {Rec(4, -1, 6, -1, 0, 0, 0, 0)};
  sequence pair;
  pair.kind = kCbhDipoleDipole;
  pair.stabilityTest = true;
  pair.reciprocity = true;
  pair.minDip = 0.5;
  pair.maxDip = 20;
  pair.maxK = 1500;
  pair.geometry = 2;
  pair.secondCable = 1;
  pair.name = "dipole-dipole_1-2+r";
  // A and B lie on the first cable, M and N on the second. The exports therefore have to number
  // across both cables.
  seqmeas r = Rec(1, 0, 0, 3, 0, 0, 1, 1);
  r.K = 42.25;
  r.pseudoDepth = NoValue;
  r.x1 = 5;
  r.z1 = 1.25;
  r.x2 = 4.5;
  r.z2 = 0.75;
  r.skip = true;
  pair.records = {r, Rec(2, 1, 5, 4, 1, 1, 1, 1)};
  d.SeqCables[0].sequences = {pp, pair};
  d.ActiveCable = 0;
  d.ActiveSequence = 1;
  return d;
}

// The ASSERT lines guard the indexing below them: with unequal sizes the helper returns before
// reading past the shorter list. They end only this helper, not the calling test. Doubles are
// compared exactly, because storing them as 8 bytes loses nothing. SecondCable is not compared
// here.
void ExpectSame(const CbhDesign& a, const CbhDesign& b) {
  EXPECT_EQ(a.ActiveCable, b.ActiveCable);
  EXPECT_EQ(a.ActiveSequence, b.ActiveSequence);
  ASSERT_EQ(a.SeqCables.size(), b.SeqCables.size());
  for (size_t c = 0; c < a.SeqCables.size(); ++c) {
    const cable &x = a.SeqCables[c], &y = b.SeqCables[c];
    EXPECT_EQ(std::tie(x.electrodeCount, x.spacing), std::tie(y.electrodeCount, y.spacing));
    ASSERT_EQ(x.electrodes.size(), y.electrodes.size());
    for (size_t e = 0; e < x.electrodes.size(); ++e) {
      const cableelec &p = x.electrodes[e], &q = y.electrodes[e];
      EXPECT_EQ(std::tie(p.x, p.z, p.y, p.remote, p.skip, p.index),
                std::tie(q.x, q.z, q.y, q.remote, q.skip, q.index));
    }
    ASSERT_EQ(x.sequences.size(), y.sequences.size());
    for (size_t s = 0; s < x.sequences.size(); ++s) {
      const sequence &p = x.sequences[s], &q = y.sequences[s];
      EXPECT_EQ(std::tie(p.kind, p.reserved, p.stabilityTest, p.reciprocity, p.minDip, p.maxDip,
                         p.maxK, p.geometry, p.secondCable, p.name),
                std::tie(q.kind, q.reserved, q.stabilityTest, q.reciprocity, q.minDip, q.maxDip,
                         q.maxK, q.geometry, q.secondCable, q.name));
      ASSERT_EQ(p.records.size(), q.records.size());
      for (size_t r = 0; r < p.records.size(); ++r) {
        const seqmeas &u = p.records[r], &v = q.records[r];
        EXPECT_EQ(std::tie(u.A, u.B, u.M, u.N, u.cableA, u.cableB, u.cableM, u.cableN, u.K,
                           u.pseudoDepth, u.skip, u.x1, u.z1, u.x2, u.z2),
                  std::tie(v.A, v.B, v.M, v.N, v.cableA, v.cableB, v.cableM, v.cableN, v.K,
                           v.pseudoDepth, v.skip, v.x1, v.z1, v.x2, v.z2));
      }
    }
  }
}

// The offset in doubles of the first record's A of the second sequence of cable 1.
size_t PairRecordOffset(const CbhDesign& d) {
  // An electrode takes 6 doubles and a record 15; a name takes its length and then one double per
  // character. The total is 151 after these electrodes, 187 after the pole-pole sequence with its
  // 9 characters, and 217 at the pair's first record, which is byte 1736.
  size_t at = 1 + 2 + 1 + 3 + 6 * 24;  // header, cable 1 up to its electrodes
  at += 1 + 8 + 1 + 9 + 1 + 1 + 15;    // sequence count, pole-pole sequence
  // The last two doubles are the second cable and the record count, so the second cable is found
  // at the returned offset minus 2.
  at += 8 + 1 + d.SeqCables[0].sequences[1].name.size() + 1 + 1;
  return at;
}

double DoubleAt(const std::string& bytes, size_t doubleIndex) {
  uint64_t bits = 0;
  std::memcpy(&bits, bytes.data() + 8 * doubleIndex, 8);
  return std::bit_cast<double>(bits);
}

// Works on a copy, so one good byte string can serve every damaged case. The low byte goes first,
// as in the project layout.
std::string WithDouble(std::string bytes, size_t doubleIndex, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i)
    bytes[doubleIndex * 8 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(CbhProject, RoundTripKeepsEveryField) {
  const fs::path folder = Folder("cbh_round_trip");
  const CbhDesign d = TwoCables();
  const std::string name = (folder / "design.swk").string();
  ASSERT_EQ(SaveSequenceDesign(d, kCbhProject, name), "");
  const std::string bytes = Read(name);
  EXPECT_EQ(bytes.size() % 8, 0u);
  EXPECT_EQ(DoubleAt(bytes, 0), 136.0);
  CbhDesign loaded;
  // Set to something other than -1 beforehand, so the check after loading proves that the load
  // resets it.
  loaded.SecondCable = 1;
  ASSERT_EQ(LoadSequenceProject(name, loaded).status, ProjectLoad::Loaded);
  ExpectSame(d, loaded);
  EXPECT_EQ(loaded.SecondCable, -1);
  // The layout: the pair record's A sits where the field list puts it.
  EXPECT_EQ(DoubleAt(bytes, PairRecordOffset(d)), 1.0);
}

TEST(CbhProject, DamagedFilesChangeNothing) {
  const CbhDesign d = TwoCables();
  const std::string good = SequenceProjectBytes(d);
  const size_t record = PairRecordOffset(d);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // Stored indices count from 0 and messages from 1: a stored 98 is electrode 99 and a stored 6 is
  // cable 7. The cuts fall inside doubles: 20 bytes are two and a half, 12 end halfway through the
  // second, and 5 do not even hold the version.
  const Case cases[] = {
      {"count of 10^9 cables", WithDouble(good, 3, 1e9), "count 1000000000"},
      {"electrode 99 of 24", WithDouble(good, record, 98), "record 1 of sequence 2 of cable 1"},
      {"cable 7 of 2", WithDouble(good, record + 6, 6), "names cable 7"},
      {"cut short", good.substr(0, good.size() - 20), "does not fit"},
      {"cut in the header", good.substr(0, 12), "the header: the file ends"},
      {"no version", good.substr(0, 5), "no version"},
      {"not a whole number", WithDouble(good, 1, NAN), "whole number"},
      {"second cable out of range", WithDouble(good, record - 2, 5), "second cable"},
  };
  for (const Case& c : cases) {
    CbhDesign kept = TwoCables();
    // With one cable fewer than the bytes describe, a load that stored anything before failing
    // would be noticed.
    kept.SeqCables.pop_back();
    const CbhDesign before = kept;
    const ProjectLoadResult result = ReadSequenceProject("x.swk", c.bytes, kept);
    EXPECT_EQ(result.status, ProjectLoad::Damaged) << c.what;
    EXPECT_NE(result.message.find("x.swk"), std::string::npos) << c.what;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << c.what << ": " << result.message;
    ExpectSame(before, kept);
  }
  // Another version is ignored without a message.
  CbhDesign kept = TwoCables();
  const ProjectLoadResult old = ReadSequenceProject("x.swk", WithDouble(good, 0, 135), kept);
  EXPECT_EQ(old.status, ProjectLoad::OtherVersion);
  EXPECT_EQ(old.message, "");
}

TEST(CbhExports, MaeIrisAndTableLines) {
  CbhDesign d = TwoCables();
  const sequence& pp = d.SeqCables[0].sequences[0];
  const sequence& pair = d.SeqCables[0].sequences[1];
  // Electrode 4 is written as its label 5. The unused B becomes -1000 and the unused N 1000.
  EXPECT_EQ(Lines(MaeSequenceText(d, 0, pp)), std::vector<std::string>{"5;-1000;7;1000"});
  const auto iris = Lines(IrisSequenceText(d, 0, pp));
  // One heading, 24 electrodes, a second heading and one record.
  ASSERT_EQ(iris.size(), 1u + 24 + 1 + 1);
  EXPECT_EQ(iris[0], "# X Y Z");
  EXPECT_EQ(iris[2], "2 0 0 0.5");
  EXPECT_EQ(iris[4], "4 0 2.5 1.5");
  EXPECT_EQ(iris[25], "# A B M N");
  // Number of the record, then A B M N counted from 1, with 0 for an unused electrode and a blank
  // at the end.
  EXPECT_EQ(iris[26], "1 5 0 7 0 ");
  // Two cables: cable 2's electrode 0 follows cable 1's 24 electrodes.
  const auto pairMae = Lines(MaeSequenceText(d, 0, pair));
  // M is position 0 on cable 2, so 24 + 0 + 1 = 25; N is position 3, so 28.
  EXPECT_EQ(pairMae[0], "2;1;25;28");
  const auto pairIris = Lines(IrisSequenceText(d, 0, pair));
  ASSERT_EQ(pairIris.size(), 1u + 48 + 1 + 2);
  EXPECT_EQ(pairIris[25], "25 10 0 0");
  EXPECT_EQ(pairIris[50], "1 2 1 25 28 ");
  // Single-cable MAE uses the user's labels.
  d.SeqCables[0].electrodes[4].index = 40;
  EXPECT_EQ(Lines(MaeSequenceText(d, 0, pp))[0], "40;-1000;7;1000");
  // IRIS keeps 5 after the relabelling, since its records refer to the electrode's row in the list
  // above them.
  EXPECT_EQ(Lines(IrisSequenceText(d, 0, pp))[26], "1 5 0 7 0 ");

  d.SeqCables[1].electrodes[2].z = 12.5;
  const auto table = Lines(SurveyTableText(d));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0], "C1X C1Z C2x C2Z P1X P1Z P2x P2Z ro_a");
  // Electrode 4 at spacing 0.5 is 2 m deep, and the table writes depths as negative Z. Two numbers
  // with their blanks fill 48 characters.
  EXPECT_EQ(table[1].substr(0, 48), " 0.00000000000000E+0000 -2.00000000000000E+0000 ");
  EXPECT_NE(table[1].find("* * "), std::string::npos);
  // The third record starts at electrode 2 of cable 2, which was just moved to 12.5.
  EXPECT_EQ(table[3].substr(0, 48), " 1.00000000000000E+0001 -1.25000000000000E+0001 ");
  EXPECT_EQ(table[3].substr(table[3].size() - 4), "100 ");

  RawImport raw;
  // Starts as true so that the call has to clear it.
  raw.HasYCoordinates = true;
  ApplySurveyToRaw(d, raw);
  ASSERT_EQ(raw.RawDataTable.Length(), 3);
  EXPECT_FALSE(raw.HasYCoordinates);
  EXPECT_TRUE(raw.HasIP);
  const arofdoubleM& row = raw.RawDataTable[2];
  EXPECT_EQ(row.Length(), 20);
  EXPECT_EQ(row[0], 10.0);
  EXPECT_EQ(row[12], 12.5);  // depth as stored, positive downward
  // B is electrode 1 of cable 2, at depth 1 * 1.
  EXPECT_EQ(row[13], 1.0);
  EXPECT_EQ(row[4], NoValue);
  // The pole-pole record has no B, hence no x for it.
  EXPECT_EQ(raw.RawDataTable[0][1], NoValue);
}

TEST(CbhExports, FileNamesStayInTheChosenFolder) {
  const fs::path folder = Folder("cbh_exports");
  CbhDesign d = TwoCables();
  d.SeqCables[1].sequences.push_back(d.SeqCables[0].sequences[0]);
  d.SeqCables[1].sequences[0].name = "pole-dipole";
  // The copied record still named cable 1; its used electrodes must belong to the cable that now
  // owns it.
  d.SeqCables[1].sequences[0].records[0].cableA = d.SeqCables[1].sequences[0].records[0].cableM = 1;
  // A name with a path in it: the file must lose the "../" and stay beside the others.
  d.SeqCables[0].sequences[0].name = "../x";
  const std::string chosen = (folder / "line.sem").string();
  // An empty string means success. The chosen name is only a stem, to which the cable number from
  // 1 and the sequence name are added.
  ASSERT_EQ(SaveSequenceDesign(d, kCbhMae, chosen), "");
  EXPECT_TRUE(fs::exists(folder / "line_cbl2_pole-dipole.sem"));
  EXPECT_TRUE(fs::exists(folder / "line_cbl1_x.sem"));
  EXPECT_TRUE(fs::exists(folder / "line_cbl1_dipole-dipole_1-2+r.sem"));
  ASSERT_EQ(SaveSequenceDesign(d, kCbhIris, (folder / "line.swi").string()), "");
  EXPECT_TRUE(fs::exists(folder / "line_cbl2_pole-dipole.swi"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "x.sem"));
  // A folder that cannot take the file is reported.
  EXPECT_NE(SaveSequenceDesign(d, kCbhSurveyTable, (folder / "none" / "t.qvd").string()), "");
}

}  // namespace
}  // namespace qv
