/*
 * Checks borehole files from saving to display: SaveBoreholeFile and LoadBoreholeFile with units,
 * projection, appending and damaged input, then the preparation of curves and layers for drawing.
 * The binary form is a row of doubles, so ReadDoubles and WriteDoubles let a test inspect or alter
 * single values by index: 101 is the unit code, 102 the borehole count, and the boreholes start at
 * 103. BoreholeFileContext carries the unit, the editor state and the callbacks that loading and
 * saving use. PrepareLogCurves has to run before the shared value ranges are asked for.
 */
#include "modeltools/borehole_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "modeltools/borehole_columns.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test passes a name of its own, and the folder is emptied first, so files of an earlier run
// cannot affect the result.
std::string Folder(const std::string& name) {
  const fs::path p = fs::path(::testing::TempDir()) / ("borehole_file_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// The comparisons are exact, without tolerance; computed values that may be rounded are compared
// with EXPECT_DOUBLE_EQ or EXPECT_NEAR.
bool Same(complex a, complex b) {
  return a.re == b.re && a.im == b.im;
}
bool Same(const arofcomplexM& a, const arofcomplexM& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 0; i < a.Length(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}
template <class T>
bool Same(const DynArray<T>& a, const DynArray<T>& b) {
  return SameValues(a, b);
}

std::vector<double> ReadDoubles(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The integer division drops a tail shorter than 8 bytes, so the copy below never reads past the
  // bytes.
  std::vector<double> v(bytes.size() / 8);
  std::memcpy(v.data(), bytes.data(), v.size() * 8);
  return v;
}

void WriteDoubles(const std::string& path, const std::vector<double>& v) {
  // Opening for output empties an existing file, so nothing of a longer earlier content remains
  // behind the new values.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 8));
}

// One layer from 0 to `bottom`, which is why depth and thickness are equal. All three coordinates
// are set, so saving has none to fill in.
carotagedata Lithology(double position, double bottom) {
  carotagedata b;
  b.caption = "BH";
  b.position = position;
  b.displayKind = 2;
  b.columnWidth = 2;
  b.x = 100;
  b.y = 200;
  b.z = 50;
  b.layerDepths = {bottom};
  b.layerThicknesses = {bottom};
  b.layerColors = {255};
  b.layerPatterns = {9};
  b.layerTexts = {"clay"};
  return b;
}

carotagedata Logging(double position, arofcomplexM curve) {
  carotagedata b;
  b.position = position;
  b.curve = curve;
  // Coordinates other than NoValue keep saving from deriving them; a test that wants them derived
  // sets NoValue itself.
  b.x = b.y = b.z = 1;
  return b;
}

TEST(BoreholeFile, MetresReadInKilometresAndBack) {
  const std::string dir = Folder("units");
  BoreholeList list{Lithology(1000, 12)};
  list[0].inclination = 30;
  list[0].spareValue = 7;
  // A default context means metres, and the unit goes into the file with the values.
  ASSERT_EQ(SaveBoreholeFile(dir + "/m.crt", list, false, {}), "");

  // One layer to 12 is stored as the two points (0, 0), (12, 0).
  BoreholeFileContext editor;
  editor.editorShowing = true;
  BoreholeList same;
  ASSERT_EQ(LoadBoreholeFile(dir + "/m.crt", same, editor), "");
  ASSERT_EQ(same.Length(), 1);
  ASSERT_EQ(same[0].curve.Length(), 2);
  EXPECT_TRUE(Same(same[0].curve[0], complex{0, 0}));
  EXPECT_TRUE(Same(same[0].curve[1], complex{12, 0}));
  EXPECT_EQ(same[0].layerTexts.Length(), 1);  // one per layer while the editor shows
  EXPECT_EQ(same[0].inclination, 30);
  EXPECT_EQ(same[0].spareValue, 7);

  BoreholeFileContext km;
  // A metre file read in kilometres is scaled by 0.001 in positions, coordinates, layer bottoms
  // and curve depths: 1000 becomes 1 and 12 becomes 0.012.
  km.kilometres = true;
  BoreholeList read;
  ASSERT_EQ(LoadBoreholeFile(dir + "/m.crt", read, km), "");
  const carotagedata& b = read[0];
  EXPECT_DOUBLE_EQ(b.position, 1.0);
  EXPECT_DOUBLE_EQ(b.x, 0.1);
  EXPECT_DOUBLE_EQ(b.y, 0.2);
  EXPECT_DOUBLE_EQ(b.z, 0.05);
  EXPECT_DOUBLE_EQ(b.layerDepths[0], 0.012);
  EXPECT_DOUBLE_EQ(b.curve[1].re, 0.012);
  // The main window's list holds two entries per curve point.
  EXPECT_TRUE(Same(b.layerTexts, arofstrM{"clay", "clay"}));
  EXPECT_TRUE(Same(b.layerPatterns, arofintM{9, 9}));

  // Written in kilometres, read in metres: times 1000.
  ASSERT_EQ(SaveBoreholeFile(dir + "/km.crt", read, false, km), "");
  BoreholeList back;
  ASSERT_EQ(LoadBoreholeFile(dir + "/km.crt", back, {}), "");
  EXPECT_DOUBLE_EQ(back[0].position, 1000);
  EXPECT_DOUBLE_EQ(back[0].layerDepths[0], 12);

  // Unit code 123456789 leaves values as they are in either program.
  std::vector<double> v = ReadDoubles(dir + "/m.crt");
  // Replacing just the unit code leaves the values at 1000, so a reading program that still scaled
  // them would show 1 in the kilometre case.
  v[101] = NoValue;
  WriteDoubles(dir + "/nounit.crt", v);
  for (const bool inKm : {false, true}) {
    BoreholeFileContext c;
    c.kilometres = inKm;
    BoreholeList u;
    ASSERT_EQ(LoadBoreholeFile(dir + "/nounit.crt", u, c), "");
    EXPECT_EQ(u[0].position, 1000);
  }
}

TEST(BoreholeFile, DataProjectionSetsThePositionsOnlyWhenApplied) {
  const std::string dir = Folder("projection");
  BoreholeList list{Lithology(1000, 12), Lithology(2000, 5)};
  list[1].x = 300;
  ASSERT_EQ(SaveBoreholeFile(dir + "/p.crt", list, false, {}), "");
  std::vector<PlanPoint> asked;
  struct Case {
    std::optional<std::vector<double>> answer;
    double first, second;
  };
  // The callback answers with a full set, with nothing, and with one position for two boreholes.
  // The last is ignored as a whole, so the first borehole does not move to 5 alone.
  for (const Case& c : {Case{std::vector<double>{5, 15}, 5, 15}, Case{std::nullopt, 1000, 2000},
                        Case{std::vector<double>{5}, 1000, 2000}}) {
    BoreholeFileContext context;
    // The lambda refers to `asked` and `c`; both outlive the load call, which is made within the
    // same pass of the loop.
    context.projectOnProfile = [&](const std::vector<PlanPoint>& points) {
      asked = points;
      return c.answer;
    };
    BoreholeList read;
    ASSERT_EQ(LoadBoreholeFile(dir + "/p.crt", read, context), "");
    ASSERT_EQ(asked.size(), 2u);
    // The points arrive in list order with the plan coordinates; 300 is the x given to the second
    // borehole alone.
    EXPECT_EQ(asked[1].x, 300);
    EXPECT_EQ(asked[1].y, 200);
    EXPECT_EQ(read[0].position, c.first);
    EXPECT_EQ(read[1].position, c.second);
  }
}

TEST(BoreholeFile, EmptyCaptionMissingCoordinatesAndAppend) {
  const std::string dir = Folder("append");
  BoreholeList three{Lithology(1, 5), Lithology(2, 6), Lithology(3, 7)};
  ASSERT_EQ(SaveBoreholeFile(dir + "/a.crt", three, false, {}), "");
  const std::vector<double> before = ReadDoubles(dir + "/a.crt");

  carotagedata unnamed = Logging(12.34, {{0, 1}, {1, 2}});
  unnamed.caption.clear();
  // NoValue in all three coordinates makes saving derive them from the topography and the profile
  // callback.
  unnamed.x = unnamed.y = unnamed.z = NoValue;
  BoreholeList two{unnamed, Lithology(20, 3)};
  BoreholeFileContext c;
  c.topoPoints = {{0, 100}, {100, 200}};
  c.profilePoint = [](double d) { return complex{1000 + d, 5000}; };
  ASSERT_EQ(SaveBoreholeFile(dir + "/a.crt", two, true, c), "");
  // The missing caption is made from the position 12.34 with one decimal, and it is also written
  // into the caller's list.
  EXPECT_EQ(two[0].caption, "12.3");

  const std::vector<double> after = ReadDoubles(dir + "/a.crt");
  // Three boreholes plus two appended: the count in the header is rewritten in place.
  EXPECT_EQ(after[102], 5);
  // The three boreholes already there are untouched.
  ASSERT_GT(after.size(), before.size());
  // The comparison starts behind the count at 102, the one value before the boreholes that had to
  // change.
  EXPECT_TRUE(std::equal(before.begin() + 103, before.end(), after.begin() + 103));

  BoreholeList read;
  ASSERT_EQ(LoadBoreholeFile(dir + "/a.crt", read, {}), "");
  ASSERT_EQ(read.Length(), 5);
  EXPECT_EQ(read[3].caption, "12.3");
  // The topography rises from 100 to 200 over 100, so position 12.34 interpolates to 100 + 12.34.
  EXPECT_DOUBLE_EQ(read[3].z, 112.34);  // topography at the position
  EXPECT_DOUBLE_EQ(read[3].x, 1012.34);
  EXPECT_DOUBLE_EQ(read[3].y, 5000);
  EXPECT_DOUBLE_EQ(read[2].layerDepths[0], 7);

  // Appending to another form or another unit is refused and leaves the file alone.
  const std::string other = dir + "/other.crt";
  // 200 ones are long enough for a header but do not form one, so the refusal rests on the content
  // and not on the length.
  WriteDoubles(other, std::vector<double>(200, 1.0));
  EXPECT_THAT(SaveBoreholeFile(other, two, true, c), HasSubstr("another form"));
  EXPECT_EQ(ReadDoubles(other), std::vector<double>(200, 1.0));
  BoreholeFileContext km;
  km.kilometres = true;
  EXPECT_THAT(SaveBoreholeFile(dir + "/a.crt", two, true, km), HasSubstr("same unit"));
  // The metre file must equal its state after the successful append, value for value.
  EXPECT_EQ(ReadDoubles(dir + "/a.crt"), after);
}

TEST(BoreholeFile, DamagedFilesLeaveTheListAndNameTheFile) {
  const std::string dir = Folder("damaged");
  BoreholeList good{Lithology(1, 5)};
  ASSERT_EQ(SaveBoreholeFile(dir + "/good.crt", good, false, {}), "");
  // The undamaged values are the base: every case below but the truncated one changes a single
  // double of a copy.
  const std::vector<double> v = ReadDoubles(dir + "/good.crt");

  struct Case {
    const char* name;
    std::vector<double> doubles;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<double>(v.begin(), v.begin() + v.size() / 2)});
  std::vector<double> many = v;
  // A count far beyond what the file can hold must end in a message, not in a list of that size.
  many[102] = 1e9;
  cases.push_back({"many", many});
  std::vector<double> longText = v;
  longText[103] = 1e6;  // the caption's length
  cases.push_back({"longtext", longText});
  std::vector<double> badCount = v;
  badCount[102] = -1;
  cases.push_back({"negative", badCount});
  std::vector<double> nanCount = v;
  // Comparisons with NaN are false, so a test such as n < 0 does not catch this count; it needs a
  // case of its own.
  nanCount[102] = std::nan("");
  cases.push_back({"nan", nanCount});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".crt";
    WriteDoubles(path, c.doubles);
    // The borehole at 42 is the marker: a failed load must leave the list exactly as the caller
    // had it.
    BoreholeList list{Lithology(42, 3)};
    const std::string message = LoadBoreholeFile(path, list, {});
    EXPECT_THAT(message, HasSubstr(path));
    EXPECT_THAT(message, HasSubstr("damaged at value"));
    ASSERT_EQ(list.Length(), 1);
    EXPECT_EQ(list[0].position, 42);
  }

  BoreholeList list{Lithology(42, 3)};
  // The first 103 values are the header up to and including the count. With count 0 this is a
  // valid file, so the list is emptied, unlike after damage.
  WriteDoubles(dir + "/zero.crt", std::vector<double>(v.begin(), v.begin() + 103));
  std::vector<double> zero = ReadDoubles(dir + "/zero.crt");
  zero[102] = 0;
  WriteDoubles(dir + "/zero.crt", zero);
  ASSERT_EQ(LoadBoreholeFile(dir + "/zero.crt", list, {}), "");
  EXPECT_TRUE(list.IsEmpty());
}

TEST(BoreholeFile, OlderTextForm) {
  const std::string dir = Folder("older");
  {
    // The temporary streams close at the end of each statement and `list` at the end of the block,
    // so the files are complete before they are loaded.
    std::ofstream(dir + "/bh1.txt") << "10 250\n12 300 clay\nno numbers here\n";
    std::ofstream(dir + "/bh2.txt") << "0 12 16711680 2 clay\n4.5 12 16711680 2 clay\n"
                                       "4.5 80 65535 7 sand_and_gravel\n";
    std::ofstream list(dir + "/list.crt");
    // An entry takes three lines: the file name, the caption and seven numbers, of which the first
    // is the position, the third the display kind and the sixth goes to ints[2].
    list << "bh1.txt\nBH-1\n120.5 3 2 0 0 255 0\n"
         << "missing.txt\nBH-0\n1 2 3 4 5 6 7\n"
         << "bh2.txt\nshort\n1 2 3\n"  // fewer than seven numbers: skipped
         << "bh2.txt\nBH-2\n130 3 2 0 0 255 0\n";
  }
  BoreholeList list;
  ASSERT_EQ(LoadBoreholeFile(dir + "/list.crt", list, {}), "");
  // Of the four entries two remain: the one with the missing file is skipped like the one with too
  // few numbers.
  ASSERT_EQ(list.Length(), 2);
  EXPECT_EQ(list[0].caption, "BH-1");
  EXPECT_EQ(list[0].position, 120.5);
  EXPECT_EQ(list[0].displayKind, 2);
  EXPECT_EQ(list[0].ints[2], 255);
  // The older form has no coordinates, so they stay missing.
  EXPECT_EQ(list[0].x, NoValue);
  // The line without numbers gives no point, so two of the three lines remain.
  EXPECT_EQ(list[0].curve.Length(), 2);
  EXPECT_TRUE(Same(list[0].layerTexts, arofstrM{"", "clay"}));
  // Rows with just a depth and a value have no colour or pattern, which is marked by -1.
  EXPECT_TRUE(Same(list[0].layerColors, arofintM{-1, -1}));
  EXPECT_TRUE(Same(list[0].layerPatterns, arofintM{-1, -1}));
  // An underscore in the file stands for a blank, as the text is one word of its row.
  EXPECT_EQ(list[1].layerTexts[2], "sand and gravel");
  EXPECT_EQ(list[1].layerColors[2], 65535);

  // The entry stops after its caption, without the line of numbers; the message names the line
  // where the entry began, not where the file ended.
  std::ofstream(dir + "/cut.crt") << "bh1.txt\nBH-1\n";
  BoreholeList kept{Lithology(7, 1)};
  EXPECT_THAT(LoadBoreholeFile(dir + "/cut.crt", kept, {}),
              HasSubstr(dir + "/cut.crt ends inside the borehole starting at line 1"));
  EXPECT_EQ(kept[0].position, 7);
}

TEST(PrepareLogCurves, CentringLogarithmAndEmptyCurves) {
  // The robust mean of 10, 20, 20, 30 is 20 (the trimmed mean drops 10, then 30).
  BoreholeList list{Logging(0, {{0, 10}, {1, 20}, {2, 20}, {3, 30}}), Logging(0, {{0, 1}, {1, 0}}),
                    Logging(0, {})};
  // The value 2 here asks for centring: the robust mean 20 is subtracted, giving -10, 0, 0, 10.
  list[0].ints[0] = 2;
  list[1].logScale = true;
  PrepareLogCurves(list);
  EXPECT_EQ(list[0].displayCurve[0].im, -10);
  EXPECT_EQ(list[0].displayCurve[1].im, 0);
  EXPECT_EQ(list[0].displayCurve[3].im, 10);
  EXPECT_TRUE(Same(list[0].valueRange, complex{-10, 10}));
  EXPECT_EQ(list[0].curve[0].im, 10);  // the curve itself is kept
  EXPECT_EQ(list[1].displayCurve[0].im, 0.0);
  EXPECT_EQ(list[1].displayCurve[1].im, NoValue);  // ln 0: missing
  // The missing point is left out of the range, so ln 1 = 0 alone sets both ends.
  EXPECT_TRUE(Same(list[1].valueRange, complex{0, 0}));
  // An empty curve keeps the inverted start range, with the minimum above the maximum, so merging
  // it with another range changes nothing there.
  EXPECT_TRUE(Same(list[2].valueRange, complex{1e19, -1e19}));
  EXPECT_EQ(list[2].real1, NoValue);
}

TEST(BoreholeLayers, EditorRoundTripKeepsBottoms) {
  carotagedata b;
  b.displayKind = 2;
  b.layerDepths = {2, 5, 9};
  b.layerColors = {1, 2, 3};
  b.layerPatterns = {0, 8, 9};
  b.layerTexts = {"a", "b", "c"};
  // Each layer becomes two curve points, its top and its bottom: the bottoms 2, 5, 9 give the
  // depths 0, 2, 2, 5, 5, 9, and colours, patterns and texts are doubled to match.
  FromEditorLayers(b);
  // The section form is copied before ToEditorLayers changes b, as the reference for the second
  // conversion.
  const carotagedata section = CopyBorehole(b);
  ToEditorLayers(b);
  EXPECT_TRUE(Same(b.layerThicknesses, arofdoubleM{2, 3, 4}));
  FromEditorLayers(b);
  ASSERT_EQ(b.curve.Length(), 6);
  EXPECT_EQ(b.curve[0].re, 0);
  EXPECT_TRUE(Same(b.curve, section.curve));
  EXPECT_TRUE(Same(b.layerColors, arofintM{1, 1, 2, 2, 3, 3}));
  EXPECT_TRUE(Same(b.layerTexts, section.layerTexts));

  carotagedata model = CopyBorehole(section);
  model.displayKind = 3;
  ToEditorLayers(model);
  // For kind 3 the layers' own colours and patterns are replaced by one fixed colour and pattern
  // 1.
  EXPECT_TRUE(Same(model.layerColors, arofintM{0xFF0000, 0xFF0000, 0xFF0000}));
  EXPECT_TRUE(Same(model.layerPatterns, arofintM{1, 1, 1}));
}

TEST(BoreholeColumns, ExtentSharedRangeAndCurvePoints) {
  BoreholeList list{Logging(50, {{0, 1}, {10, 3}}), Logging(60, {{0, 2}, {10, 5}}),
                    Logging(70, {{0, 0}, {10, 100}}), Logging(500, {{0, -50}, {1, 50}})};
  list[0].columnWidth = 2;
  list[2].ints[1] = 1;  // another data index keeps its own range
  PrepareLogCurves(list);
  // The column width counts to both sides of the position: 50 - 2 and 50 + 2.
  EXPECT_TRUE(Same(BoreholeColumnExtent(list[0], 0, 100), complex{48, 52}));
  // The curves at 50 and 60 share 1 .. 3 and 2 .. 5. The one at 70 has another data index, and the
  // one at 500 lies outside 0 .. 100 until the next but one check widens the interval.
  EXPECT_TRUE(Same(SharedValueRange(list, 0, 0, 100), complex{1, 5}));
  EXPECT_TRUE(Same(SharedValueRange(list, 2, 0, 100), complex{0, 100}));
  EXPECT_TRUE(Same(SharedValueRange(list, 0, 0, 1000), complex{-50, 50}));

  // Values 1 .. 5 map onto 48 .. 52, so the value 3 lands at 50. The last argument is added to the
  // depths: 0 and 10 become 3 and 13.
  const arofcomplexM v = LogCurvePoints(list[0], {48, 52}, {1, 5}, 3);
  ASSERT_EQ(v.Length(), 2);
  EXPECT_TRUE(Same(v[0], complex{48, 3}));
  EXPECT_TRUE(Same(v[1], complex{50, 13}));

  // Equal limits centre the curve.
  const arofcomplexM centred = LogCurvePoints(list[0], {48, 52}, {2, 2}, 0);
  EXPECT_EQ(centred[0].re, 50);
  EXPECT_EQ(centred[1].re, 50);

  // Inclined 90 degrees: the curve lies towards smaller positions and closes along the axis.
  list[0].inclination = 90;
  const arofcomplexM tilted = LogCurvePoints(list[0], {48, 52}, {1, 5}, 0);
  // Two curve points, two axis points and the first point again make the closed outline.
  ASSERT_EQ(tilted.Length(), 5);
  // At 90 degrees the depth 10 turns into a shift of -10 from position 50. The value 3 lies on the
  // axis, so the point has no height of its own.
  EXPECT_NEAR(tilted[1].re, 40, 1e-9);
  EXPECT_NEAR(tilted[1].im, 0, 1e-9);
  EXPECT_NEAR(tilted[0].im, -2, 1e-9);  // the low value turns above the head
  EXPECT_NEAR(tilted[2].re, 40, 1e-9);  // axis at the last depth
  EXPECT_NEAR(tilted[2].im, 0, 1e-9);
  EXPECT_NEAR(tilted[3].re, 50, 1e-9);  // axis at the first depth
  EXPECT_TRUE(Same(tilted[4], tilted[0]));
}

TEST(BoreholeColumns, RowsPaletteAndHint) {
  carotagedata b;
  b.displayKind = 2;
  b.layerDepths = {4.5, 9};
  b.layerColors = {255, 65535};
  b.layerPatterns = {1};  // shorter than the layers: missing entries count 0
  b.layerTexts = {"clay"};
  // The row and hint functions work on the doubled section form, so the editor layers are
  // converted first.
  FromEditorLayers(b);
  const ColumnRow top = LithologyRowAt(b, 1);
  EXPECT_TRUE(top.painted);
  EXPECT_EQ(top.colour, 255);
  EXPECT_EQ(top.pattern, 1);
  EXPECT_EQ(LithologyRowAt(b, 6).pattern, 0);
  EXPECT_EQ(LithologyRowAt(b, 6).colour, 65535);
  // 9.5 lies below the last bottom 9, where the column is not painted.
  EXPECT_FALSE(LithologyRowAt(b, 9.5).painted);
  EXPECT_EQ(LayerHint(b, 2), "clay H = 4.5");
  // The thickness is 9 - 4.5. With no text for the layer the blank before H remains.
  EXPECT_EQ(LayerHint(b, 6), " H = 4.5");

  // 5 is half of 0 .. 10, hence index 10 of 20 colours. The upper limit itself would give 20, one
  // past the last index, and falls to 0 like values beyond the range.
  EXPECT_EQ(PaletteIndexOf(5, 0, 10, 20), 10);
  EXPECT_EQ(PaletteIndexOf(10, 0, 10, 20), 0);
  EXPECT_EQ(PaletteIndexOf(99, 0, 10, 20), 0);
  EXPECT_EQ(PaletteIndexOf(3, 3, 3, 20), 10);  // equal limits: the middle colour
}

}  // namespace
}  // namespace qv
