#include "modeltools/polygon_mesh_transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "modeltools/body_parameters.h"
#include "modeltools/polygon_import.h"
#include "sections/model_section_data.h"

// Values between the polygon bodies and the cells of a flat model section of 1 m cells.
namespace qv {
namespace {

arofdoubleM Nodes(int count) {
  arofdoubleM x(count);
  for (int i = 0; i < count; ++i) x[i] = i;
  return x;
}

struct Transfer : ::testing::Test {
  // `columns` × `rows` cells of 1 m, halfspace 50; a polygon box over the same area
  // whose frame has no resistivity or polarizability of its own.
  void Make(int columns, int rows) {
    section.SetMesh(Nodes(columns + 1), Nodes(rows + 1), {}, 50);
    model.box = ModelBox{0, double(columns), 0, double(rows)};
    InitPolygonModel(model, arofcomplexM{});
    frame()[polyparam::Resistivity] = std::string("*");
    frame()[polyparam::Polarizability] = std::string("*");
  }
  aaa& frame() { return model.polygons[0][0].params; }
  // A body in a group of its own through the given points (x, z).
  aaa& AddBody(std::initializer_list<complex> points, double rho) {
    Polygon p;
    p.params = EditorDefaultPolygonParams();
    p.params[polyparam::Resistivity] = rho;
    for (const complex& c : points) {
      Tnode n;
      n.x = c.re;
      n.z = c.im;
      model.nodes.Append(n);
      p.ring.Append(model.nodes.High());
    }
    SPolygon group;
    group.Append(p);
    model.polygons.Append(group);
    return model.polygons[model.polygons.High()][0].params;
  }
  aaa& AddRect(double x0, double z0, double x1, double z1, double rho) {
    return AddBody({{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}}, rho);
  }
  double& Cell(int column, int row) { return section.ValueLayers[0][column][row]; }
  double Value(const aaa& p, int index = polyparam::Resistivity) {
    return std::get<double>(p[index]);
  }

  ModelSectionData section;
  PolygonChartModel model;
};

TEST_F(Transfer, CellsTakeTheirBodyAndOutsideTheFrameOrElseTheHalfspace) {
  Make(4, 3);
  AddRect(0.9, 0.9, 2.1, 2.1, 10);  // holds cells (1, 1) wholly
  FillMeshFromPolygons(model, 0, section);
  EXPECT_NEAR(Cell(1, 1), 10, 1e-9);
  EXPECT_NEAR(Cell(3, 0), 50, 1e-9);  // frame unset: the halfspace

  frame()[polyparam::Resistivity] = 300.0;
  FillMeshFromPolygons(model, 0, section);
  EXPECT_NEAR(Cell(1, 1), 10, 1e-9);
  EXPECT_NEAR(Cell(3, 0), 300, 1e-9);
}

TEST_F(Transfer, ASplitCellIsTheGeometricMeanOfItsSamples) {
  Make(1, 1);
  frame()[polyparam::Resistivity] = 1000.0;
  // Holds the three samples at depth 0.25 and the two right ones at depth 0.5.
  AddBody({{-1, -1}, {2, -1}, {2, 0.6}, {0.4, 0.6}, {0.4, 0.4}, {-1, 0.4}}, 10);
  FillMeshFromPolygons(model, 0, section);
  EXPECT_NEAR(Cell(0, 0), std::pow(10.0, 5.0 / 9.0) * std::pow(1000.0, 4.0 / 9.0), 1e-9);
  EXPECT_NEAR(Cell(0, 0), 77.4, 0.05);
}

TEST_F(Transfer, PolarizabilityIsAPlainMeanOverTheFrameValue) {
  Make(1, 1);
  frame()[polyparam::Polarizability] = 1.0;
  aaa& body = AddBody({{-1, -1}, {2, -1}, {2, 0.6}, {0.4, 0.6}, {0.4, 0.4}, {-1, 0.4}}, 10);
  body[polyparam::Polarizability] = 10.0;
  FillMeshFromPolygons(model, 1, section);
  EXPECT_NEAR(Cell(0, 0), (5 * 10.0 + 4 * 1.0) / 9.0, 1e-12);
}

TEST_F(Transfer, ResistivitiesThatHaveNoLogarithmCountForNothing) {
  Make(2, 1);
  AddRect(-1, -1, 1, 2, 0.0);  // holds cell 0 wholly
  Cell(0, 0) = 7;
  FillMeshFromPolygons(model, 0, section);
  EXPECT_EQ(Cell(0, 0), 7);  // no valid sample: kept
  EXPECT_NEAR(Cell(1, 0), 50, 1e-9);

  // Back: the cell of -5 adds nothing to the frame, the body keeps its value.
  Cell(0, 0) = -5;
  Cell(1, 0) = 20;
  PolygonValuesFromMesh(model, 0, section);
  EXPECT_NEAR(Value(frame()), 20, 1e-9);
  EXPECT_EQ(Value(model.polygons[1][0].params), 0.0);
}

TEST_F(Transfer, PolygonsTakeTheMeanOfTheirCellsAndAnEmptyOneKeepsItsValue) {
  Make(2, 2);
  Cell(0, 0) = 10;
  Cell(1, 0) = 1000;
  Cell(0, 1) = 10;
  Cell(1, 1) = 1000;
  AddRect(0.1, 0.1, 0.2, 0.2, 42);  // between the samples: holds none
  PolygonValuesFromMesh(model, 0, section);
  EXPECT_NEAR(Value(frame()), 100, 1e-9);  // geometric mean of all cells
  EXPECT_EQ(Value(model.polygons[1][0].params), 42);
  EXPECT_EQ(std::get<std::int32_t>(frame()[polyparam::SampleCount]), 36);
  EXPECT_EQ(std::get<std::int32_t>(model.polygons[1][0].params[polyparam::SampleCount]), 0);

  // A body over the right column gets that column's value back.
  AddRect(0.9, -1, 3, 3, 1);
  PolygonValuesFromMesh(model, 0, section);
  EXPECT_NEAR(Value(model.polygons[2][0].params), 1000, 1e-9);
  EXPECT_NEAR(Value(frame()), 10, 1e-9);
}

TEST_F(Transfer, PolarizabilityIsGatheredAsAPlainMean) {
  Make(2, 1);
  Cell(0, 0) = 10;
  Cell(1, 0) = 1000;
  frame()[polyparam::Polarizability] = 3.0;
  PolygonValuesFromMesh(model, 1, section);
  EXPECT_NEAR(Value(frame(), polyparam::Polarizability), 505, 1e-9);
  EXPECT_EQ(BodyParamValue(frame()[polyparam::Resistivity]), NoValue);  // left alone
}

TEST_F(Transfer, FillingAndGatheringBackGivesEachBodyItsValue) {
  Make(6, 4);
  frame()[polyparam::Resistivity] = 100.0;
  AddRect(0.9, 0.9, 3.1, 2.1, 5);
  AddRect(3.9, 1.9, 6.1, 4.1, 2000);
  FillMeshFromPolygons(model, 0, section);
  PolygonValuesFromMesh(model, 0, section);
  EXPECT_NEAR(Value(model.polygons[1][0].params), 5, 1e-9);
  EXPECT_NEAR(Value(model.polygons[2][0].params), 2000, 1e-9);
  EXPECT_NEAR(Value(frame()), 100, 1e-9);
}

TEST_F(Transfer, RasterNumbersCellsByTheirPolygonWithItsOwnBounds) {
  Make(3, 2);
  aaa& first = AddRect(-1, -1, 1, 3, 10);
  first[polyparam::ResistivityLow] = 5.0;
  first[polyparam::ResistivityLow + 1] = 20.0;
  aaa& second = AddRect(1.9, -1, 4, 1, 100);
  second[polyparam::ResistivityLow] = 50.0;
  second[polyparam::ResistivityLow + 1] = 200.0;
  second[polyparam::PolarizabilityLow] = 1.0;

  const PolygonRaster r = RasterizePolygonsToMesh(model, 0, section);
  ASSERT_EQ(r.numbers.Length(), 2);     // rows
  ASSERT_EQ(r.numbers[0].Length(), 3);  // columns
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.numbers[0][0], 1);
  EXPECT_EQ(r.numbers[1][0], 1);
  EXPECT_EQ(r.numbers[0][1], 0);
  EXPECT_EQ(r.numbers[0][2], 2);
  EXPECT_EQ(r.numbers[1][2], 0);
  const auto pair = [&](int column, int row) {
    return std::pair{r.bounds[column][row].re, r.bounds[column][row].im};
  };
  EXPECT_EQ(pair(0, 1), std::pair(5.0, 20.0));
  EXPECT_EQ(pair(2, 0), std::pair(50.0, 200.0));
  EXPECT_EQ(pair(1, 0), std::pair(0.0, 0.0));
  EXPECT_EQ(pair(2, 1), std::pair(0.0, 0.0));

  // Polarizability: only the second body has a (lower) bound.
  const PolygonRaster ip = RasterizePolygonsToMesh(model, 1, section);
  EXPECT_EQ(ip.bounds[2][0].re, 1.0);
  EXPECT_EQ(ip.bounds[2][0].im, 0.0);
  EXPECT_EQ(ip.bounds[0][0].re, 0.0);
}

TEST_F(Transfer, ACellTakesTheMostFrequentPolygonNotTheMeanNumber) {
  Make(1, 1);
  AddRect(-1, -1, 2, 0.4, 10);  // polygon 1: the three top samples
  AddRect(5, 5, 6, 6, 10);      // polygon 2: none
  AddRect(-1, 0.4, 2, 2, 10);   // polygon 3: the six lower ones
  // The mean of the numbers, (3·1 + 6·3) / 9, would round to 2.
  EXPECT_EQ(RasterizePolygonsToMesh(model, 0, section).numbers[0][0], 3);
}

TEST_F(Transfer, AFrameOnlyModelRastersToNothing) {
  Make(2, 2);
  const PolygonRaster r = RasterizePolygonsToMesh(model, 0, section);
  EXPECT_EQ(r.count, 0);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r.numbers[j][i], 0);
      EXPECT_EQ(r.bounds[i][j].re, 0.0);
      EXPECT_EQ(r.bounds[i][j].im, 0.0);
    }
}

}  // namespace
}  // namespace qv
