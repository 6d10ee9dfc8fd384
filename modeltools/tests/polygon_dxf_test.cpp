/*
 * Builds a small polygon model, draws it to DXF text and parses that text with a minimal reader,
 * so the checks see what a DXF program would see. ReadGroupCodes turns the text into layer names
 * and entities in file order, and the tests rely on that order to tell frame, bodies and lines
 * apart.
 */
#include "modeltools/polygon_dxf.h"

#include <gtest/gtest.h>

#include <sstream>

#include "modeltools/polygon_import.h"

// The polygon model's DXF drawing, read back from its group codes.
namespace qv {
namespace {

// The entities of a DXF text: type, layer, true colour (-1 none), points, flag 70.
struct Entity {
  std::string type, layer;
  int color = -1;
  std::vector<std::pair<double, double>> points;
  int flag70 = 0;
  std::string text;
};

struct DxfContent {
  std::vector<std::string> layers;
  std::vector<Entity> entities;
};

// DXF is a sequence of line pairs, a group code and its value. Code 0 starts a new record, and the
// codes after it describe that record until the next 0. The section name decides whether a record
// is a layer, an entity or ignored.
DxfContent ReadGroupCodes(const std::string& dxf) {
  std::istringstream in(dxf);
  std::string codeLine, value;
  DxfContent out;
  std::string section, table;
  Entity* current = nullptr;
  bool inLayer = false;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    // stoi skips leading blanks, so padded codes are read too, but values are compared as they
    // stand.
    const int code = std::stoi(codeLine);
    if (code == 0) {
      inLayer = section == "TABLES" && value == "LAYER";
      current = nullptr;
      if (section == "ENTITIES" && value != "ENDSEC") {
        out.entities.push_back({value});
        // The pointer is taken again after every push_back, because growing the vector can move
        // the earlier entities.
        current = &out.entities.back();
      }
      if (value == "ENDSEC") section.clear();
      continue;
    }
    // The first code 2 outside a section is the section's name; the continue keeps it from being
    // taken for a layer name.
    if (code == 2 && section.empty()) {
      section = value;
      continue;
    }
    if (inLayer && code == 2) out.layers.push_back(value);
    if (!current) continue;
    if (code == 8) current->layer = value;
    if (code == 420) current->color = std::stoi(value);
    // Code 10 opens a point and code 20 completes the latest one. The end of a LINE uses codes 11
    // and 21, which are not read, so a tick holds just its start point.
    if (code == 10) current->points.push_back({std::stod(value), 0.0});
    if (code == 20 && !current->points.empty()) current->points.back().second = std::stod(value);
    if (code == 70) current->flag70 = std::stoi(value);
    if (code == 1) current->text = value;
  }
  return out;
}

PolygonChartModel ModelWithTwoBodies() {
  PolygonChartModel m;
  m.box = ModelBox{0, 100, 0, 40};
  // The bodies are appended after this call, so the frame is the first outline in the drawing.
  InitPolygonModel(m, arofcomplexM{});
  const auto body = [&](double x0, double z0, std::int32_t color, const char* brush) {
    Polygon p;
    p.params = EditorDefaultPolygonParams();
    p.params[polyparam::FillColor] = color;
    p.params[polyparam::Brush] = std::string(brush);
    for (const complex& c :
         {complex{x0, z0}, complex{x0, z0 + 5}, complex{x0 + 10, z0 + 5}, complex{x0 + 10, z0}}) {
      Tnode n;
      n.x = c.re;
      n.z = c.im;
      m.nodes.Append(n);
      // The ring stores node indices, and High() is the index of the node appended just before.
      p.ring.Append(m.nodes.High());
    }
    SPolygon g;
    g.Append(p);
    m.polygons.Append(g);
  };
  body(10, 5, 0x0000FF, "255#0");     // solid red (R + 256 G + 65536 B)
  // This brush does not end in #0, so Solid refuses it and the body gets an outline but no HATCH.
  body(50, 10, 0x00FF00, "65280#6");  // hatched green
  line l;
  l.points = arofcomplexM{complex{0, 20}, complex{100, 25}};
  m.modelLines.Append(l);
  return m;
}

// Passed to PolygonDxfDrawing to decide which bodies are filled. The size test comes first because
// size() - 2 would wrap around on a shorter string and make substr throw.
bool Solid(const std::string& brush) {
  return brush.size() >= 2 && brush.substr(brush.size() - 2) == "#0";
}

TEST(PolygonDxf, BodiesFramesLinesAndAxesLandOnTheirLayers) {
  PolygonDxfAxes axes;
  axes.VerticalMin = 0;
  axes.VerticalMax = 40;
  axes.XAxisZ = 40;
  axes.XLabels = arofstrM{"0", "50", "100"};
  axes.ZLabels = arofstrM{"0", "-20"};
  const DxfScales scales = *DxfScalesOf("1", "1", "1");
  const std::string text = PolygonDxfDrawing(ModelWithTwoBodies(), axes, scales, Solid).DxfText();
  const DxfContent dxf = ReadGroupCodes(text);

  ASSERT_GE(dxf.layers.size(), 2u);
  EXPECT_NE(std::find(dxf.layers.begin(), dxf.layers.end(), "polygons"), dxf.layers.end());
  EXPECT_NE(std::find(dxf.layers.begin(), dxf.layers.end(), "axises"), dxf.layers.end());

  // These pointers refer into dxf.entities, which must not change while they are in use.
  std::vector<const Entity*> hatches, outlines, ticks, texts;
  for (const Entity& e : dxf.entities) {
    if (e.type == "HATCH") hatches.push_back(&e);
    if (e.type == "LWPOLYLINE") outlines.push_back(&e);
    if (e.type == "LINE") ticks.push_back(&e);
    if (e.type == "TEXT") texts.push_back(&e);
  }
  // The solid body only, in its colour as 0xRRGGBB.
  ASSERT_EQ(hatches.size(), 1u);
  EXPECT_EQ(hatches[0]->layer, "polygons");
  // The model keeps red in the low byte, 0x0000FF, while DXF true colour has it in the high one,
  // so the bytes are swapped.
  EXPECT_EQ(hatches[0]->color, 0xFF0000);
  // Frame, two bodies, the model line.
  ASSERT_EQ(outlines.size(), 4u);
  for (const Entity* e : outlines) EXPECT_EQ(e->layer, "polygons");
  // The frame once around: its four corners.
  EXPECT_EQ(outlines[0]->points.size(), 4u);
  // Bit 1 of code 70 marks a closed polyline, so the first corner need not be repeated.
  EXPECT_EQ(outlines[0]->flag70 & 1, 1);
  // Node (10, 5) of the first body: drawing point (10, 5), y downward, so DXF (10, -5).
  ASSERT_FALSE(outlines[1]->points.empty());
  EXPECT_DOUBLE_EQ(outlines[1]->points[0].first, 10.0);
  EXPECT_DOUBLE_EQ(outlines[1]->points[0].second, -5.0);
  EXPECT_EQ(outlines[3]->flag70 & 1, 0);  // the model line stays open

  // One tick and one text per label: three for X and two for Z.
  EXPECT_EQ(ticks.size(), 5u);
  ASSERT_EQ(texts.size(), 5u);
  for (const Entity* e : texts) EXPECT_EQ(e->layer, "axises");
  EXPECT_EQ(texts[1]->text, "50");
  // The tick of label 50 hangs from the bottom axis at depth 40.
  EXPECT_DOUBLE_EQ(ticks[1]->points[0].first, 50.0);
  EXPECT_DOUBLE_EQ(ticks[1]->points[0].second, -40.0);
}

TEST(PolygonDxf, ScalesAndTheAxisOffsetMoveTheGridPoint) {
  const DxfScales s = *DxfScalesOf("2", "0.5", "1");
  const platform::dxf::Point p = PolygonDxfGridPoint(10, 5, 3, s);
  // The grid works in thousandths. Its y still grows downward, while depth 5 appears as -5 in the
  // DXF text above, so the sign is turned after this step.
  EXPECT_EQ(p.x, 20000);  // 10 · 1000 · 2
  EXPECT_EQ(p.y, 4000);   // (5 + 3) · 1000 · 0.5
}

TEST(PolygonDxf, AModelWithoutBodiesStillHasFrameAndAxes) {
  PolygonChartModel m;
  m.box = ModelBox{0, 10, 0, 10};
  InitPolygonModel(m, arofcomplexM{});
  PolygonDxfAxes axes;
  axes.VerticalMax = 10;
  axes.XLabels = arofstrM{"0", "10"};
  const DxfContent dxf =
      ReadGroupCodes(PolygonDxfDrawing(m, axes, *DxfScalesOf("1", "1", "1"), Solid).DxfText());
  int outlines = 0, ticks = 0;
  for (const Entity& e : dxf.entities) {
    // Each comparison adds 1 when true. The two ticks come from the two X labels, as no Z labels
    // are set.
    outlines += e.type == "LWPOLYLINE";
    ticks += e.type == "LINE";
  }
  EXPECT_EQ(outlines, 1);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace qv
