/*
 * Checks the text form of polygon models: parameter lines, the block of lines that holds a whole
 * model, and the file that carries the block. Most tests start from SmallModel, turn it into lines
 * or a file, sometimes alter the lines, and read them back to compare fields or the error. The
 * expected numbers rest on SmallModel's layout, so a change to its nodes, groups or model line
 * must be followed through the tests. Tests that touch the disk each work in a folder of their
 * own.
 */
#include "modeltools/polygon_model_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Deletes the folder before creating it, so files left by an earlier run can't change a result.
std::string Folder(const std::string& name) {
  const fs::path p = fs::path(::testing::TempDir()) / ("polygon_model_file_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void WriteText(const std::string& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Binary mode hands the bytes over unchanged, so a test can see "\r\n" on platforms that would
// otherwise translate it.
std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Appends a node per point and a group holding the one polygon, with no check of orientation,
// crossing or nesting; callers must pass sound rings.
void AddBody(PolygonChartModel& m, std::initializer_list<complex> points, double resistivity) {
  Polygon p;
  p.params = EditorDefaultPolygonParams();
  p.params[polyparam::Resistivity] = resistivity;
  for (const complex& c : points) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    m.nodes.Append(n);
    // The ring stores node indices, so the node has to be appended first: High() is then its
    // index.
    p.ring.Append(m.nodes.High());
  }
  SPolygon group;
  group.Append(p);
  m.polygons.Append(group);
}

// A frame on 0..100 by 0..50, two bodies in groups of their own and one model line.
PolygonChartModel SmallModel() {
  // Without topography the frame takes nodes 0..3, so the first body has nodes 4..7 and the second
  // 8..10. Group 0 is the frame, groups 1 and 2 the bodies; later tests use these indices
  // directly.
  PolygonChartModel m;
  m.box = ModelBox{0, 100, 0, 50};
  SPolygon frame;
  BuildModelFrame(m.nodes, frame, arofcomplexM{}, false, m.box);
  m.polygons.Append(frame);
  AddBody(m, {{10, 10}, {10, 20}, {30, 20}, {30, 10}}, 150);
  AddBody(m, {{60, 5}, {60, 25}, {80, 15}}, 0.05);
  m.polygons[2][0].params[polyparam::Caption] = std::string("a b c");
  line l;
  // 12.34 and 0.123 have more digits than the file keeps for model lines, which makes the rounding
  // visible.
  l.points = arofcomplexM{{12.34, 0.123}, {50, 7}};
  l.values = arofdoubleM{1, 2.5};
  l.name = "contact";
  l.styleText = "255~1~0";
  m.modelLines.Append(l);
  return m;
}

TEST(PolygonModelFile, ParamsLineRoundTripsTheFieldsTheReaderTakes) {
  aaa p = EditorDefaultPolygonParams();
  p[polyparam::Caption] = std::string("a b c");
  p[polyparam::CaptionType] = true;
  // Unassigned fields are written as "*". What that reads back as depends on the field, hence a
  // second one, 25, next to the resistivity.
  p[polyparam::Resistivity] = std::monostate{};
  p[25] = std::monostate{};
  p[polyparam::Density] = 0.05;
  p[polyparam::Polarizability] = 12.5;
  const std::string text = PolygonParamsToText(p);
  EXPECT_EQ(text.back(), ' ');
  // Blanks separate the fields, so those inside the caption are written as the byte A6. The
  // literal is split because b and c are hex digits and would be taken into the escape. The -1
  // after it is the caption type, set to true above.
  EXPECT_THAT(text, HasSubstr(" a\xA6"
                              "b\xA6"
                              "c -1 "));
  EXPECT_THAT(text, HasSubstr(" 0.0500 "));
  EXPECT_THAT(text, HasSubstr(" 12.500 "));

  aaa defaults = EditorDefaultPolygonParams();
  defaults[polyparam::Resistivity] = 77.0;
  aaa back;
  std::string error;
  ASSERT_TRUE(PolygonParamsFromText(back, defaults, text, error)) << error;
  EXPECT_EQ(std::get<std::string>(back[polyparam::Caption]), "a b c");
  EXPECT_EQ(std::get<std::int32_t>(back[polyparam::CaptionType]), -1);
  EXPECT_EQ(std::get<double>(back[polyparam::Resistivity]), 77.0);  // "*" keeps the default
  EXPECT_EQ(std::get<double>(back[25]), NoValue);                   // "*" is the no-value mark
  EXPECT_EQ(std::get<double>(back[polyparam::Density]), 0.05);

  // The target still holds "a b c" from the first read, so the single blank proves that the
  // caption was overwritten.
  aaa unassigned = EditorDefaultPolygonParams();
  unassigned[polyparam::Caption] = std::monostate{};
  ASSERT_TRUE(PolygonParamsFromText(back, defaults, PolygonParamsToText(unassigned), error));
  EXPECT_EQ(std::get<std::string>(back[polyparam::Caption]), " ");
}

TEST(PolygonModelFile, DamagedParamsLinesAreRefusedAndLeaveTheTarget) {
  const aaa defaults = EditorDefaultPolygonParams();
  aaa target = defaults;
  target[polyparam::Resistivity] = 5.0;
  std::string good = PolygonParamsToText(defaults);
  // One line has too few fields; the other keeps its length but has letters in place of everything
  // before the first blank.
  for (const std::string& bad : {std::string("1 2 3"), "abc" + good.substr(good.find(' '))}) {
    std::string error;
    EXPECT_FALSE(PolygonParamsFromText(target, defaults, bad, error)) << bad;
    EXPECT_FALSE(error.empty());
    // 5.0 was set apart from the defaults, so a reader that filled in defaults before failing
    // would be caught here.
    EXPECT_EQ(std::get<double>(target[polyparam::Resistivity]), 5.0);
  }
}

TEST(PolygonModelFile, BlockUsesTheFileNumberForms) {
  const auto lines = PolygonModelBlockLines(SmallModel(), "quarvelin");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "VeskPolyModelDescription2.0 quarvelin units:m");
  EXPECT_EQ(lines.back(), "EndPolyModelDescription2.0");
  EXPECT_THAT(lines[2], HasSubstr(" 1.00000000000000E+0002"));
  // Joined with line feeds, so that the patterns below can pin whole lines and their order.
  const std::string all = [&] {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }();
  // A model line takes four lines: points, values, name, style. Its coordinates are shortened,
  // 12.34 to 12.3 and 0.123 to 0.1, while node coordinates keep the long exponent form, as (10,
  // 20) shows below.
  EXPECT_THAT(all, HasSubstr("\n12.3 0.1 50 7\n1 2.5\ncontact\n255~1~0\n"));
  EXPECT_THAT(all, HasSubstr("\n 1.00000000000000E+0001  2.00000000000000E+0001 0 0 0\n"));
}

TEST(PolygonModelFile, SavedModelReadsBack) {
  const std::string file = Folder("roundtrip") + "/m.plg";
  const PolygonChartModel m = SmallModel();
  std::string error;
  ASSERT_TRUE(SavePolygonModelFile(m, file, 0, "quarvelin", error)) << error;
  EXPECT_THAT(ReadText(file), HasSubstr("\r\n"));
  const PolygonReadResult r = ReadPolygonModelFile(file, PolygonReadOptions{});
  ASSERT_TRUE(r.found);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.model.nodes.Length(), m.nodes.Length());
  for (int i = 0; i < m.nodes.Length(); ++i) {
    // Exact comparison is fine here: the coordinates are whole numbers, which the exponent form
    // holds without loss.
    EXPECT_EQ(r.model.nodes[i].x, m.nodes[i].x);
    EXPECT_EQ(r.model.nodes[i].z, m.nodes[i].z);
    EXPECT_EQ(r.model.nodes[i].kind, m.nodes[i].kind);
  }
  ASSERT_EQ(r.model.polygons.Length(), 3);
  EXPECT_EQ(std::get<double>(r.model.polygons[1][0].params[polyparam::Resistivity]), 150.0);
  EXPECT_EQ(std::get<std::string>(r.model.polygons[2][0].params[polyparam::Caption]), "a b c");
  EXPECT_EQ(r.model.polygons[2][0].ring.Length(), 3);
  ASSERT_EQ(r.model.modelLines.Length(), 1);
  // 12.3 and not 12.34, since the digits were dropped on saving.
  EXPECT_EQ(r.model.modelLines[0].points[0].re, 12.3);
  EXPECT_EQ(r.model.modelLines[0].styleText, "255~1~0");
}

TEST(PolygonModelFile, KeptLinesComeBeforeTheBlock) {
  const std::string file = Folder("keep") + "/m.sec";
  WriteText(file, "pic.bmp\r\n0 0 100 40\r\n");
  std::string error;
  // Five lines are to be kept but the file has two, so blank lines fill up indices 2 to 4 and the
  // block starts at index 5.
  ASSERT_TRUE(SavePolygonModelFile(SmallModel(), file, 5, "quarvelin", error)) << error;
  const auto lines = *ReadTextLines(file);
  EXPECT_EQ(lines[0], "pic.bmp");
  EXPECT_EQ(lines[1], "0 0 100 40");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_THAT(lines[5], HasSubstr("VeskPolyModelDescription2.0"));
  // The block behind the kept lines is found again.
  EXPECT_TRUE(ReadPolygonModelFile(file, PolygonReadOptions{}).error.empty());

  // With -1 the whole file is kept and another block follows. If the file had N lines, the block
  // has N - 5, which makes N + (N - 5) = 2N - 5.
  ASSERT_TRUE(SavePolygonModelFile(SmallModel(), file, -1, "quarvelin", error));
  EXPECT_EQ(ReadTextLines(file)->size(), 2 * lines.size() - 5);
}

TEST(PolygonModelFile, FailingSaveKeepsWhatWasThere) {
  // A folder in the way of the new file: the replacement fails whatever the rights, and
  // nothing of what was there is deleted first.
  const std::string folder = Folder("failsave");
  const std::string target = folder + "/m.plg";
  fs::create_directories(target);
  // The inner file would vanish if the save cleared the target to make room.
  WriteText(target + "/inside.txt", "old");
  std::string error;
  EXPECT_FALSE(SavePolygonModelFile(SmallModel(), target, 0, "quarvelin", error));
  EXPECT_THAT(error, HasSubstr(target));
  EXPECT_EQ(ReadText(target + "/inside.txt"), "old");
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "m.plg");  // no temporary file left behind
}

TEST(PolygonModelFile, KilometreFilesAreScaledAndShiftedAfterTheFactor) {
  auto lines = PolygonModelBlockLines(SmallModel(), "quarvelin");
  // Only the header changes, so the numbers of SmallModel now count as kilometres.
  lines[0] = "VeskPolyModelDescription2.0 other units:km";
  PolygonReadOptions options;
  std::string asked;
  options.askShift = [&](const std::string& prompt) {
    asked = prompt;
    return std::string("5");
  };
  const PolygonReadResult r = ReadPolygonModelLines(lines, "m.plg", options);
  ASSERT_TRUE(r.error.empty()) << r.error;
  // The prompt shows the range after scaling and before the shift, so the answer is in metres.
  EXPECT_EQ(asked, "Imported min/max: 0/100000");
  // 100 * 1000 + 5; shifting before scaling would give 105000. The shift applies to x alone, so
  // the bottom is 50 * 1000.
  EXPECT_EQ(r.model.box.right, 100005.0);
  EXPECT_EQ(r.model.box.bottom, 50000.0);
  EXPECT_EQ(r.model.nodes[4].x, 10005.0);
  EXPECT_EQ(r.model.nodes[4].z, 10000.0);
  EXPECT_EQ(r.model.modelLines[0].points[1].re, 50005.0);

  // A cancelled answer is no shift; a kilometre program reads metre files in km.
  options.askShift = [](const std::string&) { return std::string(); };
  options.programName = "quarvelinmt64";
  lines[0] = "VeskPolyModelDescription2.0 other units:m";
  const PolygonReadResult km = ReadPolygonModelLines(lines, "m.plg", options);
  EXPECT_EQ(km.shift, 0.0);
  // 100 m become 0.1 km, which has no exact binary form, hence the comparison with tolerance.
  EXPECT_DOUBLE_EQ(km.model.box.right, 0.1);
}

TEST(PolygonModelFile, SiblingFilesSwapDensityAndResistivity) {
  // The program name in the header is what marks the block as a sibling's. The first body's 150,
  // written as resistivity, arrives as density, and the density left at its default arrives as
  // resistivity 0.
  auto lines = PolygonModelBlockLines(SmallModel(), "istelor");
  const PolygonReadResult r = ReadPolygonModelLines(lines, "m.plg", PolygonReadOptions{});
  ASSERT_TRUE(r.fromSibling);
  EXPECT_EQ(std::get<double>(r.model.polygons[1][0].params[polyparam::Density]), 150.0);
  EXPECT_EQ(std::get<double>(r.model.polygons[1][0].params[polyparam::Resistivity]), 0.0);
}

TEST(PolygonModelFile, MissingOrEmptyBlockIsNotFound) {
  // Neither a text without a header nor a header with nothing behind it counts as a model.
  EXPECT_FALSE(ReadPolygonModelLines({"x", "y"}, "a.plg", {}).found);
  EXPECT_FALSE(
      ReadPolygonModelLines({"x", "VeskPolyModelDescription2.0 a units:m"}, "a.plg", {}).found);
  // Text after the end line is ignored; the end line itself is not needed.
  auto lines = PolygonModelBlockLines(SmallModel(), "q");
  lines.push_back("garbage");
  EXPECT_TRUE(ReadPolygonModelLines(lines, "a.plg", {}).error.empty());
  // Drops the added text and the end line with it.
  lines.resize(lines.size() - 2);
  EXPECT_TRUE(ReadPolygonModelLines(lines, "a.plg", {}).error.empty());
}

TEST(PolygonModelFile, DamagedBlocksNameFileAndLine) {
  const auto good = PolygonModelBlockLines(SmallModel(), "q");
  // Line numbers of the block (1-based in the file): 6 node count, 7.. nodes.
  const int nodes = SmallModel().nodes.Length();
  // The header is at index 0, the box at 2, the node count at 5 and the nodes from 6 on. With 11
  // nodes the group count is at 17, a parameter line at 22 and its ring at 23, the lines damaged
  // below as groupLine + 5 and + 6.
  const std::size_t groupLine = 6 + nodes;  // 0-based index of the group count
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> damage;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"truncated in the nodes", [](auto& l) { l.resize(9); }, "line 6"},
      {"truncated in a ring", [&](auto& l) { l.resize(groupLine + 6); }, "line"},
      {"huge node count", [](auto& l) { l[5] = "1000000000"; }, "line 6"},
      {"ring past the nodes", [&](auto& l) { l[groupLine + 6] = "99 1 2 "; }, "node 99"},
      {"short parameters", [&](auto& l) { l[groupLine + 5] = "1 2 3"; }, "fields"},
      {"no integer in field 0",
       [&](auto& l) { l[groupLine + 5] = "abc" + l[groupLine + 5].substr(2); }, "no integer"},
      {"two-node ring", [&](auto& l) { l[groupLine + 6] = "4 5 "; }, "three nodes"},
      {"short box", [](auto& l) { l[2] = "0 1"; }, "line 3"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage doesn't add up.
    auto lines = good;
    c.damage(lines);
    const PolygonReadResult r = ReadPolygonModelLines(lines, "bad.plg", {});
    // Damage differs from absence: the block is found, the error is set, and the model comes back
    // without the nodes read so far.
    EXPECT_TRUE(r.found) << c.name;
    EXPECT_THAT(r.error, HasSubstr("bad.plg")) << c.name;
    EXPECT_THAT(r.error, HasSubstr(c.expected)) << c.name << ": " << r.error;
    EXPECT_TRUE(r.model.nodes.IsEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace qv
