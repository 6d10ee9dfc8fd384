// The DXF writer's drawings read back by ezdxf (Debian's python3-ezdxf, see
// scripts/install-deps.sh): layers in order, entities on their layers with their
// colours and coordinates, and an audit without errors.

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dxf/dxf_writer.h"
#include "platform/tests/dxf_read_back.h"

namespace qv::platform::dxf {
namespace {

std::string ReadBack(const std::string& dxf) {
  return qv::testing::ReadDxfBack(dxf);
}

TEST(DxfWriter, LayersEntitiesAndColoursReadBack) {
  Drawing d;
  for (const char* name : {"0", "mesh", "contours", "isolines", "cutting", "colorbar", "boreholes"})
    d.AddLayer(name);
  d.SolidHatch({{0, 0}, {12.346, 0}, {12.346, -5}, {0, -5}}, 0xFF8000);
  d.SetCurrentLayer("mesh");
  d.Polyline({{0, 0}, {12.346, 0}, {12.346, -5}, {0, -5}}, true, 0x000000);
  d.SetCurrentLayer("colorbar");
  d.Line({1, 2}, {3, 4});
  d.Text({5, 6}, 0.5, "150\nx", 0x0000FF);
  const std::string out = ReadBack(d.DxfText());
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("layers 0 mesh contours isolines cutting colorbar boreholes\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("HATCH 0 ff8000 0.000 0.000 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LWPOLYLINE mesh 000000 0.000 0.000 4 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LINE colorbar layer 1.000 2.000"), std::string::npos) << out;
  EXPECT_NE(out.find("TEXT colorbar 0000ff 5.000 6.000 150 x\n"), std::string::npos) << out;
}

TEST(DxfWriter, AnEmptyDrawingIsAValidFile) {
  const std::string out = ReadBack(Drawing().DxfText());
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("layers 0\n"), std::string::npos) << out;
}

// The file of a drawing with every kind of entity, byte for byte as the writer has
// always written it (the reference was written by this writer and checked by ezdxf and
// by hand): a change to how the file is put together must not change one byte. A
// mismatch leaves the new text in the build folder for a diff.
TEST(DxfWriter, FileIsByteForByteTheReference) {
  Drawing d;
  for (const char* name : {"0", "mesh", "colorbar"}) d.AddLayer(name);
  d.SolidHatch({{0, 0}, {12.346, 0}, {12.346, -5}, {0, -5}}, 0xFF8000);
  d.SetCurrentLayer("mesh");
  d.Polyline({{0, 0}, {12.346, 0}, {12.346, -5}, {0, -5}}, true, 0x000000);
  d.Polyline({{-1.5, 2.25}, {1e-7, 3e12}}, false);
  d.SetCurrentLayer("colorbar");
  d.Line({1, 2}, {3, 4}, 0x123456);
  d.Text({5, 6}, 0.5, "150\nx", 0x0000FF);
  d.Text({-5, 0}, 0, "");
  const std::string text = d.DxfText();
  const std::filesystem::path reference =
      std::filesystem::path(QV_SOURCE_DIR) / "platform/tests/data/dxf_writer_reference.dxf";
  std::ifstream in(reference, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (text != expected) {
    std::ofstream(std::string(QV_BINARY_DIR) + "/dxf_writer_actual.dxf", std::ios::binary) << text;
    FAIL() << "differs from " << reference << "; see dxf_writer_actual.dxf in the build folder";
  }
  EXPECT_NE(ReadBack(text).find("errors 0\n"), std::string::npos);
}

}  // namespace
}  // namespace qv::platform::dxf
