#pragma once

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "presentation/mod2d_model.h"
#include "presentation/mod2d_writer.h"

// Model files for the viewer's tests, each test in a folder of its own.

namespace qv::testing_viewer {

inline std::filesystem::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "test-output" /
                                    "viewer3d" /
                                    (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// x 0, 10, 20; z 0, 5, 15; flat; resistivity cells (0,0) 10, (0,1) 100, (1,0) 1000, (1,1) 10.
inline Mod2dModel SmallModel() {
  Mod2dModel m;
  m.XNodes = arofdoubleM{0.0, 10.0, 20.0};
  m.ZNodes = arofdoubleM{0.0, 5.0, 15.0};
  m.SurfaceDepths = arofdoubleM{0.0, 0.0, 0.0};
  Mod2dParameter rho;
  rho.Name = "rho";
  rho.IsLog = true;
  rho.Values = ararofdoubleM{arofdoubleM{10.0, 100.0}, arofdoubleM{1000.0, 10.0}};
  m.Parameters.push_back(rho);
  return m;
}

// The file of `m`, with its units (the writer itself always says metres).
inline std::string WriteModel(const std::filesystem::path& file, const Mod2dModel& m) {
  std::string text = Mod2dText(m);
  const size_t units = text.find("units: m");
  if (units != std::string::npos) text.replace(units, 8, "units: " + m.Units);
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

inline std::string WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

}  // namespace qv::testing_viewer
