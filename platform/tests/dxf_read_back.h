#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Reads a DXF drawing back with ezdxf (Debian's python3-ezdxf, scripts/install-deps.sh):
// the audit's error count, the layers in table order, then one line per model-space
// entity: type, layer, true colour ("layer" when it has none), its first point with
// three decimals, and for polylines their point count and closed flag, for hatches
// the solid flag, for texts the text.
namespace qv::testing {

inline constexpr const char* kDxfReader = R"(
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

inline std::string ReadDxfBack(const std::string& dxf) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qv_dxf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "read.py", file = dir / "d.dxf";
  std::ofstream(script) << kDxfReader;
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

}  // namespace qv::testing
