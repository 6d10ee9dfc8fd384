// The DXF writer's drawings read back by ezdxf (Debian's python3-ezdxf, see
// scripts/install-deps.sh): layers in order, entities on their layers with their
// colours and coordinates, and an audit without errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dxf/dxf_writer.h"

namespace qv::platform::dxf {
namespace {

namespace fs = std::filesystem;

// Layers, then one line per entity: type, layer, true colour and the first point.
constexpr const char* kReader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("errors", len(auditor.errors))
# ezdxf adds its own "Defpoints" layer when it loads a drawing.
print("layers", " ".join(l.dxf.name for l in doc.layers if l.dxf.name != "Defpoints"))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LWPOLYLINE":
        p = e.get_points("xy")[0]; extra = "%d %d" % (len(e), e.closed)
    elif t == "HATCH":
        p = e.paths[0].vertices[0]; extra = "%d" % e.dxf.solid_fill
    elif t == "LINE":
        p = e.dxf.start; extra = ""
    else:
        p = e.dxf.insert; extra = e.dxf.text
    rgb = e.rgb
    colour = "%02x%02x%02x" % rgb if rgb else "layer"
    print(t, e.dxf.layer, colour, "%.3f %.3f" % (p[0], p[1]), extra)
)";

std::string ReadBack(const std::string& dxf) {
  const fs::path dir = fs::temp_directory_path() / ("qv_dxf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "read.py", file = dir / "d.dxf";
  std::ofstream(script) << kReader;
  std::ofstream(file, std::ios::binary) << dxf;
  FILE* pipe = ::popen(
      ("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1").c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) ::pclose(pipe);
  fs::remove_all(dir);
  return out;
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

}  // namespace
}  // namespace qv::platform::dxf
