/*
 * Checks the text format for layered models in both directions: writing a model, parsing it back,
 * and importing it as a new one. LayersFileText writes lines that ParseLayersText turns into
 * blocks, and ApplyLayersFile resamples those blocks onto an existing geometry with a length
 * factor and an x shift. ReadLayersFile instead builds layers with the file's own nodes. Line
 * positions matter throughout: the tests index lines from 0, while error messages count them from
 * 1.
 */
#include "methods/layers_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Gives the running test its own directory, named after suite and test so that tests do not meet
// in it. Call it only from inside a test, as there is no current test info elsewhere. Clearing it
// first removes what an earlier run left.
fs::path TestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (std::string("qv_layers_file_") + info->test_suite_name() + "_" + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Write(const fs::path& dir, const std::string& name, const std::string& text) {
  const fs::path p = dir / name;
  // Binary mode keeps the line ends as given on every platform. The temporary stream is destroyed
  // at the end of this statement, so the file is closed before its path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// Three layers over x 0 .. 60: five boundary nodes, parameter nodes 3 (top) and 2.
alayers ThreeLayers() {
  alayers layers(3);
  const double depth[3] = {0.0, 5.0, 12.0};
  for (int l = 0; l < 3; ++l) {
    layer& lay = layers[l];
    lay.Boundary = arofcomplexM(5);
    for (int j = 0; j < 5; ++j)
      lay.Boundary[j] = complex{15.0 * j, depth[l] + (l > 0 ? 0.5 * j : 0.0)};
    lay.BoundaryFixed = arofboolM(5, false);
    lay.ParNodeCount = l == 0 ? 3 : 2;
    for (int s = 0; s < LayerParameterKinds; ++s) {
      lay.Values[s] = arofdoubleM(lay.ParNodeCount);
      // Layer l starts at 10 * (l + 1) and each further kind adds 0.5. Kind 0 of the top layer is
      // 10, 11, 12, which the test expects as its rho line.
      for (int k = 0; k < lay.ParNodeCount; ++k) lay.Values[s][k] = 10.0 * (l + 1) + k + 0.5 * s;
      lay.ValueFixed[s] = arofboolM(lay.ParNodeCount, false);
      lay.ParLimits[s] = complex{0.25 * (l + 1), 1000.0 + l};
    }
    // The top layer gets limits too, but the file has no line for them, so the read-back check
    // starts at the second layer.
    lay.BoundaryMin = 1.0 + l;
    lay.BoundaryMax = 20.0 + l;
  }
  return layers;
}

// Supplies what the file takes from outside the layers: the ends of MeshX become the x range, and
// the bottom and shift go on the same line. HasIP is left alone, which keeps the eta lines out.
LayersFileScene MetreScene() {
  LayersFileScene scene;
  scene.ProgramFileName = "Quarvelin";
  scene.MeshX = arofdoubleM{0, 15, 30, 45, 60};
  scene.SurfaceZ = arofdoubleM{0, 0, 0, 0, 0};
  scene.BottomValue = 30.0;
  scene.TopoShift = -2.0;
  return scene;
}

// Returns the 0-based positions of the lines that begin with start. rfind with position 0 can
// match only at the beginning, so "rho " inside a line does not count.
std::vector<int> LinesHolding(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<int> at;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(start, 0) == 0) at.push_back(i);
  return at;
}

TEST(LayersFile, WritesThreeLayersInMetresAndReadsThemBack) {
  const alayers model = ThreeLayers();
  const std::vector<std::string> lines = SplitTextLines(LayersFileText(model, MetreScene()));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], "VeskLayers data ver 1.0");
  EXPECT_EQ(lines[1], "Quarvelin");
  EXPECT_EQ(lines[2], "units: m");
  EXPECT_EQ(lines[3], "NumLay: 3");
  EXPECT_EQ(lines[4], "MinMaxX: " + DefaultRealText(0) + " " + DefaultRealText(60) +
                          " logbottom: " + DefaultRealText(30) +
                          " topo_shift: " + DefaultRealText(-2) + " geocoord: ");
  const std::vector<int> bounds = LinesHolding(lines, "bound");
  ASSERT_EQ(bounds, (std::vector<int>{5, 10, 16}));
  EXPECT_EQ(lines[5], "bound1");
  EXPECT_EQ(lines[10], "bound2");
  EXPECT_EQ(lines[16], "bound3");
  // The boundary limits follow the z lines of bound2 and bound3 only; every block has
  // its resistivities and their limits; no polarizability without IP.
  std::vector<int> limits = LinesHolding(lines, "MinMax: ");
  EXPECT_EQ(limits, (std::vector<int>{9, 13, 15, 19, 21}));
  EXPECT_EQ(LinesHolding(lines, "rho "), (std::vector<int>{8, 14, 20}));
  EXPECT_TRUE(LinesHolding(lines, "eta ").empty());
  EXPECT_EQ(lines[8], "rho 10 11 12");
  // The node lines end with a space, unlike the rho line above.
  EXPECT_EQ(lines[6], DefaultRealText(0) + " " + DefaultRealText(15) + " " + DefaultRealText(30) +
                          " " + DefaultRealText(45) + " " + DefaultRealText(60) + " ");

  LayersFileScene withIP = MetreScene();
  withIP.HasIP = true;
  const std::vector<std::string> ipLines = SplitTextLines(LayersFileText(model, withIP));
  EXPECT_EQ(LinesHolding(ipLines, "eta ").size(), 3u);

  // Back into a model of the same geometry with everything else wiped.
  const LayersFileContent file = ParseLayersText(lines, "three.lay", 2);
  ASSERT_TRUE(file.Error.empty()) << file.Error;
  LayersTemplate geometry;
  // Fills geometry from the model and returns an error text, empty on success.
  ASSERT_TRUE(LayersTemplateOf(model, geometry).empty());
  // Needs arrays of its own: wiping shared ones would change model too, and the comparison below
  // would then prove nothing.
  alayers built = CopyLayers(model);
  for (layer& lay : built) {
    // The wiped values lie outside what the model holds, so anything the file fails to restore
    // shows up.
    for (auto& v : lay.Values[0]) v = 1.0;
    for (auto& node : lay.Boundary) node.im = -7.0;
    lay.ParLimits[0] = complex{0, 0};
    lay.BoundaryMin = lay.BoundaryMax = 0.0;
  }
  // Shift 0 and factor 1: file and model share the same origin and unit.
  ApplyLayersFile(file, geometry, 0.0, 1.0, built);
  for (int l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    for (int j = 0; j < 5; ++j) {
      EXPECT_DOUBLE_EQ(built[l].Boundary[j].re, model[l].Boundary[j].re);
      EXPECT_DOUBLE_EQ(built[l].Boundary[j].im, model[l].Boundary[j].im);
    }
    ASSERT_EQ(built[l].Values[0].Length(), model[l].Values[0].Length());
    for (int k = 0; k < model[l].ParNodeCount; ++k)
      EXPECT_DOUBLE_EQ(built[l].Values[0][k], model[l].Values[0][k]);
    EXPECT_DOUBLE_EQ(built[l].ParLimits[0].re, model[l].ParLimits[0].re);
    EXPECT_DOUBLE_EQ(built[l].ParLimits[0].im, model[l].ParLimits[0].im);
    // The file carries no boundary limits for the top layer.
    if (l > 0) {
      EXPECT_DOUBLE_EQ(built[l].BoundaryMin, model[l].BoundaryMin);
      EXPECT_DOUBLE_EQ(built[l].BoundaryMax, model[l].BoundaryMax);
    }
  }
}

TEST(LayersFile, KilometreFileScalesLengthsAndShiftMovesOnlyX) {
  // Two layers; the second boundary has four nodes at 0, 0.5, 1, 1.5 km.
  const std::string text =
      "VeskLayers data ver 1.0\nsomething_mt\nunits: km\nNumLay: 2\n"
      "MinMaxX: 0 1 logbottom: 0.1 topo_shift: 0 geocoord:\n"
      "bound1\n0 1.5 \n0 0 \nrho 50\nMinMax: 1 100\n"
      "bound2\n0 0.5 1 1.5 \n0.01 0.02 0.03 0.02 \nMinMax: 0.005 0.05\n"
      "rho 10 20\nMinMax: 2 200\n";
  // The second line of the text is not the name the writer test uses, and the file is accepted all
  // the same.
  const LayersFileContent file = ParseLayersText(SplitTextLines(text), "km.lay", 2);
  ASSERT_TRUE(file.Error.empty()) << file.Error;
  EXPECT_TRUE(file.Kilometres);
  // The first argument tells whether the program works in kilometres, the second whether the file
  // does. The factor takes file lengths to program lengths.
  const double f = LayersFileLengthFactor(false, file.Kilometres);
  EXPECT_EQ(f, 1000.0);
  EXPECT_EQ(LayersFileLengthFactor(true, false), 0.001);
  EXPECT_EQ(LayersFileLengthFactor(true, true), 1.0);

  // Target geometry: x from 0 to 1900 with 20 boundary nodes, one parameter node in the top layer
  // and three in the other.
  LayersTemplate geometry{0.0, 1900.0, 20, 1, 3};
  // The layers start without nodes or values, so applying the file has to create the arrays at the
  // sizes of the geometry.
  alayers built(2);
  ApplyLayersFile(file, geometry, 100.0, f, built);
  // File nodes after scaling and shifting: x 100, 600, 1100, 1600; z 10, 20, 30, 20.
  const auto expectedZ = [](double x) {
    if (x <= 100) return 10.0;
    if (x <= 600) return 10.0 + (x - 100) / 500 * 10;
    if (x <= 1100) return 20.0 + (x - 600) / 500 * 10;
    if (x <= 1600) return 30.0 - (x - 1100) / 500 * 10;
    return 20.0;
  };
  ASSERT_EQ(built[1].Boundary.Length(), 20);
  ASSERT_EQ(built[1].BoundaryFixed.Length(), 20);
  for (int j = 0; j < 20; ++j) {
    const double x = 1900.0 * j / 19;
    EXPECT_DOUBLE_EQ(built[1].Boundary[j].re, x);
    EXPECT_NEAR(built[1].Boundary[j].im, expectedZ(x), 1e-9) << j;
  }
  // The limits of a boundary are depths and take the factor: 0.005 km becomes 5 m.
  EXPECT_DOUBLE_EQ(built[1].BoundaryMin, 5.0);
  EXPECT_DOUBLE_EQ(built[1].BoundaryMax, 50.0);
  // Values and their limits are not lengths; the file's nodes lie at 100 .. 1100 m.
  ASSERT_EQ(built[1].ParNodeCount, 3);
  // The three target nodes lie at 0, 950 and 1900. The first and last fall outside the file's
  // range and take its end values.
  EXPECT_NEAR(built[1].Values[0][0], 10.0, 1e-12);
  // (950 - 100) / 1000 = 0.85 of the way from 10 to 20.
  EXPECT_NEAR(built[1].Values[0][1], 18.5, 1e-12);
  EXPECT_NEAR(built[1].Values[0][2], 20.0, 1e-12);
  EXPECT_EQ(built[1].ParLimits[0].re, 2.0);
  EXPECT_EQ(built[1].ParLimits[0].im, 200.0);
  // One parameter node sits in the middle.
  ASSERT_EQ(built[0].ParNodeCount, 1);
  EXPECT_EQ(built[0].Values[0][0], 50.0);
}

TEST(LayersFile, DamagedFilesAreRefusedWithFileAndLine) {
  const std::string head = "VeskLayers data ver 1.0\nQuarvelin\nunits: m\n";
  const std::string good1 = "bound1\n0 10 \n0 0 \nrho 5\nMinMax: 1 2\n";
  // where is the part of the message that names the line at fault, counted from 1. A line that is
  // absent is reported under the number it would have had.
  struct Case {
    const char* name;
    std::string text;
    const char* where;
  };
  const Case cases[] = {
      {"layer count 10^9", head + "NumLay: 1000000000\nMinMaxX: 0 10\n" + good1, "line 4"},
      {"layer count not a number", head + "NumLay: many\nMinMaxX: 0 10\n" + good1, "line 4"},
      {"no x range", head + "NumLay: 1\nMinMaxX:\n" + good1, "line 5"},
      {"z line shorter than x",
       head + "NumLay: 2\nMinMaxX: 0 10\n" + good1 +
           "bound2\n0 5 10 \n3 3 \nMinMax: 1 5\nrho 7\nMinMax: 1 2\n",
       "line 13"},
      {"empty rho line",
       head + "NumLay: 1\nMinMaxX: 0 10\nbound1\n0 10 \n0 0 \nrho \nMinMax: 1 2\n", "line 9"},
      {"rho without limits", head + "NumLay: 1\nMinMaxX: 0 10\nbound1\n0 10 \n0 0 \nrho 4\n",
       "line 10"},
      {"truncated in a block", head + "NumLay: 2\nMinMaxX: 0 10\n" + good1 + "bound2\n0 10 \n",
       "line 13"},
      {"fewer blocks than layers",
       head + "NumLay: 3\nMinMaxX: 0 10\n" + good1 + "bound2\n0 10 \n2 2 \nMinMax: 1 5\n",
       "line 15"},
      {"no boundary limits",
       head + "NumLay: 2\nMinMaxX: 0 10\n" + good1 + "bound2\n0 10 \n2 2 \nrho 3\n", "line 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayersFileContent file = ParseLayersText(SplitTextLines(c.text), "bad.lay", 2);
    EXPECT_TRUE(file.Recognised);
    // A good first block is dropped too, so a caller does not get half a model.
    EXPECT_TRUE(file.Blocks.empty());
    EXPECT_NE(file.Error.find("bad.lay"), std::string::npos) << file.Error;
    EXPECT_NE(file.Error.find(c.where), std::string::npos) << file.Error;
  }
  // Another file is passed over without a word.
  const LayersFileContent other = ParseLayersText({"sx sz rx ft", "1 2 3 4"}, "other.lay", 2);
  EXPECT_FALSE(other.Recognised);
  // An empty Error alone does not mean a usable file; Recognised has to be tested as well.
  EXPECT_TRUE(other.Error.empty());

  // The import reader refuses the same files and opens nothing.
  const fs::path dir = TestDir();
  const LayersImport imported = ReadLayersFile(Write(dir, "z.lay", cases[3].text), false);
  EXPECT_FALSE(imported.Error.empty());
  EXPECT_TRUE(imported.Layers.IsEmpty());
  for (const std::string& name : imported.SlotNames) EXPECT_TRUE(name.empty());
  // It needs the bottom and the topography shift on line 5.
  const LayersImport short5 = ReadLayersFile(
      Write(dir, "short.lay", head + "NumLay: 1\nMinMaxX: 0 10 logbottom: 5\n" + good1), false);
  // The plain parser gets past such an x range, as the cases with errors on later lines show; the
  // import insists on both further values.
  EXPECT_NE(short5.Error.find("line 5"), std::string::npos) << short5.Error;
}

TEST(LayersFile, ImportKeepsTheFilesNodesAndNamesItsSlots) {
  const fs::path dir = TestDir();
  const std::string text =
      "VeskLayers data ver 1.0\nQuarvelin\nunits: m\nNumLay: 2\n"
      "MinMaxX: 0 20 logbottom: 40 topo_shift: -3 geocoord:\n"
      "bound1\n0 10 20 \n0 1 0 \nvp 300 400\nMinMax: 100 5000\nvs 150 200\nMinMax: 50 3000\n"
      "bound2\n0 20 \n6 8 \nMinMax: 1 10\nvp 900 1000\nMinMax: 100 5000\nvs 450 500\nMinMax: 50 "
      "3000\n";
  // The true says that the program works in kilometres, so lengths are multiplied by 0.001.
  const LayersImport imported = ReadLayersFile(Write(dir, "seis.lay", text), true);
  ASSERT_TRUE(imported.Error.empty()) << imported.Error;
  // A program in kilometres reads this file in metres.
  EXPECT_DOUBLE_EQ(imported.Bottom, 0.04);
  EXPECT_DOUBLE_EQ(imported.TopoShift, -0.003);
  ASSERT_EQ(imported.Layers.Length(), 2);
  // Each layer keeps as many boundary nodes as its block has, 3 and then 2, instead of being
  // resampled to a common count.
  ASSERT_EQ(imported.Layers[0].Boundary.Length(), 3);
  EXPECT_DOUBLE_EQ(imported.Layers[0].Boundary[1].re, 0.01);
  EXPECT_DOUBLE_EQ(imported.Layers[0].Boundary[1].im, 0.001);
  EXPECT_EQ(imported.Layers[1].Boundary.Length(), 2);
  EXPECT_EQ(imported.Layers[1].BoundaryFixed.Length(), 2);
  EXPECT_EQ(imported.Layers[1].ParNodeCount, 2);
  // The block's value names pick the slot: vp goes to 4 and vs to 5.
  EXPECT_EQ(imported.Layers[1].Values[4][0], 900.0);  // values as they stand
  EXPECT_EQ(imported.Layers[1].Values[5][1], 500.0);
  EXPECT_EQ(imported.Layers[1].ValueFixed[5].Length(), 2);
  const std::array<std::string, 6> names{"", "", "", "", "vp", "vs"};
  // Slots whose kind does not occur in the file keep an empty name.
  EXPECT_EQ(imported.SlotNames, names);
  EXPECT_EQ(LayersImportLabel("vp"), "<font name=arial>vp<font name=arial size=-3>m");
  EXPECT_EQ(LayersImportLabel("vs"), "<font name=arial>vs<font name=arial size=-3>m");
  // Rho is shown as the Greek letter, which the Symbol font has at r; other names appear as
  // written.
  EXPECT_EQ(LayersImportLabel("rho"), "<font name=symbol>r<font name=arial size=-3>m");
}

}  // namespace
}  // namespace qv
