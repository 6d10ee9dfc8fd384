/*
 * Checks the three exports of a layered model: the value grid as text, the layer outlines as text,
 * and the DXF drawing. The fixture builds a two-layer form whose geometry is simple enough to
 * count points by hand; the tests export it to a temporary folder or to DXF text and read the
 * result back. The remaining checks cover the axis label lists and the messages shown when an
 * export is refused.
 */
#include "layered/layered_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "layered/layered_model.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/tests/dxf_read_back.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, which the size checks of the tests then catch.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two layers over 3 mesh x nodes (0, 10, 20) and depths 0 .. 10, 4 boundary nodes, the
// boundary 3 below the surface; 100 Ω·m over 1000 Ω·m.
class LayeredExports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qv_layered_exports_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    section.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 100.0);
    form.Section = &section;
    form.SpinEdit1 = 2;
    form.SpinEdit3 = 4;
    form.StartThickness = 3.0;
    form.BuildLayers();
    // Set after BuildLayers, which creates the layers this writes to.
    for (double& v : form.Layers[1].Values[0]) v = 1000.0;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  ModelSectionData section;
  LayeredModelForm form;
};

TEST_F(LayeredExports, GridFileHasFourColumnsWithoutIpAndSeismicData) {
  ASSERT_TRUE(ExportLayeredModelGrid(form, (dir / "m.dat").string()));
  const std::vector<std::string> lines = Lines(dir / "m.dat");
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[0], "X   Z   log_Rho  Rho ");
  double deepest = 0.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const arofdoubleM v = SplitToDoubles(lines[i], 0);
    ASSERT_EQ(v.Length(), 4) << lines[i];
    EXPECT_EQ(lines[i].size(), 4 * 24u);  // four 23-character reals, each with a blank
    EXPECT_NEAR(v[2], std::log10(v[3]), 1e-12);
    // Above the boundary the top layer, below it the half-space.
    if (v[1] > -3) {
      EXPECT_NEAR(v[3], 100.0, 1e-9) << lines[i];
    } else if (v[1] < -3) {
      EXPECT_NEAR(v[3], 1000.0, 1e-9) << lines[i];
    }
    deepest = std::min(deepest, v[1]);
  }
  EXPECT_DOUBLE_EQ(deepest, -10.0);

  form.Context.HasIP = form.Context.HasSRT = true;
  ASSERT_TRUE(ExportLayeredModelGrid(form, (dir / "m.dat").string()));
  const std::vector<std::string> six = Lines(dir / "m.dat");
  EXPECT_EQ(six[0], "X   Z   log_Rho  Rho Eta V ");
  EXPECT_EQ(SplitToDoubles(six[1], 0).Length(), 6);
  // The extra columns widen the rows but must not change the set of grid points.
  EXPECT_EQ(six.size(), lines.size());
}

TEST_F(LayeredExports, OutlinesAreClosedAndTheOffsetMovesEveryZ) {
  ASSERT_TRUE(ExportLayerBoundaries(form, (dir / "m.bln").string()));
  const std::vector<std::string> lines = Lines(dir / "m.bln");
  // Each outline is a count line followed by its points. The top layer has 3 surface nodes, 4
  // boundary nodes and the repeated first point, so 8; the half-space has 4 boundary nodes, 2
  // bottom corners and the repeat, so 7.
  ASSERT_EQ(lines.size(), 1u + 8 + 1 + 7);
  EXPECT_EQ(lines[0], "8");
  EXPECT_EQ(lines[9], "7");
  EXPECT_EQ(lines[1], lines[8]);
  EXPECT_EQ(lines[10], lines[16]);
  // Z is the negated depth, so the surface is written from -0.0, and the expected text is formed
  // from the same value.
  EXPECT_EQ(lines[1], DefaultRealText(0.0) + "," + DefaultRealText(-0.0));
  // The half-space closes at the bottom of the section shown.
  EXPECT_EQ(lines[15], DefaultRealText(0.0) + "," + DefaultRealText(-10.0));

  form.Context.AxisOffset = 5.0;  // "Absolute coordinates"
  ASSERT_TRUE(ExportLayerBoundaries(form, (dir / "a.bln").string()));
  const std::vector<std::string> shifted = Lines(dir / "a.bln");
  ASSERT_EQ(shifted.size(), lines.size());
  const auto point = [](std::string line) {
    // The comma between x and z becomes a blank, so that SplitToDoubles returns them as two
    // numbers.
    std::replace(line.begin(), line.end(), ',', ' ');
    return SplitToDoubles(line, 0);
  };
  for (std::size_t i : {1u, 5u, 15u}) {
    EXPECT_DOUBLE_EQ(point(shifted[i])[0], point(lines[i])[0]);
    // The offset is subtracted from z and x stays put: the bottom corner goes from -10 to -15.
    EXPECT_DOUBLE_EQ(point(shifted[i])[1], point(lines[i])[1] - 5.0);
  }
}

TEST_F(LayeredExports, DxfDrawingReadsBackWithItsThreeLayers) {
  LayersDxfAxes axes;
  axes.XLabels = {0, 10, 20};
  axes.ZLabels = {0, -5, -10};
  axes.XAxisZ = 10;
  axes.LeftMinimum = 0;
  axes.LeftMaximum = 10;
  const DxfScales scales;
  const auto entities = [&](bool labels) {
    axes.DrawLabels = labels;
    const std::string out = testing::ReadDxfBack(LayersDxfDrawing(form, axes, scales).DxfText());
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and this lambda returns
    // the text.
    EXPECT_NE(out.find("errors 0"), std::string::npos) << out;
    // The labels layer is declared even when no labels are drawn.
    EXPECT_NE(out.find("layers axises 0 labels"), std::string::npos) << out;
    return out;
  };
  const std::string plain = entities(false);
  EXPECT_EQ(plain.find("TEXT labels"), std::string::npos);
  // The outlines of 7 and 6 points, closed; the half-space down to the axis maximum.
  EXPECT_NE(plain.find("LWPOLYLINE 0 000000 0.000 0.000 7 1"), std::string::npos) << plain;
  EXPECT_NE(plain.find("LWPOLYLINE 0 000000 0.000 -3.000 6 1"), std::string::npos) << plain;
  EXPECT_NE(plain.find("LINE axises 000000 0.000 -5.000"), std::string::npos) << plain;
  EXPECT_NE(plain.find("LINE axises"), std::string::npos);
  EXPECT_NE(plain.find("TEXT axises 000000"), std::string::npos);

  const std::string labelled = entities(true);
  // Five nodes in the top layer, three in the half-space: "100" and "1000".
  std::size_t count = 0;
  for (std::size_t p = labelled.find("TEXT labels"); p != std::string::npos;
       p = labelled.find("TEXT labels", p + 1))
    ++count;
  EXPECT_EQ(count, 8u);
  // The leading blank and the line end make this match the whole label text.
  EXPECT_NE(labelled.find(" 1000\n"), std::string::npos);
}

TEST(LayeredExportChecks, LabelListsKeepTheirLastRun) {
  // The step from 20 back to 0 breaks the rising order, so only the four values from the second 0
  // on remain. A falling list without such a break is kept whole, as is a single value.
  EXPECT_EQ(FinalMonotoneRun({0, 10, 20, 0, 10, 20, 30}), (std::vector<double>{0, 10, 20, 30}));
  EXPECT_EQ(FinalMonotoneRun({0, -5, -10}), (std::vector<double>{0, -5, -10}));
  EXPECT_EQ(FinalMonotoneRun({7}), (std::vector<double>{7}));
}

TEST(LayeredExportChecks, UnusableModelOrUnwritableFileIsReportedByName) {
  platform::ScriptedMessages messages;
  platform::MessageHandler* previous = platform::InstallMessageHandler(&messages);
  const auto shown = [&](std::size_t i) { return messages.Log().at(i).text; };
  ModelSectionData section;
  section.SetMesh({0, 10}, {0, 5}, {}, 1.0);
  LayeredModelForm form;
  form.Section = &section;
  // One layer is too few for either export; each refusal must add a message of its own.
  form.Layers = alayers(1);
  EXPECT_FALSE(ExportLayeredModelGrid(form, "/tmp/one_layer.dat"));
  EXPECT_FALSE(ExportLayerBoundaries(form, "/tmp/one_layer.bln"));
  ASSERT_EQ(messages.Log().size(), 2u);
  EXPECT_NE(shown(0).find("/tmp/one_layer.dat"), std::string::npos);
  // The refusal has to come before the file is created, so no empty file is left behind.
  EXPECT_FALSE(fs::exists("/tmp/one_layer.dat"));

  form.SpinEdit1 = 2;
  form.BuildLayers();
  // The model is usable now, so the missing folder is what makes this export fail.
  EXPECT_FALSE(ExportLayerBoundaries(form, "/nonexistent_folder/x.bln"));
  ASSERT_EQ(messages.Log().size(), 3u);
  EXPECT_NE(shown(2).find("/nonexistent_folder/x.bln"), std::string::npos);
  platform::InstallMessageHandler(previous);
}

}  // namespace
}  // namespace qv
