/*
 * Turns a model read from a file into the mesh and cell values of a section, and checks that a
 * model which makes no mesh is refused. FileModel builds one good import, and the second test
 * spoils copies of it.
 */
#include <gtest/gtest.h>

#include "dataio/raw_import.h"
#include "mainwindow/file_model.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Three x nodes bound two columns and two z nodes one row, so there are two columns of one
// resistivity each.
RawImport FileModel() {
  RawImport raw;
  raw.FileModelXNodes = {0, 10, 20};
  raw.FileModelZNodes = {0, 5};
  raw.FileModelRho = ararofdoubleM{arofdoubleM{30}, arofdoubleM{300}};
  return raw;
}

TEST(FileModel, CellsAndFallbacksWhereTheFileGaveNoStartValues) {
  MainState state;
  state.startModel.StartResistivity = 77;
  ModelSectionData s;
  ASSERT_TRUE(TakeFileModel(FileModel(), state, s));
  EXPECT_EQ(s.LastColumn, 1);
  EXPECT_EQ(s.CellValue(1, 0), 300.0);
  EXPECT_EQ(s.HalfspaceValue, 77.0);
  EXPECT_EQ(s.ScaleMin, 30.0);
  EXPECT_EQ(s.ScaleMax, 300.0);
  EXPECT_FALSE(s.Fixed[0][0]);
}

TEST(FileModel, ModelsThatDoNotMakeAMeshLeaveTheSectionAlone) {
  RawImport shortColumn = FileModel();
  shortColumn.FileModelRho[1] = arofdoubleM();
  RawImport descending = FileModel();
  descending.FileModelXNodes = {20, 10, 0};
  RawImport none;
  for (const RawImport& raw : {shortColumn, descending, none}) {
    MainState state;
    ModelSectionData s;
    // A known one-cell mesh of value 5 goes in first, so a refused model that still changed the
    // section would show.
    s.SetMesh({0, 1}, {0, 1}, {}, 5);
    EXPECT_FALSE(TakeFileModel(raw, state, s));
    EXPECT_EQ(s.LastColumn, 0);
    EXPECT_EQ(s.CellValue(0, 0), 5.0);
  }
}

}  // namespace
}  // namespace qv
