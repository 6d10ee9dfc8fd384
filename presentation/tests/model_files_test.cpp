/*
 * Model files are checked here from both ends: a section is turned into a text or a text into a
 * model, and the numbers are compared with values worked out by hand. Texts are mostly built in
 * memory, split into lines and given to the readers, so a damaged file is just a changed string.
 * The same models are then laid onto a section mesh, where resampling, logarithmic interpolation
 * and units come in. The tests that need real files write them under QV_BINARY_DIR. Refused input
 * is expected to name its file, where it has a fault to report, and to leave the receiving object
 * as it was.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/raw_import.h"
#include "dataio/readers/text_lines.h"
#include "dataprep/prepare_host.h"
#include "platform/messages.h"
#include "presentation/layer_resampling.h"
#include "presentation/mod1d_boreholes.h"
#include "presentation/mod1d_file.h"
#include "presentation/mod2d_reader.h"
#include "presentation/mod2d_writer.h"
#include "presentation/model_interpolation.h"
#include "presentation/model_table_1d.h"
#include "presentation/model_with_mesh.h"
#include "presentation/parameter_grids.h"
#include "presentation/res2dinv_model.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// The readers take a vector of lines, so each literal passes through here first. Tests hand in
// both LF and CR LF texts and expect the same values from them.
std::vector<std::string> Lines(const std::string& text) {
  return SplitTextLines(text);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A flat section of nx - 1 by nz - 1 cells, the value of cell (c, r) = f(c, r).
template <typename F>
void MakeSection(ModelSectionData& s, const arofdoubleM& x, const arofdoubleM& z, F f) {
  // The mesh has to be set before the loops, which take LastColumn and LastRow from it. Both are
  // inclusive: three x nodes give columns 0 and 1.
  s.SetMesh(x, z, arofcomplexM(), 100.0);
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = f(c, r);
}

// Every test gets its own message handler, so whatever the code under test tells the user is
// collected in messages_ and does not wait for an answer.
class ModelFilesTest : public ::testing::Test {
 protected:
  platform::ScriptedMessages messages_;
  // Declared after messages_ because it is built from it. Members are destroyed in reverse order,
  // so the handler is taken down while messages_ still exists.
  platform::ScopedMessageHandler scope_{messages_};
};

// ---- MOD2D writing

TEST_F(ModelFilesTest, Mod2dWithoutIpHasOneParameterAndItsNumberForms) {
  ModelSectionData s;
  MakeSection(s, {0, 10, 20}, {0, 2, 5}, [](int, int) { return 125.0; });
  // The lower limit travels in re and the upper one in im. Only this cell has limits, which is why
  // the parammin line expected below holds 1 for row 0 and 0 for row 1.
  s.Bounds[0][0] = complex{1, 500};
  Mod2dFrame frame;
  frame.GeoCoords = arofcomplexM{complex{5432109.876, 1.0}, complex{5432209.0, 2.5}};
  const Mod2dModel model = Mod2dModelOfSection(s, frame);
  std::string text = Mod2dText(model);
  EXPECT_TRUE(Has(text, "paramnumb: 1\r\n"));
  EXPECT_FALSE(Has(text, "paramfix 2"));
  // Values are written with one digit before the point, fourteen after it and a four-digit
  // exponent, which makes fifteen significant digits.
  EXPECT_TRUE(Has(text, " 1.25000000000000E+0002 "));
  // Coordinates use a shorter form than values: 5432109.876 is rounded to two decimals, 2.5 is
  // filled up to 2.50, and whole numbers such as 1 lose their decimals altogether.
  EXPECT_TRUE(Has(text, "geocoord: 5432109.88 1 5432209 2.50\r\n")) << text;
  EXPECT_TRUE(Has(text, "parammin 1 : \r\n 1.00000000000000E+0000  0.00000000000000E+0000 \r\n"));
  EXPECT_FALSE(Has(text, "cutting"));

  // The kept area of the mask, z by the offset; two kept points write nothing.
  const arofcomplexM frameSix(6);
  // The mask consists of its own points followed by six that are not written. Three points and
  // those six make nine here; the mask of eight below keeps only two, too few to enclose an area.
  arofcomplexM mask{complex{12.34, -3.26}, complex{120, -0.042}, complex{30, -5}};
  for (const complex& p : frameSix) mask.Append(p);
  Mod2dModel cut = model;
  cut.Cutting = CuttingLineOfMask(mask, 0.0);
  // The decimals shrink as the number grows: -0.042 keeps two, 12.34 keeps one, and whole numbers
  // get none.
  EXPECT_TRUE(Has(Mod2dText(cut), "cutting: 12.3 -3.3 120 -0.04 30 -5\r\n"));
  EXPECT_TRUE(CuttingLineOfMask(arofcomplexM(8), 0.0).IsEmpty());
  // The offset is subtracted from z: -3.26 - (-120) = 116.74.
  EXPECT_NEAR(CuttingLineOfMask(mask, -120.0)[0].im, 116.74, 1e-9);
}

TEST_F(ModelFilesTest, Mod2dWithIpWritesBothParametersAndTheSharedFixedFlags) {
  ModelSectionData s;
  MakeSection(s, {0, 10, 20}, {0, 2, 5}, [](int c, int r) { return 10.0 + c + r; });
  s.HasOtherParameter = true;
  s.OtherValues = ararofdoubleM{arofdoubleM{1, 2}, arofdoubleM{3, 4}};
  s.Fixed[1][0] = true;
  Mod2dFrame frame;
  frame.HasIP = true;
  const std::string text = Mod2dText(Mod2dModelOfSection(s, frame));
  EXPECT_TRUE(Has(text, "paramnumb: 2"));
  EXPECT_TRUE(Has(text, "paramname 1 : rho\r\nislog 1 : yes"));
  EXPECT_TRUE(Has(text, "paramname 2 : eta\r\nislog 2 : no"));
  // A line stands for a column and a figure in it for a row, so Fixed[1][0] puts its 1 at the
  // start of the second line. Both parameters must write this same block, since the section has
  // one set of flags.
  const std::string fix = "0 0 \r\n1 0 \r\n";
  EXPECT_TRUE(Has(text, "paramfix 1 : \r\n" + fix));
  EXPECT_TRUE(Has(text, "paramfix 2 : \r\n" + fix));
}

// ---- MOD2D reading

TEST_F(ModelFilesTest, Mod2dRoundTripKeepsFifteenDigitsAndAnyKeyOrderOrCase) {
  ModelSectionData s;
  // One third and the long z node have no short decimal form, so a writer that dropped digits
  // would fail the comparisons below.
  MakeSection(s, {0, 1.0 / 3, 20}, {0, 2.123456789012345, 5},
              [](int c, int r) { return std::exp(1.0 + c + 0.1 * r); });
  s.TopoDecay = 0.7;
  Mod2dFrame frame;
  frame.HasIP = true;
  frame.TopoShift = -120.5;
  const Mod2dModel written = Mod2dModelOfSection(s, frame);
  const std::string text = Mod2dText(written);
  Mod2dModel read;
  std::string error;
  ASSERT_TRUE(ReadMod2dLines(Lines(text), "a.mod2d", read, error)) << error;
  ASSERT_EQ(read.Parameters.size(), 2u);
  EXPECT_EQ(read.Parameters[0].Name, "rho");
  EXPECT_TRUE(read.Parameters[0].IsLog);
  EXPECT_NEAR(read.TopoShift, -120.5, 1e-12);
  EXPECT_EQ(read.TopoCoefficient, 0.7);
  // Fourteen decimals in the mantissa leave a relative error of at most 5e-15, which fits within
  // 1e-14. The added 1 keeps the tolerance above zero for the node at 0.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(read.XNodes[i], s.XNodes[i], 1e-14 * (1 + s.XNodes[i]));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(read.ZNodes[i], s.ZNodes[i], 1e-14 * (1 + s.ZNodes[i]));
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 2; ++r)
      EXPECT_NEAR(read.Parameters[0].Values[c][r], s.CellValue(c, r), 1e-14 * s.CellValue(c, r));

  // Capital keys, and the x nodes after the value blocks, read the same.
  std::string moved;
  std::string xBlock;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The key line and the node line after it belong together, so both are taken out, the extra
    // ++k skipping the second. They are put back at the very end, after the value blocks whose
    // size depends on them.
    if (lines[k].rfind("x_grid", 0) == 0) {
      xBlock = lines[k] + "\n" + lines[k + 1] + "\n";
      ++k;
      continue;
    }
    std::string upper = lines[k];
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    moved += upper + "\n";
  }
  Mod2dModel again;
  ASSERT_TRUE(ReadMod2dLines(Lines(moved + xBlock), "b.mod2d", again, error)) << error;
  EXPECT_EQ(again.Parameters.size(), 2u);
  EXPECT_EQ(again.Units, "m");
  // Exact equality is right here, unlike in the first comparison: both models were parsed from the
  // same digits, so nothing was rounded in between.
  EXPECT_EQ(again.XNodes[1], read.XNodes[1]);
  EXPECT_EQ(again.Parameters[1].Values[1][1], read.Parameters[1].Values[1][1]);
}

TEST_F(ModelFilesTest, DamagedMod2dFilesAreRefusedByLine) {
  const std::string good =
      "units: m\nx_grid:\n0 1 2\nz_grid:\n0 1 2\ntopo_grid:\n0 0 0\nparamnumb: 1\n"
      "paramname 1 : rho\nparamvalues 1 :\n1 2\n3 4\n";
  struct Case {
    std::string text;
    std::string reason;
  } cases[] = {
      {"x_grid:\n0 1 2\nz_grid:\n0 1 2\nparamvalues 1 :\n1 2\n3\n", "line 7"},     // short line
      {"x_grid:\n0 1 2\nz_grid:\n0 1 2\nparamvalues 1 :\n1 2\n", "ends after 1"},  // truncated
      {"x_grid:\n0 1 2\nz_grid:\n0 1 2\nparamvalues 1 :\n1 x\n3 4\n", "line 6"},   // text
      {"paramnumb: 123456789\nx_grid:\n0 1\nz_grid:\n0 1\n", "parameter count"},   // huge count
      {"x_grid:\n0 1 2\nz_grid:\n0 1 2\ntopo_grid:\n0 0\nparamvalues 1 :\n1 2\n3 4\n",
       "surface depths"},
      {"x_grid:\n2 1 0\nz_grid:\n0 1\nparamvalues 1 :\n1\n1\n", "x nodes"},
      {"z_grid:\n0 1\n", "no x_grid"},
      {"x_grid:\n0 1\nz_grid:\n0 1\n", "no values"},
      {"x_grid:\r\n", "node line"},
  };
  Mod2dModel model;
  std::string error;
  ASSERT_TRUE(ReadMod2dLines(Lines(good), "good.mod2d", model, error)) << error;
  const Mod2dModel kept = model;
  // The same model goes through all the cases, so a reader that filled it before it had checked
  // the whole text would be caught by the node count at the end of the loop.
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadMod2dLines(Lines(c.text), "bad.mod2d", model, error)) << c.text;
    EXPECT_TRUE(Has(error, "bad.mod2d")) << error;
    EXPECT_TRUE(Has(error, c.reason)) << error;
    EXPECT_EQ(model.XNodes.Length(), 3);  // the model read before is untouched
  }
  // CR LF and commas as decimal points read the same.
  std::string crlf = "x_grid:\r\n0 0,5 2\r\nz_grid:\r\n0 1\r\nparamvalues 1 :\r\n7\r\n8\r\n";
  // In this format a comma belongs to the number and blanks separate: "0 0,5 2" is three nodes, 0,
  // 0.5 and 2. The Res2dInv texts further down use the comma as a separator instead.
  ASSERT_TRUE(ReadMod2dLines(Lines(crlf), "crlf.mod2d", model, error)) << error;
  EXPECT_EQ(model.XNodes[1], 0.5);
  // The text gives neither paramnumb nor paramname, yet its value block is still taken as the
  // first parameter. The second value line is column 1.
  EXPECT_EQ(model.Parameters[0].Values[1][0], 8.0);
}

// ---- Res2dInv

std::string InvFile(bool topography) {
  // A layer starts with its number of blocks and its depth. Each block line holds a right border
  // and a value, except the last, which has a value only. Layer 1 thus has borders 5, 15 and 25
  // for four blocks, and the deepest layer gives no depth.
  std::string text =
      "Model\nNumber of layers\n3\n"
      "Layer 1\n4, 2.0\n5, 100\n15, 200\n25, 300\n400\n"
      "Layer 2\n2, 5.0\n15, 50\n60\n"
      "Layer 3\n1\n70\n"
      "Coordinates for electrodes\n0, 0\n10, 0\n20, 0\n30, 0\n40, 0\n";
  if (topography) text += "Topographical data\n2\n5\n0, 100\n10, 120\n20, 110\n30, 100\n40, 100\n";
  text += "Topography damping factor\n3\n";
  return text;
}

TEST_F(ModelFilesTest, InvFileBuildsTheMeshAndFillsTheTrapezoid) {
  Mod2dModel m;
  std::string error;
  ASSERT_TRUE(ReadInvModelLines(Lines(InvFile(true)), "a.inv", m, error)) << error;
  ASSERT_EQ(m.XNodes.Length(), 5);
  ASSERT_EQ(m.ZNodes.Length(), 4);
  EXPECT_EQ(m.ZNodes[1], 2.0);
  EXPECT_EQ(m.ZNodes[2], 5.0);
  // The deepest layer has no depth of its own, so it is made 1.2 times as thick as the layer
  // above: 1.2 * (5 - 2) = 3.6, which puts the bottom at 8.6.
  EXPECT_NEAR(m.ZNodes[3] - m.ZNodes[2], 1.2 * 3.0, 1e-12);
  // The coefficient is not the factor from the file: 3 becomes 2, and the 0.5 tried at the end of
  // this test becomes 0 and not a negative number.
  EXPECT_EQ(m.TopoCoefficient, 2.0);
  // Depths are measured from the highest point, 120. The shift is its negative, and a surface at
  // 100 lies 120 - 100 = 20 below it.
  EXPECT_EQ(m.TopoShift, -120.0);
  EXPECT_EQ(m.SurfaceDepths[0], 20.0);
  ASSERT_EQ(m.Parameters.size(), 1u);  // one value per block line
  const ararofdoubleM& v = m.Parameters[0].Values;
  // Values are indexed by column, then by row, so v[3][0] is the last block of the top layer, the
  // one without a border.
  EXPECT_EQ(v[0][0], 100.0);
  EXPECT_EQ(v[3][0], 400.0);
  // Layer 2: blocks at columns 1 and 2; the ends take their inner neighbours.
  EXPECT_EQ(v[1][1], 50.0);
  EXPECT_EQ(v[2][1], 60.0);
  EXPECT_EQ(v[0][1], 50.0);
  EXPECT_EQ(v[3][1], 60.0);
  // A layer of a single block fills its whole row, out to the first column.
  EXPECT_EQ(v[0][2], 70.0);

  // m still holds the topography of the first file, so the zeros also show that a read without
  // topography resets the shift and the depths.
  ASSERT_TRUE(ReadInvModelLines(Lines(InvFile(false)), "b.inv", m, error)) << error;
  EXPECT_EQ(m.TopoShift, 0.0);
  EXPECT_EQ(m.SurfaceDepths[2], 0.0);
  std::string half = InvFile(false);
  // The length given to replace is that of the searched text with its line break, here 16. A wrong
  // count would damage the neighbouring text as well and blur what is being tested.
  half.replace(half.find("damping factor\n3"), 16, "damping factor\n0.5");
  ASSERT_TRUE(ReadInvModelLines(Lines(half), "c.inv", m, error)) << error;
  EXPECT_EQ(m.TopoCoefficient, 0.0);
}

TEST_F(ModelFilesTest, DamagedInvFilesAreRefused) {
  // Starting from a sound file and changing one place keeps the cause of the refusal clear. The
  // counts used here are far larger than the lines that follow could fill.
  std::string huge = InvFile(false);
  huge.replace(huge.find("layers\n3"), 8, "layers\n123456789");
  std::string blocks = InvFile(false);
  blocks.replace(blocks.find("Layer 1\n4"), 9, "Layer 1\n999999");
  std::string truncated = InvFile(false);
  truncated.resize(truncated.find("20, 0"));
  std::string negative = InvFile(false);
  negative.replace(negative.find("Layer 2\n2, 5.0"), 14, "Layer 2\n-9, 5.0");
  // The model is new in each pass, so an empty node list proves that nothing was stored before the
  // fault was found.
  for (const std::string& text : {huge, blocks, truncated, std::string("layer\n")}) {
    Mod2dModel m;
    std::string error;
    EXPECT_FALSE(ReadInvModelLines(Lines(text), "d.inv", m, error));
    EXPECT_TRUE(Has(error, "d.inv")) << error;
    EXPECT_TRUE(m.XNodes.IsEmpty());
  }
}

TEST_F(ModelFilesTest, DataFileModelBlockTakesTheLastBlockAndIpValues) {
  // In a data file a block line carries a border, a resistivity and an IP value. The text below
  // puts another "Layer 1" with 999 in front; reading has to start from the later one, so 999 must
  // not turn up.
  const std::string block =
      "Layer 1\n2, 1.5\n1, 100, 20\n10, 150, 35\nLayer 2\n1, 4\n10, 150, 35\n";
  const std::string text = "data\nLayer 1\n1, 1\n5, 999, 1\n" + block +
                           "Topographical data\n1\n0, 10\n5, 11\n10, 12\n\n";
  RawImport raw;
  raw.HasIP = true;
  // A reference point is set beforehand so that the test can see it being cleared to NoValue when
  // the file brings its own model.
  raw.TopoReferencePoint = TopoReference{3.0, 4.0};
  std::string error;
  ASSERT_TRUE(ReadRes2dModelLines(Lines(text), "e.dat", raw, error)) << error;
  ASSERT_EQ(raw.FileModelXNodes.Length(), 3);
  ASSERT_EQ(raw.FileModelZNodes.Length(), 3);
  EXPECT_EQ(raw.FileModelZNodes[2], 4.0);
  EXPECT_EQ(raw.FileModelRho[1][0], 150.0);
  // The IP value is stored as a tenth of the number in the file: 35 becomes 3.5.
  EXPECT_EQ(raw.FileModelEta[1][0], 3.5);
  // The one-block second layer is padded from its block.
  EXPECT_EQ(raw.FileModelRho[0][1], 150.0);
  EXPECT_EQ(raw.TopoReferencePoint.x, NoValue);

  // The four blocks fail in different ways: no blocks at all, a layer line without its depth, five
  // blocks announced with one present, and a word where numbers belong.
  for (const std::string& bad :
       {std::string("Layer 1\n0, 1\n"), std::string("Layer 1\n2\n1,1\n1,1\n"),
        std::string("Layer 1\n5, 1\n1, 2\n"), std::string("Layer 1\n1, 1\nx\n")}) {
    RawImport before;
    before.HasIP = false;
    EXPECT_FALSE(ReadRes2dModelLines(Lines(bad), "f.dat", before, error)) << bad;
    EXPECT_TRUE(Has(error, "f.dat")) << error;
    EXPECT_TRUE(before.FileModelXNodes.IsEmpty());
  }
  // A data file without a model is no fault, so the result is false but the text is empty. error
  // still holds the last "f.dat" message at this point, which means the reader has to clear it
  // itself.
  EXPECT_FALSE(ReadRes2dModelLines(Lines("no model\n"), "g.dat", raw, error));
  EXPECT_TRUE(error.empty());
}

// ---- Layers onto rows

TEST(LayerResampling, ThicknessWeightedMeansAndWidenedLimits) {
  // The second list holds the tops of the layers and the third the nodes of the rows. The last
  // layer has no bottom and reaches down as far as the mesh does.
  const arofdoubleM rows = ResampleLayersToRows({100, 10, 1000}, {0, 5, 15}, {0, 2, 5, 10, 20});
  ASSERT_EQ(rows.Length(), 4);
  EXPECT_DOUBLE_EQ(rows[0], 100);
  EXPECT_DOUBLE_EQ(rows[1], 100);
  EXPECT_DOUBLE_EQ(rows[2], 10);
  // The row from 10 to 20 has 5 of the second layer and 5 of the third, so it takes (5 * 10 + 5 *
  // 1000) / 10 = 505. The mean is arithmetic, not logarithmic.
  EXPECT_DOUBLE_EQ(rows[3], 505);
  // Deeper than the mesh: the deep layers go into the deepest row only.
  const arofdoubleM deep = ResampleLayersToRows({1, 2, 3}, {0, 1, 3}, {0, 1, 2});
  EXPECT_DOUBLE_EQ(deep[0], 1);
  EXPECT_DOUBLE_EQ(deep[1], 2);  // the part below the mesh has no bottom to weigh

  const complex none{NoValue, NoValue};
  // The layer with limits covers 1 of the 2 in this row. With half of it covered, the limits move
  // apart by a factor of 1.5: 10 / 1.5 is about 6.67 and 100 * 1.5 = 150.
  arofcomplexM limits = ResampleLimitsToRows({complex{10, 100}, none}, {0, 1}, {0, 2});
  EXPECT_NEAR(limits[0].re, 10 / 1.5, 1e-12);
  EXPECT_NEAR(limits[0].im, 150, 1e-12);
  // Here it covers only 0.15 of the row, too little to speak for it, and the limits are dropped to
  // 0 instead of being widened further.
  limits = ResampleLimitsToRows({complex{10, 100}, none}, {0, 0.15}, {0, 1});
  EXPECT_EQ(limits[0].re, 0.0);
  EXPECT_EQ(limits[0].im, 0.0);
}

// ---- MOD1D

TEST_F(ModelFilesTest, Mod1dWritesEvenlySpacedSoundingsAndReadsThemBack) {
  Mod1dSource src;
  src.Software = "quarvelin";
  src.XNodes = {0, 60};
  src.ZNodes = {0, 1, 3};
  src.SurfaceDepths = {0, 0};
  src.Rho = ararofdoubleM{arofdoubleM{100, 100}};
  // Five soundings divide the line from 0 to 60 into six equal parts, so they stand at 10, 20, 30,
  // 40 and 50 and none falls on an end.
  const std::string text = Mod1dText(src, 5);
  EXPECT_TRUE(Has(text, "sounding_number: 5\r\n"));
  EXPECT_TRUE(Has(text, "sounding_1_line_pos:   1.00000000000000E+0001\r\n"));
  EXPECT_TRUE(Has(text, "sounding_5_line_pos:   5.00000000000000E+0001\r\n"));
  EXPECT_TRUE(Has(text, "numb_of_layers: 2\r\npars_names: rho \r\n"));
  // There is one thickness fewer than there are layers, because the lowest layer has no bottom:
  // two layers, one number.
  EXPECT_TRUE(Has(text, "par_thick:  1.00000000000000E+0000\r\n"));
  // One wide column: no column lies within a third of the line of the outer
  // soundings, which then take the nearest.
  std::size_t at = 0;
  // The loop below moves one character on after each match. Otherwise find would return the same
  // place again and the loop would not end.
  int count = 0;
  while ((at = text.find("par_rho: 100 100\r\n", at)) != std::string::npos) ++count, ++at;
  EXPECT_EQ(count, 5);
  // The count comes back as an optional, so a word, 0 and 1001 are all refused with an empty
  // result and not turned into some default number.
  EXPECT_FALSE(SoundingCountFromText("abc"));
  EXPECT_FALSE(SoundingCountFromText("0"));
  EXPECT_FALSE(SoundingCountFromText("1001"));
  EXPECT_EQ(SoundingCountFromText("7"), 7);

  // Kilometres and a shift; soundings out of order are sorted.
  const std::string km =
      "units: km\nsounding_number: 2\nsounding_2_title: 2\nsounding_2_line_pos: 1.5\n"
      "par_rho: 1000 1000\npar_thick: 0.001\n"
      "sounding_1_title: 1\nsounding_1_line_pos: 1.4\npar_rho: 10 10\npar_thick: 0.001\n"
      "sounding_3_title: 3\npar_rho: 5 5\n";
  Mod1dSoundings soundings;
  std::string error;
  ASSERT_TRUE(ReadMod1dSoundings(Lines(km), "k.mod1d", soundings, error)) << error;
  EXPECT_EQ(soundings.Factor, 1000.0);
  // The header says 2, but three soundings follow. The third has no position, so it is counted as
  // skipped and the other two are kept.
  EXPECT_EQ(soundings.Soundings.size(), 2u);
  EXPECT_EQ(soundings.Skipped, 1);
  // Soundings at 1500 and 1600 m; a column centred at 1550 lies halfway.
  const Mod1dGrids grids = Mod1dOntoMesh(soundings, 100.0, {1500, 1600, 1700}, {0, 1, 2});
  // The factor is applied first and the shift added afterwards: 1.4 km becomes 1400 + 100 = 1500
  // m. Halfway between the soundings the mean is taken in logarithms, the square root of 10 *
  // 1000, which is 100.
  EXPECT_NEAR(grids.Rho[0][0], 100.0, 1e-9);
  EXPECT_NEAR(grids.Rho[1][1], 1000.0, 1e-9);  // beyond the last: the last
  // Damaged soundings are skipped, each with its reason; none left builds nothing.
  const std::pair<const char*, const char*> damaged[] = {
      {"line_pos: 5\r\npar_rho: 10 x\r\npar_thick: 1\r\n", "it gives fewer than two resistivities"},
      {"line_pos: 5\npar_rho: 10 20 30\npar_thick: 1\n", "1 thicknesses for 3 resistivities"},
      {"line_pos: 5\npar_rho: 10 -20\npar_thick: 1\n", "a resistivity is not a positive number"},
      {"line_pos: 5\npar_rho: 10 nan\npar_thick: 1\n", "it gives fewer than two resistivities"},
      {"line_pos: 5\npar_rho: 10 20\npar_thick: 0\n", "a thickness is not a positive number"},
      {"line_pos: 5\npar_rho: 10 20\npar_thick: -1\n", "a thickness is not a positive number"},
      {"par_rho: 10 20\npar_thick: 1\n", "it has no position"},
      {"line_pos: nan\npar_rho: 10 20\npar_thick: 1\n", "it has no position"},
      {"line_pos: 5\npar_rho: 10 20\npar_eta: 1\npar_thick: 1\n",
       "1 polarizabilities for 2 resistivities"}};
  // Each pair holds the lines after the title and the reason expected for them. "nan" is not
  // accepted as a number, so "10 nan" leaves a single resistivity and is reported as too few
  // values, not as a value that is not positive.
  for (const auto& [sounding, reason] : damaged) {
    const std::string file =
        std::string("sounding_number: 123456789\nsounding_1_title: 1\n") + sounding;
    // Reading succeeds even though the only sounding is damaged; the reader fails when the text
    // has no soundings at all, as in the last case of this test. Callers therefore have to look at
    // the list as well as the result.
    ASSERT_TRUE(ReadMod1dSoundings(Lines(file), "d.mod1d", soundings, error));
    EXPECT_TRUE(soundings.Soundings.empty()) << sounding;
    EXPECT_EQ(Mod1dSkippedText(soundings),
              std::string("1 of 1 sounding was left out: sounding 1 (line 2): ") + reason);
    EXPECT_TRUE(Mod1dOntoMesh(soundings, 0, {0, 1}, {0, 1}).Rho.IsEmpty());
  }
  EXPECT_EQ(Mod1dSkippedText(Mod1dSoundings{}), "");
  // Of many damaged soundings the first ten are named, the rest counted.
  std::string many = "sounding_number: 12\n";
  for (int i = 1; i <= 12; ++i) many += "sounding_" + std::to_string(i) + "_title: t\n";
  ASSERT_TRUE(ReadMod1dSoundings(Lines(many), "m.mod1d", soundings, error));
  const std::string left = Mod1dSkippedText(soundings);
  EXPECT_TRUE(left.starts_with("12 of 12 soundings were left out: sounding 1 (line 2): ")) << left;
  EXPECT_TRUE(Has(left, "sounding 10 (line 11)")) << left;
  EXPECT_FALSE(Has(left, "sounding 11 (")) << left;
  EXPECT_TRUE(left.ends_with("; and 2 more")) << left;
  EXPECT_FALSE(ReadMod1dSoundings(Lines("units: m\n"), "n.mod1d", soundings, error));
  EXPECT_TRUE(Has(error, "n.mod1d"));
}

// ---- Onto the mesh

TEST_F(ModelFilesTest, LoadedModelsInterpolateOrCopyOntoTheMesh) {
  ModelSectionData s;
  MakeSection(s, {0, 10, 20, 30}, {0, 1, 2}, [](int, int) { return 1.0; });
  Mod2dModel m;
  // The loaded columns are centred at 10 and 20 and those of the section at 5, 15 and 25, so the
  // three section columns lie before, between and after the loaded centres.
  m.XNodes = {5, 15, 25};
  m.ZNodes = {0, 2};
  m.SurfaceDepths = {0, 0, 0};
  Mod2dParameter rho;
  rho.Name = "rho";
  rho.Values = ararofdoubleM{arofdoubleM{10}, arofdoubleM{1000}};
  m.Parameters.push_back(rho);
  ASSERT_TRUE(InterpolateModelOntoSection(m, s, 0, false));
  // Resistivity is interpolated in logarithms, so halfway between 10 and 1000 lies 100 and not
  // 505.
  EXPECT_NEAR(s.CellValue(1, 0), 100.0, 1e-9);   // centre 15 halfway between 10 and 20
  EXPECT_NEAR(s.CellValue(0, 1), 10.0, 1e-9);    // left of the first centre
  EXPECT_NEAR(s.CellValue(2, 1), 1000.0, 1e-9);  // right of the last

  const ararofdoubleM grid = InterpolatedParameterGrid(m, 0, s);
  EXPECT_NEAR(grid[1][0], 100.0, 1e-9);  // plain values from logarithms

  // The same mesh copies cell for cell.
  Mod2dFrame frame;
  const Mod2dModel same = Mod2dModelOfSection(s, frame);
  ModelSectionData t;
  MakeSection(t, {0, 10, 20, 30}, {0, 1, 2}, [](int, int) { return 3.0; });
  // Exact equality is asked for below because equal meshes must skip the interpolation, whose way
  // through logarithms could change the last digits. t starts at 3.0, so a cell that was not
  // copied would show.
  ASSERT_TRUE(InterpolateModelOntoSection(same, t, 0, false));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) EXPECT_EQ(t.CellValue(c, r), s.CellValue(c, r));

  // Without "rho" nothing is taken.
  m.Parameters[0].Name = "vp";
  EXPECT_FALSE(InterpolateModelOntoSection(m, t, 0, false));

  // The flag asks for lengths in kilometres. Metres then shrink by 0.001, kilometres without it
  // grow by 1000, and feet keep their numbers.
  EXPECT_EQ(ModelLengthFactor("m", true), 0.001);
  EXPECT_EQ(ModelLengthFactor("km", false), 1000.0);
  EXPECT_EQ(ModelLengthFactor("ft", false), 1.0);
  Mod2dModel scaled = same;
  ScaleModelLengths(scaled, ModelLengthFactor("m", true), true);
  EXPECT_EQ(scaled.XNodes[1], 0.01);
}

// ---- The 1D table

TEST_F(ModelFilesTest, LayerTableReadsEditsAndFillsEveryColumn) {
  LayerTable table;
  std::string error;
  ASSERT_TRUE(ReadLayerTable(Lines("/ a table\n100 1 0\n10 1 5 / comment\n1000 2 15\n"), "t.mdl",
                             table, error))
      << error;
  // The layout follows from the number of columns: three numbers a line mean a table without IP.
  EXPECT_FALSE(table.IPLayout);
  auto cells = LayerTableCells(table, false);
  // One row of headings and one for each layer. The first layer shows 5, where the second begins,
  // while the last has nothing beneath it and shows an empty cell. An asterisk stands for a limit
  // that is not set.
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0][4], "rho.max");
  EXPECT_EQ(cells[1][1], "5");
  EXPECT_EQ(cells[3][1], "");
  EXPECT_EQ(cells[1][3], "*");
  // Row 0 holds the headings, so cells[2] is the second layer and ends up in Rho[1].
  cells[2][2] = "20";
  cells[2][3] = "5";
  cells[2][4] = "50";
  cells[3][2] = "99999";  // out of range: kept
  TakeLayerTableCells(table, cells, false);
  EXPECT_EQ(table.Rho[1], 20.0);
  EXPECT_EQ(table.Rho[2], 1000.0);
  EXPECT_EQ(table.RhoLimits[1].re, 5.0);

  ModelSectionData s;
  MakeSection(s, {0, 1, 2}, {0, 2, 5, 10, 20}, [](int, int) { return 1.0; });
  PutLayerTableOnMesh(table, false, s, 0);
  // The row from 10 to 20 is shared equally by layers 2 and 3, since the third starts at 15: (5 *
  // 20 + 5 * 1000) / 10 = 510.
  EXPECT_DOUBLE_EQ(s.CellValue(1, 3), (5 * 20.0 + 5 * 1000.0) / 10);
  EXPECT_DOUBLE_EQ(s.CellValue(0, 2), 20.0);
  // The row from 5 to 10 lies wholly inside the second layer, so its lower limit arrives without
  // being widened.
  EXPECT_DOUBLE_EQ(s.Bounds[0][2].re, 5.0);

  // In turn these are a line with too few numbers, two layers that both start at 5, and an empty
  // text. A copy of the table is passed so that its three layers can be seen to survive each
  // refusal.
  for (const char* bad : {"100 0\n", "100 1 5\n10 1 5\n", ""}) {
    LayerTable kept = table;
    EXPECT_FALSE(ReadLayerTable(Lines(bad), "u.mdl", kept, error));
    EXPECT_TRUE(Has(error, "u.mdl"));
    EXPECT_EQ(kept.Rho.Length(), 3);
  }
}

// ---- Soundings as boreholes

TEST(SoundingBoreholes, ChosenParameterGivesColumnsWithTheirDepths) {
  const std::string text =
      "format: vesk1d_models\nunits: m\nsounding_number: 2\n"
      "sounding_1_title: 1\nsounding_1_line_pos: 15\nsounding_1_XYZ: 1 2 3\n"
      "par_rho: 100 10 1000\npar_eta: 1 2 3\npar_thick: 2 3\n"
      "sounding_2_title: 2\npar_rho: 5 5\npar_thick: 1\n";
  // Thicknesses are not offered as a choice, since they give the depths for whichever parameter is
  // chosen.
  EXPECT_EQ(SoundingParameterChoices(Lines(text)), (std::vector<std::string>{"rho", "eta"}));
  std::vector<SoundingBorehole> boreholes;
  std::vector<std::string> offered;
  // The names found in the file go to the callback, and the index it returns selects the
  // parameter; 1 is eta.
  ASSERT_TRUE(Load1dcarotd(
      Lines(text),
      [&](const std::vector<std::string>& names) {
        offered = names;
        return 1;
      },
      boreholes));
  EXPECT_EQ(offered.size(), 2u);
  ASSERT_EQ(boreholes.size(), 1u);  // the second has no position
  const SoundingBorehole& eta = boreholes[0];
  EXPECT_EQ(eta.Kind, 3);
  EXPECT_EQ(eta.DataIndex, 1);
  EXPECT_FALSE(eta.LogValues);
  EXPECT_EQ(eta.Position, 15.0);
  EXPECT_EQ(eta.X, 1.0);
  EXPECT_EQ(eta.Z, 3.0);
  // Thicknesses 2 and 3 put the borders at 2 and 5. A border appears twice, as the bottom of one
  // layer and the top of the next, so the curve is drawn in steps. The last layer has no bottom
  // and is ended at 5.5.
  const double depths[] = {0, 2, 2, 5, 5, 5.5};
  ASSERT_EQ(eta.Curve.Length(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(eta.Curve[i].re, depths[i]);
  EXPECT_DOUBLE_EQ(eta.Depths[2], 5.5);
  EXPECT_EQ(eta.LayerTexts.Length(), 6);

  // The list from the first call is passed again. Finding the new borehole at index 0 shows that
  // it is replaced, not added to.
  ASSERT_TRUE(Load1dcarotd(
      Lines(text), [](const std::vector<std::string>&) { return 0; }, boreholes));
  EXPECT_EQ(boreholes[0].DataIndex, 0);
  EXPECT_TRUE(boreholes[0].LogValues);
  // For rho the range is kept in natural logarithms, unlike for eta, so the largest value 1000
  // appears as about 6.91.
  EXPECT_NEAR(boreholes[0].ValueMax, std::log(1000.0), 1e-12);
  EXPECT_FALSE(Load1dcarotd(Lines("sounding_number: 1\npar_thick: 1\n"), {}, boreholes));
}

// ---- With its own mesh, and lengths by the program's name

TEST_F(ModelFilesTest, OwnMeshReplacesTopographyAndLengthsFollowTheProgramName) {
  Mod2dModel m;
  m.XNodes = {0, 10};
  m.ZNodes = {0, 5};
  m.SurfaceDepths = {0, 20};
  m.TopoShift = -120;
  m.TopoCoefficient = 0.5;
  Mod2dParameter rho;
  rho.Name = "rho";
  rho.Values = ararofdoubleM{arofdoubleM{42}};
  m.Parameters.push_back(rho);
  MainState state;
  ModelSectionData s;
  ASSERT_TRUE(TakeModelWithMesh(m, state, s));
  // Elevations are found by undoing the shift and subtracting the depth: 120 - 0 = 120 at the
  // first node and 120 - 20 = 100 at the second.
  ASSERT_EQ(state.raw.TopoPoints.Length(), 2);
  EXPECT_EQ(state.raw.TopoPoints[0].im, 120.0);
  EXPECT_EQ(state.raw.TopoPoints[1].im, 100.0);
  EXPECT_EQ(s.ReferenceElevation, 120.0);
  EXPECT_EQ(state.frame.VerticalLabelShift, -120.0);
  EXPECT_EQ(s.TopoDecay, 0.5);
  EXPECT_EQ(s.CellValue(0, 0), 42.0);
  Mod2dModel empty;
  EXPECT_FALSE(TakeModelWithMesh(empty, state, s));

  // A file in metres read by an "mt" program: lengths in kilometres.
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "model_files_test";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "metres.mod2d").string();
  // The stream is a temporary that is closed at the end of this statement, so the whole text is on
  // disk before the loader opens the file.
  std::ofstream(file) << "units: m\nx_grid:\n0 1000 2000\nz_grid:\n0 1000\nparamnumb: 2\n"
                         "paramname 1 : rho\nparamname 2 : eta\n"
                         "paramvalues 1 :\n10\n1000\nparamvalues 2 :\n3\n4\n";
  ModelSectionData km;
  MakeSection(km, {0, 1, 2}, {0, 0.5, 1}, [](int, int) { return 1.0; });
  // ModelProgramName returns a reference to a name that other tests share. The old one is kept
  // here and put back after each load.
  const std::string program = ModelProgramName();
  ModelProgramName() = "quarvelin_mt";
  ararofdoubleM grid;
  std::vector<std::string> offered;
  ASSERT_TRUE(
      Load12dModel(file, false, grid, km, 0, true, [&](const std::vector<std::string>& names) {
        offered = names;
        return 1;
      }));
  ModelProgramName() = program;
  EXPECT_EQ(offered, (std::vector<std::string>{"rho", "eta"}));
  // In kilometres the second loaded column lies over the second cell (in metres both
  // cells would lie left of the first loaded centre and take 3).
  EXPECT_NEAR(grid[0][0], 3.0, 1e-12);
  EXPECT_NEAR(grid[1][0], 4.0, 1e-12);
  EXPECT_EQ(km.CellValue(1, 0), 1.0);  // the grid-only mode leaves the section alone
  ModelProgramName() = "quarvelin_mt";
  ASSERT_TRUE(Load12dModel(file, false, grid, km, 0, true,
                           [](const std::vector<std::string>&) { return 0; }));
  ModelProgramName() = program;
  EXPECT_NEAR(grid[1][0], 1000.0, 1e-9);  // resistivity: a plain value
  EXPECT_FALSE(Load12dModel((dir / "none.mod2d").string(), true, grid, km, 0, true, {}));
  // The loader reports to the user through the message handler, so by now the fixture must have
  // collected at least one message.
  EXPECT_FALSE(messages_.Messages().empty());
}

// ---- Files

TEST_F(ModelFilesTest, WritersReplaceWholeFilesAndReadersNameUnreadableOnes) {
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "model_files_test";
  std::filesystem::create_directories(dir);
  ModelSectionData s;
  MakeSection(s, {0, 10}, {0, 1}, [](int, int) { return 42.0; });
  // The name has another extension on purpose: the writer replaces it, and the model is read back
  // from saved.mod2d.
  const std::string name = (dir / "saved.qvd").string();
  ASSERT_TRUE(Savemodeltextformat(name, Mod2dModelOfSection(s, Mod2dFrame{})));
  Mod2dModel m;
  std::string error;
  ASSERT_TRUE(ReadMod2dFile((dir / "saved.mod2d").string(), m, error)) << error;
  EXPECT_EQ(m.Parameters[0].Values[0][0], 42.0);
  // Only a dot in the last part of the path counts as an extension, so the one in the directory
  // name "a.b" stays and ".mod2d" is appended.
  EXPECT_EQ(Mod2dFileName("a.b/c"), "a.b/c.mod2d");
  EXPECT_FALSE(ReadMod2dFile((dir / "missing.mod2d").string(), m, error));
  EXPECT_TRUE(Has(error, "missing.mod2d"));
  // The extension decides which reader is used, so a missing .inv file is reported as a Res2dInv
  // one.
  EXPECT_FALSE(ReadMod2dFile((dir / "missing.inv").string(), m, error));
  EXPECT_TRUE(Has(error, "Res2dInv"));
}

}  // namespace
}  // namespace qv
