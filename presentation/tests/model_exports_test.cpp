// The model's grid table and the files beside it, the contouring program's blanking
// file and script, the SEG-Y bytes and the axis-label filter: each file parsed on its
// own terms, not compared with a stored copy.

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/number_text.h"
#include "presentation/axis_params.h"
#include "presentation/exports/blanking_files.h"
#include "presentation/exports/model_grid_export.h"
#include "presentation/exports/model_surfer.h"
#include "presentation/exports/segy_writer.h"
#include "presentation/tests/cut_test_support.h"
#include "sections/model_section_data.h"
#include "sections/pseudo_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The tab-separated fields of a line (a trailing tab gives no field).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

double Number(const std::string& text) {
  return StrToValue(text);
}

// A flat grid export with x nodes 0, 10, .. and z nodes 0, 5, ..; cells by column.
ModelGridExport FlatModel(const std::vector<std::vector<double>>& resistivity) {
  ModelGridExport m;
  const int columns = static_cast<int>(resistivity.size());
  const int rows = static_cast<int>(resistivity[0].size());
  m.X = arofdoubleM(columns + 1);
  m.NodeDepth = ararofdoubleM(columns + 1);
  for (int i = 0; i <= columns; ++i) {
    m.X[i] = 10.0 * i;
    m.NodeDepth[i] = arofdoubleM(rows + 1);
    for (int j = 0; j <= rows; ++j) m.NodeDepth[i][j] = 5.0 * j;
  }
  m.Resistivity = ararofdoubleM(columns);
  for (int c = 0; c < columns; ++c) {
    m.Resistivity[c] = arofdoubleM(rows);
    for (int r = 0; r < rows; ++r) m.Resistivity[c][r] = resistivity[c][r];
  }
  return m;
}

// The data lines of a table, each as numbers.
std::vector<std::vector<double>> Rows(const std::string& table) {
  std::vector<std::vector<double>> rows;
  const auto lines = Lines(table);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    for (const std::string& f : Fields(lines[i])) row.push_back(Number(f));
    rows.push_back(row);
  }
  return rows;
}

TEST(ModelGridTable, NodeValuesFromTheFourCellsAroundEachNode) {
  // One column: the edge nodes repeat their edge cells, so every node of a one-cell
  // model is that cell.
  {
    const auto rows = Rows(ModelGridTableText(FlatModel({{42.0}})));
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& r : rows) {
      ASSERT_EQ(r.size(), 4u);
      EXPECT_DOUBLE_EQ(r[3], 42.0);
    }
  }
  // 10 on the left, 1000 on the right, two cells each: the node between them is their
  // geometric mean.
  const std::string table = ModelGridTableText(FlatModel({{10.0, 10.0}, {1000.0, 1000.0}}));
  const auto lines = Lines(table);
  EXPECT_EQ(lines[0], "#X\tZ\tlog_Rho\tRho");
  ASSERT_EQ(lines.size(), 10u);
  // x nodes outer, depth nodes inner: node (1, 1) is the fifth line; each field ends
  // with a tab.
  EXPECT_EQ(lines[5].substr(0, 8), "10\t-5\t2\t");
  EXPECT_EQ(lines[5].back(), '\t');
  EXPECT_NEAR(Number(Fields(lines[5])[3]), 100.0, 1e-9);
  EXPECT_EQ(lines[1].substr(0, 6), "0\t0\t1\t");
  EXPECT_NEAR(Number(Fields(lines[1])[3]), 10.0, 1e-9);
  EXPECT_EQ(lines[9].substr(0, 9), "20\t-10\t3\t");
  EXPECT_NEAR(Number(Fields(lines[9])[3]), 1000.0, 1e-9);
}

TEST(ModelGridTable, OptionalColumnsAndTheCut) {
  ModelGridExport m = FlatModel({{10.0, 20.0}, {30.0, 40.0}});
  m.HasIP = true;
  m.Chargeability = ararofdoubleM{{1.0, 1.0}, {3.0, 3.0}};
  m.IPUnitFactor = 10.0;
  m.GeoCoords = {{1000.0, 5000.0}, {1100.0, 5100.0}};
  m.HasWater = true;
  m.VerticalShift = -50.0;  // "Absolute coordinates" on ground at 50 m
  const auto lines = Lines(ModelGridTableText(m));
  EXPECT_EQ(lines[0], "#X\tZ\tlog_Rho\tRho\tEtha\tX,m\tY,m\tZsb,m");
  const auto rows = Rows(ModelGridTableText(m));
  ASSERT_EQ(rows.size(), 9u);
  for (const auto& r : rows) ASSERT_EQ(r.size(), 8u);
  // The water depth ends the line.
  EXPECT_EQ(lines[3].back(), '0');
  EXPECT_DOUBLE_EQ(rows[0][1], 50.0);  // elevation of the top node
  EXPECT_DOUBLE_EQ(rows[2][1], 40.0);
  EXPECT_DOUBLE_EQ(rows[2][7], 10.0);  // 10 m below the column's top
  EXPECT_DOUBLE_EQ(rows[4][4], 20.0);  // chargeability 2 % at the middle node, x 10
  EXPECT_DOUBLE_EQ(rows[0][5], 1000.0);
  EXPECT_DOUBLE_EQ(rows[8][5], 1100.0);  // the last node at the second map point
  EXPECT_DOUBLE_EQ(rows[8][6], 5100.0);
  EXPECT_DOUBLE_EQ(rows[4][5], 1050.0);

  // A kept area over the left half down to 7 m leaves out every other node.
  m.KeptArea = arofcomplexM{{-1.0, -1.0}, {11.0, -1.0}, {11.0, 7.0}, {-1.0, 7.0}};
  const auto kept = Rows(ModelGridTableText(m));
  ASSERT_EQ(kept.size(), 4u);
  for (const auto& r : kept) {
    EXPECT_LE(r[0], 10.0);
    EXPECT_GE(r[1], 50.0 - 5.0);
  }
}

TEST(ModelGridTable, AModelWithoutCellsGivesTheHeaderOnly) {
  ModelGridExport m;
  EXPECT_EQ(ModelGridTableText(m), "#X\tZ\tlog_Rho\tRho\r\n");
}

// The window's state around a model section of 4 by 2 cells, with electrodes.
struct WindowModel {
  WindowModel() {
    section.HasOtherParameter = true;
    section.SetMesh(arofdoubleM{0, 10, 20, 30, 40}, arofdoubleM{0, 5, 10}, {}, 100.0);
    st.data.Electrodes = testing::SurfaceElectrodes({0, 10, 20, 30, 40});
    st.data.Electrodes[2].zModel = 1.5;
    contour.Levels = arofdoubleM{10.0, 100.0};
    contour.IntervalColors = arofintM{0x0000FF, 0x00FF00, 0xFF0000};
    contour.IsolineColors = arofintM{0x010203, 0x040506};
    contour.LevelVisible = arofboolM{true, true};
    st.cut.Mode = CutMode::NoCutting;
  }
  MainState st;
  ModelSectionData section;
  PseudoSectionData contour;
  testing::FakeCuttingHost host;
};

TEST(ModelGridExport, InIPModeEachColumnKeepsItsParameter) {
  WindowModel w;
  w.st.raw.HasIP = true;
  w.st.display.IPUnitFactor = 10.0;
  // Polarizability shown: the working grid holds the chargeabilities.
  w.st.view.ParamMode = 1;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 2; ++r) {
      w.section.ValueLayers[0][c][r] = 2.0;  // per cent
      w.section.OtherValues[c][r] = 1000.0;  // ohm m
    }
  const ModelGridExport m = ModelGridExportOf(w.st, w.section, w.contour, w.host);
  const auto lines = Lines(ModelGridTableText(m));
  EXPECT_EQ(lines[0], "#X\tZ\tlog_Rho\tRho\tEtha");
  const auto rows = Rows(ModelGridTableText(m));
  ASSERT_EQ(rows.size(), 15u);
  for (const auto& r : rows) {
    EXPECT_DOUBLE_EQ(r[2], 3.0);
    EXPECT_DOUBLE_EQ(r[3], 1000.0);
    EXPECT_DOUBLE_EQ(r[4], 20.0);
  }
  // No logarithmic level file in IP mode.
  const auto folder = std::filesystem::path(QV_BINARY_DIR) / "model_grid_ip";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string name = (folder / "grid.dat").string();
  ASSERT_TRUE(ExportModelForSurfer(name, m));
  EXPECT_TRUE(std::filesystem::exists(folder / "gridlin.lvl"));
  EXPECT_FALSE(std::filesystem::exists(folder / "gridlog.lvl"));
  EXPECT_FALSE(std::filesystem::exists(folder / "grid.bln"));  // nothing cut, flat
  EXPECT_TRUE(std::filesystem::exists(folder / "grid_elc.txt"));
}

TEST(ModelGridExport, PointsOutOfTheCutOnlyWhenAsked) {
  WindowModel w;
  w.st.cut.Mode = CutMode::ByAngle;
  w.st.cut.CuttingAngle = 45.0;
  const ModelGridExport cut = ModelGridExportOf(w.st, w.section, w.contour, w.host);
  EXPECT_FALSE(cut.KeptArea.IsEmpty());
  EXPECT_TRUE(cut.WriteBlanking);
  EXPECT_LT(Rows(ModelGridTableText(cut)).size(), 15u);
  w.st.kept.display.ticks.writepointsoutofcut1 = true;
  const ModelGridExport all = ModelGridExportOf(w.st, w.section, w.contour, w.host);
  EXPECT_TRUE(all.KeptArea.IsEmpty());
  EXPECT_TRUE(all.WriteBlanking);  // the outline still goes beside the table
  EXPECT_EQ(Rows(ModelGridTableText(all)).size(), 15u);
}

TEST(ModelGridExport, ElectrodeAndLevelFiles) {
  WindowModel w;
  w.st.view.AbsoluteCoordinates = true;
  w.st.frame.VerticalLabelShift = -20.0;
  const ModelGridExport m = ModelGridExportOf(w.st, w.section, w.contour, w.host);
  const auto electrodes = Lines(ElectrodeFileText(m));
  ASSERT_EQ(electrodes.size(), 5u);
  EXPECT_EQ(electrodes[2], DefaultRealText(20.0) + " " + DefaultRealText(18.5));
  const auto lin = Lines(ModelLevelFileText(m, false));
  ASSERT_EQ(lin.size(), 4u);
  EXPECT_EQ(lin[0], "LVL2");
  EXPECT_EQ(lin[1], "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode");
  EXPECT_EQ(lin[2], DefaultRealText(10.0) +
                        " 0 \"R3 G2 B1\" \"Solid\" 0 \"R255 G0 B0\" \"R255 G0 B0\" \"Solid\" 2");
  const auto log = Lines(ModelLevelFileText(m, true));
  EXPECT_EQ(log[3].substr(0, 23), DefaultRealText(2.0));
  w.contour.IsolinesVisible = false;
  const auto hidden =
      Lines(ModelLevelFileText(ModelGridExportOf(w.st, w.section, w.contour, w.host), false));
  EXPECT_NE(hidden[3].find("\"R6 G5 B4\" \"Invisible\" 0 \"R0 G255 B0\""), std::string::npos);
}

TEST(BlankingFiles, CuttingPolygonLastToFirstWithInnerRepeatsLowered) {
  // The mask form: the kept area closes at an inner repeat of its first point; the
  // last point repeats the first too.
  const arofcomplexM polygon{{0, -1}, {5, -3}, {0, -1}, {9, -9}, {0, -1}};
  const auto lines = Lines(CuttingBlnText(polygon, 0.0));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "5,1");
  EXPECT_EQ(lines[1], " 0.00000000000000E+0000 -1.00000000000000E+0000");  // the last point
  EXPECT_EQ(lines[2], DefaultRealText(9) + " " + DefaultRealText(-9));
  EXPECT_EQ(lines[3], DefaultRealText(0) + " " + DefaultRealText(-1 - 1e-7));
  EXPECT_EQ(lines[5], DefaultRealText(0) + " " + DefaultRealText(-1));
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 47u) << lines[i];
  // "Absolute coordinates": less the label shift.
  const auto shifted = Lines(CuttingBlnText(polygon, -100.0));
  EXPECT_EQ(shifted[2], DefaultRealText(9) + " " + DefaultRealText(91));
  // The outline beside a grid table keeps the polygon's order and points.
  const auto outline = Lines(BlankingOutlineText(polygon, 0.0));
  EXPECT_EQ(outline[3], DefaultRealText(0) + " " + DefaultRealText(-1));
  EXPECT_EQ(outline[2], DefaultRealText(5) + " " + DefaultRealText(-3));
}

TEST(ModelSurferScript, GridSizeLevelsAndTheMapName) {
  EXPECT_EQ(SurferModelColumns(5), 20);
  EXPECT_EQ(SurferModelRows(4), 300);
  EXPECT_EQ(SurferModelColumns(1), 0);
  PseudoSectionData contour;
  contour.Levels = arofdoubleM{1, 2, 3};
  contour.IntervalColors = arofintM{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  contour.IsolineColors = arofintM{0, 0, 0};
  contour.LevelVisible = arofboolM{true, false, true};
  contour.IsolinesVisible = false;
  const ModelSurferFiles files{"/p/tmp.dat", "/p/tmp.bln", "/p/tmp.lvl", "/p/tmp.grd"};
  const auto script =
      ModelSurferScript(contour, files, 20, 300, 3, "Quarvelin [a\"b.qvd]\"\r\nSet x = 1");
  ASSERT_TRUE(script);
  const auto lines = Lines(*script);
  EXPECT_EQ(lines.front(), "Sub Main");
  EXPECT_EQ(lines.back(), "End Sub");
  auto count = [&](const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("NumCols:=20,NumRows:=300,"), 1);
  EXPECT_EQ(count(").Line.Style=\"invisible\""), 3);
  // The caption stays one string on one line: its quotes doubled.
  EXPECT_EQ(count("ContourMap.name=\"Quarvelin [a\"\"b.qvd]\"\"Set x = 1\""), 1);
  EXPECT_EQ(count("Set x"), 1);
  EXPECT_EQ(
      count("Set  Map1=Plot1.Shapes.AddBaseMap(\"/p/tmp.bln\",\"Defaults=1,AreasToCurves=0\")"), 1);
  const auto name = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("ContourMap.name", 0) == 0;
  });
  ASSERT_NE(name, lines.end());
  EXPECT_EQ(*(name - 1), "ContourMap.ShowColorScale=false");
  EXPECT_EQ((name + 1)->rfind("ContourMap.Levels.LoadFile(\"/p/tmp.lvl\")", 0), 0u);
  // With isolines on, only the level whose flag is off.
  contour.IsolinesVisible = true;
  const auto on = ModelSurferScript(contour, files, 20, 300, 3, "x");
  EXPECT_NE(on->find("ContourMap.Levels.Item(2).Line.Style=\"invisible\""), std::string::npos);
  EXPECT_EQ(on->find("ContourMap.Levels.Item(1).Line.Style"), std::string::npos);
}

template <class T>
T At(const std::string& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// x nodes 0, 10, 30 and depth nodes 0, 2, 5 on flat ground; cell (c, l) = 10 c + l + 1.
SegyModel SmallSegyModel(ModelSectionData& section) {
  section.SetMesh(arofdoubleM{0, 10, 30}, arofdoubleM{0, 2, 5}, {}, 1.0);
  for (int c = 0; c < 2; ++c)
    for (int l = 0; l < 2; ++l) section.ValueLayers[0][c][l] = 10.0 * c + l + 1;
  return SegyModelOf(section, 0, 0.0, {});
}

TEST(SegyFile, HeadersTracesAndSamples) {
  ModelSectionData section;
  const SegyModel model = SmallSegyModel(section);
  SegyOptions options;
  options.Step = 1.0;
  std::string error;
  const std::string bytes = SegyFileBytes(model, options, error);
  ASSERT_EQ(bytes.size(), 4656u) << error;
  EXPECT_EQ(At<std::int16_t>(bytes, 3212), 4);
  EXPECT_EQ(At<std::int32_t>(bytes, 3216), 1000);
  EXPECT_EQ(At<std::int16_t>(bytes, 3220), 6);
  EXPECT_EQ(At<std::int16_t>(bytes, 3224), 5);
  const int positions[] = {0, 5, 20, 30};
  for (int j = 0; j < 4; ++j) {
    const size_t t = 3600 + j * (240 + 24);
    EXPECT_EQ(At<std::int32_t>(bytes, t + 8), j + 1);
    EXPECT_EQ(At<std::int16_t>(bytes, t + 68), 1);
    EXPECT_EQ(At<std::int32_t>(bytes, t + 80), positions[j]);
    EXPECT_EQ(At<std::int32_t>(bytes, t + 84), 0);
    EXPECT_EQ(At<std::int16_t>(bytes, t + 114), 6);
    EXPECT_EQ(At<std::int32_t>(bytes, t + 116), 1000);
  }
  // Trace 3 (x 20) lies in column 1; depth 2 is on the boundary and takes the upper cell.
  const size_t third = 3600 + 2 * 264 + 240;
  const float expected[] = {11, 11, 11, 12, 12, 12};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(At<float>(bytes, third + 4 * k), expected[k]) << k;
  // The edge traces take the edge columns.
  EXPECT_EQ(At<float>(bytes, 3600 + 240), 1.0f);
  EXPECT_EQ(At<float>(bytes, 3600 + 3 * 264 + 240 + 20), 12.0f);
  // Every byte not listed is zero: the text header and the unlisted file header fields.
  for (size_t i = 0; i < 3200; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(SegyFile, UnusableStepsAndCountsGiveNoFile) {
  ModelSectionData section;
  const SegyModel model = SmallSegyModel(section);
  for (double step : {0.0, -1.0, NoValue, std::nan(""), 0.0001, 0.0001}) {
    SegyOptions options;
    options.Step = step;
    std::string error;
    EXPECT_TRUE(SegyFileBytes(model, options, error).empty()) << step;
    EXPECT_FALSE(error.empty());
  }
  // 5 m in steps of 0.1 mm would need 50001 samples: more than the 16-bit field holds.
  SegyOptions fine;
  fine.Step = 0.001;
  std::string error;
  EXPECT_FALSE(SegyFileBytes(model, fine, error).empty());
  fine.Step = 0.00015;  // 0 mm when rounded
  EXPECT_TRUE(SegyFileBytes(model, fine, error).empty());
  ModelSectionData deep;
  deep.SetMesh(arofdoubleM{0, 10}, arofdoubleM{0, 40}, {}, 1.0);
  fine.Step = 0.001;
  EXPECT_TRUE(SegyFileBytes(SegyModelOf(deep, 0, 0.0, {}), fine, error).empty());
  EXPECT_NE(error.find("32767"), std::string::npos);
}

TEST(SegyFile, LogarithmsAndMapCoordinates) {
  ModelSectionData section;
  SegyModel model = SmallSegyModel(section);
  model.Cells[0][0] = 100.0;
  model.Cells[0][1] = -3.0;  // a negative chargeability has no logarithm
  SegyOptions options;
  options.Step = 1.0;
  options.Logarithms = true;
  options.XYCoordinates = true;
  std::string error;
  std::string bytes = SegyFileBytes(model, options, error);
  const size_t first = 3600 + 240;
  EXPECT_EQ(At<float>(bytes, first), 2.0f);
  EXPECT_EQ(At<float>(bytes, first + 4 * 5), 0.0f);
  // One map point only: the distance along the line.
  EXPECT_EQ(At<std::int32_t>(bytes, 3600 + 264 + 80), 5);
  model.GeoCoords = {{500000.0, 6000000.0}, {500030.0, 6000040.0}};
  bytes = SegyFileBytes(model, options, error);
  // The second trace at 5 of 30 m along a line of 50 m: 25/3 m further on, rounded.
  EXPECT_EQ(At<std::int32_t>(bytes, 3600 + 264 + 80), 500005);
  EXPECT_EQ(At<std::int32_t>(bytes, 3600 + 264 + 84), 6000007);
  EXPECT_EQ(At<std::int32_t>(bytes, 3600 + 3 * 264 + 80), 500030);
}

TEST(AxisLabels, OnlyNumbersWithinTheRangeCount) {
  EXPECT_TRUE(AxisLabelCounts("12,5", 0.0, 20.0, 0.0, 1.0));
  EXPECT_TRUE(AxisLabelCounts("20", 20.0, 0.0, 0.0, 1.0));  // ends included, either order
  EXPECT_FALSE(AxisLabelCounts("12,5", 0.0, 10.0, 0.0, 1.0));
  EXPECT_FALSE(AxisLabelCounts("Depth", 0.0, 20.0, 0.0, 1.0));
  EXPECT_FALSE(AxisLabelCounts("", 0.0, 20.0, 0.0, 1.0));
  // Elevations on a depth axis: label 90 of factor -1 and offset -100 is depth 10.
  EXPECT_TRUE(AxisLabelCounts("90", 0.0, 20.0, -100.0, -1.0));
  EXPECT_FALSE(AxisLabelCounts("70", 0.0, 20.0, -100.0, -1.0));
}

TEST(SectionPairSurferScript, BothMapsUnderTheirOwnNamesAndTheSecondBelow) {
  PseudoSectionData first, second;
  first.IntervalColors = arofintM{0x0000FF, 0x00FF00, 0xFF0000};
  first.IsolineColors = arofintM{0x010203, 0x040506};
  first.LevelVisible = arofboolM{true, false};
  first.IsolinesVisible = true;
  // One fill colour and no line colours or flags: no level lines, the rest kept.
  second.IntervalColors = arofintM{0x112233};
  const SectionPairSurferFiles files{"/p/tmp.dat", "/p/tmp1.dat", "/p/tmp.lvl",
                                     "/p/tmp1.lvl", "/p/tmp.bln",  "/p/tmp.grd"};
  const auto script = SectionPairSurferScript(first, second, files, 50, 600, 3);
  ASSERT_TRUE(script);
  EXPECT_NE(script->find("\r\n"), std::string::npos);
  const auto lines = Lines(*script);
  auto count = [&](const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  };
  auto index = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_EQ(count("NumCols:=50,NumRows:=600,"), 2);
  EXPECT_EQ(count("OutGrid:=\"/p/tmp.grd\""), 2);  // the second grid overwrites the first
  EXPECT_EQ(count("DataFile:=\"/p/tmp1.dat\""), 1);
  EXPECT_EQ(count("ContourMap2.Levels.LoadFile(\"/p/tmp1.lvl\")"), 1);
  EXPECT_EQ(count("ContourMap.Levels.Item(2).Line.ForeColor=RGB(6,5,4)"), 1);
  EXPECT_EQ(count("ContourMap.Levels.Item(2).Line.Style=\"invisible\""), 1);
  EXPECT_EQ(count("ContourMap.Levels.Item(1).Line.Style"), 0);
  EXPECT_EQ(count("ContourMap2.Levels.Item("), 0);
  EXPECT_EQ(count("map2.BackgroundFill.ForeColor=RGB(51,34,17)"), 1);
  EXPECT_EQ(count("ContourMap2.BlankFill.Pattern=\"solid\""), 1);
  EXPECT_EQ(count("Set  Map3=Plot1.Shapes.AddBaseMap(\"/p/tmp.bln\""), 1);
  EXPECT_EQ(count("Set BLNMap1=Map3.OverLays.Item(1)"), 1);
  EXPECT_EQ(count("Dim map2 As Object"), 1);
  EXPECT_EQ(count("Map2.Axes(3).Title =\"Z\""), 1);
  EXPECT_LT(index("BLNMap.Fill.Pattern=\"solid\""), index("Dim map2 As Object"));
  EXPECT_LT(index("BLNMap1.Fill.Pattern=\"solid\""), index("Map3.Top=Map3.Top-1.5*Map.Height"));
  EXPECT_EQ(lines[lines.size() - 2], "Map3.Visible=true");
  EXPECT_EQ(lines.back(), "End Sub");

  // Isolines off: every level of the map invisible; a line list shorter than the levels
  // lends its last colour, an empty one gives black.
  first.IsolinesVisible = false;
  first.IntervalColors = arofintM{1, 2, 3, 4};
  second.IntervalColors = arofintM{1, 2, 3};
  const auto off = Lines(*SectionPairSurferScript(first, second, files, 50, 600, 3));
  auto has = [&](const std::string& l) { return std::find(off.begin(), off.end(), l) != off.end(); };
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(has("ContourMap.Levels.Item(" + std::to_string(k) + ").Line.Style=\"invisible\""));
  EXPECT_TRUE(has("ContourMap.Levels.Item(3).Line.ForeColor=RGB(6,5,4)"));
  EXPECT_TRUE(has("ContourMap2.Levels.Item(2).Line.ForeColor=RGB(0,0,0)"));
  EXPECT_FALSE(has("ContourMap2.Levels.Item(2).Line.Style=\"invisible\""));
  SectionPairSurferFiles bad = files;
  bad.Blanking = "/p/\"x.bln";
  EXPECT_FALSE(SectionPairSurferScript(first, second, bad, 50, 600, 3));
}

}  // namespace
}  // namespace qv
