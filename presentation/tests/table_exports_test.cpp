// The pseudosection ".xyz" table, the mapping program's column file and the files for
// the sibling 3D and self-potential programs, each parsed on its own terms.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/exports/polygon_grid_export.h"
#include "presentation/exports/table_exports.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Splits at CR LF without the terminators; empty text gives no lines and a final CR LF adds no
// empty one. The break matters: npos + 2 wraps round to 1, so going on after a missing terminator
// would scan the same text again and again.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// With a blank as separator, empty fields are dropped, so a run of blanks counts as one; positive
// numbers in the fixed form start with a blank of their own. With a tab they are kept, so an empty
// column still counts. A separator at the end of the line adds no field, which is why table lines
// ending in a tab give the plain number of columns.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, sep))
    if (sep != ' ' || !field.empty()) fields.push_back(field);
  return fields;
}

// Binary mode keeps CR LF as stored, which Lines depends on; text mode would turn it into LF on
// Windows. A file that cannot be opened reads as empty text.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixed 23-character form: sign or blank, digit, point, 14 digits, E, sign, 4 digits.
bool IsFixedForm(const std::string& s) {
  // Sign, digit, point and 14 digits fill places 0 to 16, so E stands at 17, the exponent sign at
  // 18 and four digits make 23. The length is tested first, which keeps the indexed reads in
  // range. The digits themselves are not checked.
  if (s.size() != 23 || (s[0] != ' ' && s[0] != '-') || s[2] != '.' || s[17] != 'E') return false;
  return s[18] == '+' || s[18] == '-';
}

// One source with receivers at the given pseudo positions; resistivity in the active
// slot, polarisability in the other.
source Source(std::vector<double> rho, std::vector<double> eta, std::vector<double> depth,
              std::vector<int> levels) {
  // The loop runs over rho and indexes the other three lists with the same number, so they must be
  // at least as long. Receiver r sits at 10 (r + 1) m, and its resistance is a tenth of rho: 100
  // gives the 10 that the 3D export tests look for.
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  for (size_t r = 0; r < rho.size(); ++r) {
    grpar g;
    g.pseudoX = 10.0 * (r + 1);
    g.pseudoDepth = depth[r];
    g.spacingLevel = levels[r];
    s.receivers.Append(g);
    s.appObs.Append(rho[r]);
    s.appObsAlt.Append(eta[r]);
    s.resObs.Append(rho[r] / 10.0);
    s.mIndex.Append(2);
    s.nIndex.Append(3);
  }
  return s;
}

arofdoubleM Doubles(std::initializer_list<double> values) {
  arofdoubleM a;
  for (double v : values) a.Append(v);
  return a;
}

TEST(PseudoGridTable, PlainColumnsMissingDepthAndMissingResistivity) {
  MainState st;
  st.lists.SpacingLevels = Doubles({1.0, 2.0});
  // Second receiver: no pseudo-depth; third: no resistivity although IP exists; fourth:
  // a level number outside the list.
  st.data.Sources.Append(
      Source({100, 200, NoValue, 300}, {1, 2, 3, 4}, {2, NoValue, 3, 4}, {0, 1, 0, 7}));
  const auto lines = Lines(PseudoGridText(st, Doubles({0, 50})));
  // The header and three records: the third receiver is dropped for want of a resistivity, so the
  // record at 40 m follows the one at 20 m directly.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "#dist\tsp\tpsz\tapp.res\t");
  // The spacing level is an index into SpacingLevels: 0 gives 1 and 1 gives 2, while 7 has no
  // entry and becomes a star two lines below. The pseudo-depth 2 is written as -2 because there is
  // no topography to add.
  EXPECT_EQ(lines[1], "10\t1\t-2\t100\t");
  EXPECT_EQ(lines[2], "20\t2\t*\t200\t");
  EXPECT_EQ(lines[3], "40\t*\t-4\t300\t");

  st.raw.HasIP = true;  // still no line for the record without resistivity
  const auto withIP = Lines(PseudoGridText(st, Doubles({0, 50})));
  ASSERT_EQ(withIP.size(), 4u);
  EXPECT_EQ(withIP[0], "#dist\tsp\tpsz\tapp.res\tapp.pol\t");
  EXPECT_EQ(withIP[1], "10\t1\t-2\t100\t1\t");

  // No receiver with a resistivity: a message naming the file, and no file.
  MainState none;
  none.lists.SpacingLevels = Doubles({1.0});
  none.data.Sources.Append(Source({NoValue}, {1}, {2}, {0}));
  platform::ScriptedMessages messages;
  // The handler has to be in place before the save, so that its message is collected in the list
  // instead of going to the handler installed before.
  platform::ScopedMessageHandler scoped(messages);
  const std::string file =
      (std::filesystem::path(::testing::TempDir()) / "no_readings.xyz").string();
  // The name is the same in each run, so a file left in the temporary directory would make the
  // check for its absence fail.
  std::filesystem::remove(file);
  EXPECT_FALSE(SavePseudoGrid(file, none, Doubles({0, 50})));
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find(file + " was not written"), std::string::npos);
}

TEST(PseudoGridTable, MapAndWaterColumnsAndPolarisabilityMode) {
  MainState st;
  st.lists.SpacingLevels = Doubles({1.0});
  st.raw.HasIP = true;
  st.view.ParamMode = 1;  // working slots hold the polarisability
  st.data.Sources.Append(Source({5.0}, {250.0}, {2.0}, {0}));  // appObs = eta 5, alt = rho 250
  st.raw.GeoCoords.Append(complex{1000, 2000});
  st.raw.GeoCoords.Append(complex{1100, 2000});
  st.raw.WaterLevel = 0.0;
  st.raw.TopoPoints.Append(complex{0, -3});
  st.raw.TopoPoints.Append(complex{100, -3});
  st.water.WaterResistivity = 0.5;
  const auto lines = Lines(PseudoGridText(st, Doubles({0, 100})));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "#dist\tsp\tpsz\tX\tY\twater_height\twater_rho\tapp.res\tapp.pol\t");
  // The receiver at 10 m is a tenth of the way along the 100 m mesh, hence X = 1000 + 10. The
  // ground lies at -3, so the depth of 2 gives -5 and the water up to level 0 is 3 high. In
  // polarisability mode the slots trade places: app.res takes 250 from the alternative slot and
  // app.pol takes 5 from the active one.
  EXPECT_EQ(lines[1], "10\t1\t-5\t1010\t2000\t3\t0.50\t250\t5\t");
}

// Three node columns with four depths each enclose two columns of three cells. The argument is
// indexed by column, then row, so it needs two inner lists of at least three values.
ModelGridExport Mesh3x4(const std::vector<std::vector<double>>& cells) {
  ModelGridExport m;
  m.X = Doubles({0, 10, 20});
  m.NodeDepth = ararofdoubleM(3);
  for (int i = 0; i < 3; ++i) m.NodeDepth[i] = Doubles({0, 1, 3, 6});
  m.Resistivity = ararofdoubleM(2);
  for (int c = 0; c < 2; ++c) {
    m.Resistivity[c] = arofdoubleM(3);
    for (int r = 0; r < 3; ++r) m.Resistivity[c][r] = cells[c][r];
  }
  return m;
}

TEST(GeosoftColumns, ThreeNodesFourDepthsWithoutIP) {
  // Node (1, 1) touches cells (0,0), (1,0) of 10 and (0,1), (1,1) of 1000.
  ModelGridExport m = Mesh3x4({{10, 1000, 50}, {10, 1000, 50}});
  const auto lines = Lines(GeosoftModelText(m, "L\t1\n"));
  ASSERT_EQ(lines.size(), 4u);
  const auto header = Split(lines[0], '\t');
  // Four leading columns, then one Z and one Rho for each of the four depths: 4 + 4 + 4 = 12. With
  // IP a further four follow, which gives the 16 of the next test.
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(header[0], "profile");
  EXPECT_EQ(header[4], "Z1");
  EXPECT_EQ(header[11], "Rho4");
  EXPECT_EQ(lines[0].back(), '\t');
  for (int i = 1; i <= 3; ++i) {
    const auto f = Split(lines[i], '\t');
    ASSERT_EQ(f.size(), 12u) << lines[i];
    EXPECT_EQ(f[0], "L 1 ") << "tab and line break in the name become blanks";
    EXPECT_EQ(f[1], "0");
    EXPECT_EQ(f[2], "0");
    for (int k = 3; k < 12; ++k) EXPECT_TRUE(IsFixedForm(f[k])) << f[k];
  }
  const auto middle = Split(lines[2], '\t');
  EXPECT_EQ(middle[5], "-1.00000000000000E+0000");  // Z2 = -depth
  // The mean is taken over logarithms: (1 + 1 + 3 + 3) / 4 = 2, so 100. An arithmetic mean of the
  // same four cells would be 505.
  EXPECT_EQ(middle[9], " 1.00000000000000E+0002");  // Rho2: geometric mean of 10 and 1000
  EXPECT_EQ(lines[0].find('*'), std::string::npos);
}

TEST(GeosoftColumns, NodesOutsideTheKeptAreaAndMapPoints) {
  ModelGridExport m = Mesh3x4({{10, 10, 10}, {10, 10, 10}});
  m.HasIP = true;
  m.IPUnitFactor = 10.0;
  m.Chargeability = m.Resistivity;
  // The map line is 40 m long over a mesh of 20 m, so positions are stretched by two and the last
  // node lands on the last map point, (500, 40).
  m.GeoCoords = {{500, 0}, {500, 40}};
  // Keep the upper two metres only.
  for (complex p : {complex{-1, -1}, complex{21, -1}, complex{21, 2}, complex{-1, 2}})
    m.KeptArea.Append(p);
  // The kept area ends at a depth of 2, so the nodes at 0 and 1 m keep their values and those at 3
  // and 6 m get stars. It reaches 1 m past the mesh at the sides and the top, which puts the outer
  // nodes clearly inside and not on its edge.
  const auto lines = Lines(GeosoftModelText(m, "P"));
  ASSERT_EQ(lines.size(), 4u);
  const auto f = Split(lines[3], '\t');
  ASSERT_EQ(f.size(), 16u);
  EXPECT_EQ(StrToValue(f[1]), 500.0);
  EXPECT_EQ(StrToValue(f[2]), 40.0);
  EXPECT_EQ(f[6], "-3.00000000000000E+0000") << "Z is written outside the cut too";
  EXPECT_EQ(StrToValue(f[9]), 10.0);
  EXPECT_EQ(f[10], "*");
  EXPECT_EQ(f[11], "*");
  EXPECT_EQ(StrToValue(f[12]), 100.0) << "chargeability times the unit factor";
  EXPECT_EQ(f[15], "*");
}

class QtvExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier handler is kept and put back in TearDown, because messages_ is destroyed with
    // the fixture and must not stay installed.
    previous_ = platform::InstallMessageHandler(&messages_);
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_qtv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The export adds to a file that already exists, so leftovers in the directory would change
    // the line counts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (double x : {0.0, 10.0, 20.0, 30.0}) {
      elecrec e;
      e.x = x;
      e.zModel = 0.5;
      st_.data.Electrodes.Append(e);
    }
    st_.data.Sources.Append(Source({100}, {0}, {1}, {0}));
    source pole = Source({200}, {0}, {1}, {0});
    // Without B and N this source is a pole-pole reading, which makes the export write stars for
    // two of the four electrodes.
    pole.bIndex = NoElectrode;
    pole.nIndex[0] = NoElectrode;
    st_.data.Sources.Append(pole);
    st_.raw.TopoPoints.Append(complex{0, 1});
    st_.raw.TopoPoints.Append(complex{20, 2});
  }
  void TearDown() override {
    platform::InstallMessageHandler(previous_);
    std::filesystem::remove_all(dir_);
  }
  MainState st_;
  platform::ScriptedMessages messages_;
  platform::MessageHandler* previous_ = nullptr;
  std::filesystem::path dir_;
};

TEST_F(QtvExport, WithoutMapPointsTheLineRunsAlongX) {
  const std::string name = (dir_ / "a.qtv").string();
  ASSERT_TRUE(ExportDataTo3D(name, st_, Doubles({0, 20}), nullptr));
  // The export fills the empty map line in the state it is given: one point at each end of the
  // mesh, with y = 0.
  ASSERT_EQ(st_.raw.GeoCoords.Length(), 2);
  EXPECT_EQ(st_.raw.GeoCoords[0].re, 0.0);
  EXPECT_EQ(st_.raw.GeoCoords[1].re, 20.0);
  EXPECT_EQ(st_.raw.GeoCoords[1].im, 0.0);
  const auto lines = Lines(ReadFile(name));
  // One header, two readings, the word topo and two topography points.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "c1x c1y x1z c2x c2y c2z p1x p1y p1z p2x p2y p2z res eta_a");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "10  *") << "no IP: resistance, two blanks, *";
  // Pole-pole: B and N absent.
  EXPECT_EQ(lines[2].substr(3 * 24, 6), "* * * ");
  // A coordinate takes 23 characters and a blank, so A fills 3 * 24 = 72. The three stars of B
  // take only 6, which puts M at 78 and the stars of N at 150.
  EXPECT_EQ(lines[2].substr(3 * 24 + 6 + 3 * 24, 6), "* * * ");
  // M of electrode 2 at x = 20; N at x = 30 lies beyond the last vertex: extrapolated.
  const auto f = Split(lines[1], ' ');
  // Twelve coordinates, the resistance and eta; field 9 is p2x. Split drops the empty field
  // between the two blanks before the star.
  ASSERT_EQ(f.size(), 14u);
  EXPECT_DOUBLE_EQ(StrToValue(f[9]), 30.0);
  EXPECT_DOUBLE_EQ(StrToValue(f[10]), 0.0);
  EXPECT_EQ(lines[3], "topo");
  EXPECT_EQ(Split(lines[5], ' ').size(), 3u);
}

TEST_F(QtvExport, SecondExportAppendsAfterTheFirst) {
  const std::string name = (dir_ / "b.qtv").string();
  ASSERT_TRUE(ExportDataTo3D(name, st_, Doubles({0, 20}), nullptr));
  st_.raw.HasIP = true;
  ASSERT_TRUE(ExportDataTo3D(name, st_, Doubles({0, 20}), nullptr));
  const auto lines = Lines(ReadFile(name));
  // The second export writes no header or topo line of its own. Its two readings go in before the
  // existing topo line and its two points at the end: 6 + 4 = 10.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].substr(0, 3), "c1x");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "  *");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 4), "10 0") << "second export carries eta";
  EXPECT_EQ(lines[5], "topo");
  EXPECT_EQ(lines[6], lines[8]) << "the first topography, then the second";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "topo"), 1);
}

TEST_F(QtvExport, VerticesAtOneDistanceGiveAMessageAndNoFile) {
  const std::string name = (dir_ / "c.qtv").string();
  auto same = [](const std::vector<LineVertex>& v) {
    std::vector<LineVertex> edited = v;
    // Equal distances leave no span between the two vertices over which a position could be
    // interpolated.
    edited[1].d = edited[0].d;
    return edited;
  };
  EXPECT_FALSE(ExportDataTo3D(name, st_, Doubles({0, 20}), same));
  EXPECT_FALSE(std::filesystem::exists(name));
  ASSERT_EQ(messages_.Messages().size(), 1u);

  st_.raw.GeoCoords = arofcomplexM();
  st_.raw.GeoCoords.Append(complex{5, 5});
  // Here the map line itself has no length, so the export fails without an edit callback. The
  // messages add up over both calls, hence two at the end.
  st_.raw.GeoCoords.Append(complex{5, 5});
  EXPECT_FALSE(ExportDataTo3D(name, st_, Doubles({0, 20}), nullptr));
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(messages_.Messages().size(), 2u);
}

TEST(LineGeometry, StretchedOverTheMeshAndExtrapolated) {
  arofcomplexM geo;
  for (complex p : {complex{0, 0}, complex{30, 40}, complex{30, 140}}) geo.Append(p);
  const auto v = LineGeometryOf(geo, 10, 160);  // lengths 50 and 100 over 150 m
  // The legs add up to 150 m and the mesh from 10 to 160 is as long, so the scale is 1 and the
  // vertices fall at 10, 60 and 160.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(v[1].d, 60.0);
  EXPECT_DOUBLE_EQ(v[2].d, 160.0);
  // 0 lies 10 m before the first vertex. The first leg has the direction (0.6, 0.8), so going back
  // along it gives (-6, -8). Past the other end the last leg runs along y only, and 10 m more
  // turns 140 into 150.
  const PlanPoint below = MapPositionAt(v, 0.0);
  EXPECT_DOUBLE_EQ(below.x, -6.0);
  EXPECT_DOUBLE_EQ(below.y, -8.0);
  const PlanPoint above = MapPositionAt(v, 170.0);
  EXPECT_DOUBLE_EQ(above.x, 30.0);
  EXPECT_DOUBLE_EQ(above.y, 150.0);
}

TEST(GwkFile, HeaderGeocoordAndPoints) {
  SPPointList points;
  sppoint p;
  p.mX = 0;
  p.nX = 10;
  p.observed = 0.025;
  points.Append(p);
  arofcomplexM geo;
  geo.Append(complex{100.5, 7});
  const auto lines = Lines(GwkText(points, geo, Doubles({0, 10}), Doubles({1, 3}), -2.0));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "p1x p1z p2x p2z dV");
  EXPECT_EQ(lines[1], "geocoord 100.500 7");
  const auto f = Split(lines[2], ' ');
  ASSERT_EQ(f.size(), 5u);
  // Five fields of 23 characters with four single blanks between them. Split would hide a doubled
  // blank, so the length is checked as well.
  EXPECT_EQ(lines[2].size(), 5u * 23 + 4);
  EXPECT_DOUBLE_EQ(StrToValue(f[1]), 1.0);   // -(1 - 2)
  EXPECT_DOUBLE_EQ(StrToValue(f[3]), -1.0);  // -(3 - 2)
  EXPECT_DOUBLE_EQ(StrToValue(f[4]), 0.025);
  // With no map points the geocoord line is left out, and the header and one reading remain.
  EXPECT_EQ(Lines(GwkText(points, arofcomplexM(), Doubles({0, 10}), Doubles({1, 3}), 0)).size(),
            2u);
}

// One cell 0 .. 6 m wide and 0 .. 6 m deep: the 25 samples lie at x 1 .. 5 and depth
// 0 .. 4, in the order of x, then depth. A polygon holds the samples right of x = 3.5;
// the rest carry the frame's values.
TEST(PolygonGrid, OneCellGivesTwentyFiveSamplesWithPolygonOrBackgroundValues) {
  ModelSectionData section;
  section.SetMesh(Doubles({0, 6}), Doubles({0, 6}), arofcomplexM(), 100.0);
  std::vector<std::pair<double, double>> asked;
  PolygonGridSampling sampling;
  sampling.section = &section;
  sampling.verticalShift = -10.0;  // top elevation 10 m
  sampling.ipUnitFactor = 10.0;
  sampling.background = {100, 0, NoValue, 0};
  // The callback is asked with the depth below the top, not the elevation: the second value
  // recorded is q, while the file shows 10 - q.
  sampling.polygonAt = [&](double x, double z) -> std::optional<PolygonSampleValues> {
    asked.push_back({x, z});
    if (x > 3.5) return PolygonSampleValues{12.5, 0.5, 2.65, 0.001};
    return std::nullopt;
  };
  const auto lines = Lines(PolygonGridText(sampling));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "x z rho eta grav mag");
  ASSERT_EQ(asked.size(), 25u);
  for (int p = 1; p <= 5; ++p)
    for (int q = 0; q <= 4; ++q) {
      const std::string& line = lines[1 + (p - 1) * 5 + q];
      ASSERT_GT(line.size(), 48u) << line;
      const std::string x = line.substr(0, 23), z = line.substr(24, 23);
      EXPECT_TRUE(IsFixedForm(x) && IsFixedForm(z)) << line;
      EXPECT_DOUBLE_EQ(StrToValue(x), p);
      EXPECT_DOUBLE_EQ(StrToValue(z), -(q - 10.0));  // an elevation: 10 m minus the depth
      EXPECT_DOUBLE_EQ(asked[(p - 1) * 5 + q].second, q);
      // Two fields of 23 characters, each followed by a blank, take 48 characters, so the four
      // values start there. In the polygon eta is 0.5 times the unit factor 10, hence 5; the
      // missing background density becomes a star.
      const auto f = Split(line.substr(48), ' ');
      ASSERT_EQ(f.size(), 4u) << line;
      if (p > 3.5)
        EXPECT_EQ(f, (std::vector<std::string>{"12.5", "5", "2.650", "0.00100"})) << line;
      else
        EXPECT_EQ(f, (std::vector<std::string>{"100", "0", "*", "0"})) << line;
    }
}

// Cell values beyond the mesh (a grid wider or deeper than its nodes) are not sampled.
TEST(PolygonGrid, CellGridLargerThanTheMeshIsBoundedByTheNodes) {
  ModelSectionData section;
  section.SetMesh(Doubles({0, 6, 12}), Doubles({0, 6}), arofcomplexM(), 100.0);
  section.ValueLayers[0] = ararofdoubleM(5);
  for (int i = 0; i < 5; ++i) section.ValueLayers[0][i] = Doubles({1, 1, 1});
  PolygonGridSampling sampling;
  sampling.section = &section;
  // The mesh has 2 cells of 25 samples each, which with the header makes 51 lines. Counting the 5
  // by 3 value grid instead would give 15 cells. No polygon callback is set, so the sampling has
  // to work without one.
  EXPECT_EQ(Lines(PolygonGridText(sampling)).size(), 1u + 2 * 25);
}

}  // namespace
}  // namespace qv
