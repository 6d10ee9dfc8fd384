// The inversion menu options a project carries reach the run: a file with a choice
// outside its range (a damaged or foreign file) gives the fresh program's choice.

#include <cmath>
#include <limits>

#include "dataio/data_table_reader.h"
#include "mainwindow/tests/project_test_support.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::FilledState;

class ProjectInversionMenus : public testing::ProjectFileTest {};

TEST_F(ProjectInversionMenus, ChoicesOutsideTheirRangeReadAsTheDefaults) {
  const std::string path = PathOf("menus.qvd");
  MainState written = FilledState(path);
  written.inversionMenus.l2smooth1 = 77;
  written.inversionMenus.StaticShiftMode = -4;
  written.inversionMenus.ResolutionLevel = 9;
  written.inversionMenus.StaticShiftFactor = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(SaveProjectB(written, path));
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, path), readresult::Project);
  EXPECT_EQ(opened.inversionMenus.l2smooth1, 2);
  EXPECT_EQ(opened.inversionMenus.StaticShiftMode, 0);
  EXPECT_EQ(opened.inversionMenus.ResolutionLevel, 1);
  EXPECT_EQ(opened.inversionMenus.StaticShiftFactor, 3.0);
  // Sound values come back as written.
  written = FilledState(path);
  ASSERT_TRUE(SaveProjectB(written, path));
  ASSERT_EQ(OpenProjectB(opened, path), readresult::Project);
  EXPECT_EQ(opened.inversionMenus.l2smooth1, written.inversionMenus.l2smooth1);
  EXPECT_EQ(opened.inversionMenus.StaticShiftMode, written.inversionMenus.StaticShiftMode);
  EXPECT_EQ(opened.inversionMenus.ResolutionLevel, written.inversionMenus.ResolutionLevel);
  EXPECT_EQ(opened.inversionMenus.StaticShiftFactor, 2.5);
}

}  // namespace
}  // namespace qv
