#include "platform/tests/test_paths.h"
#include "mainwindow/example_surveys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/number_text.h"

// The examples made from a model: their readings are the model's response, computed as
// the program computes it.
namespace qv {
namespace {

namespace fs = std::filesystem;

struct Reading {
  double c1 = 0, c2 = 0, p1 = 0, p2 = 0, rhoA = 0, r = 0;
};

// The readings of an own-format text (the lines of six numbers).
std::vector<Reading> Readings(const std::string& text) {
  std::vector<Reading> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> v;
    std::string field;
    while (fields >> field) v.push_back(StrToValue(field));
    if (v.size() == 6 && v[4] != NoValue) out.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  return out;
}

class ExampleSurveys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) / ("example_surveys_" + std::string(::testing::UnitTest::GetInstance()
                                                                          ->current_test_info()
                                                                          ->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Make(const DipoleDipoleHill& model) {
    std::string error;
    const std::string text = DipoleDipoleHillText(model, dir_.string(), error);
    EXPECT_FALSE(text.empty()) << error;
    return text;
  }
  fs::path dir_;
};

// On a homogeneous ground the readings away from the hill, where the ground is flat,
// (within 0.4 m of the foot's level) are nearly the half-space's: its resistivity within
// a percent.
TEST_F(ExampleSurveys, AHomogeneousGroundAnswersWithItsResistivityWhereTheGroundIsFlat) {
  DipoleDipoleHill model;
  model.bodyResistivity = model.background;
  const std::vector<Reading> readings = Readings(Make(model));
  ASSERT_EQ(readings.size(), 78u);
  int flat = 0;
  for (const Reading& r : readings) {
    const double left = std::min({r.c1, r.c2, r.p1, r.p2});
    const double right = std::max({r.c1, r.c2, r.p1, r.p2});
    if (right > 8.0 && left < 38.0) continue;
    ++flat;
    EXPECT_NEAR(r.rhoA / model.background, 1.0, 0.01) << r.c1 << " " << r.c2 << " " << r.p1;
  }
  EXPECT_GE(flat, 4);
}

// The bundled file holds the response of the model its README describes.
TEST_F(ExampleSurveys, TheBundledHillLineIsItsModelsResponse) {
  const std::vector<Reading> made = Readings(Make(DipoleDipoleHill{}));
  std::ifstream file(std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd");
  std::stringstream bundled;
  bundled << file.rdbuf();
  const std::vector<Reading> shipped = Readings(bundled.str());
  ASSERT_EQ(shipped.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(shipped[i].c1, made[i].c1);
    EXPECT_EQ(shipped[i].p2, made[i].p2);
    // Within a percent: a later, finer scheme may move the last digits.
    EXPECT_NEAR(shipped[i].rhoA / made[i].rhoA, 1.0, 0.01) << "reading " << i;
    EXPECT_NEAR(shipped[i].r / made[i].r, 1.0, 0.01) << "reading " << i;
  }
}

}  // namespace
}  // namespace qv
