/*
 * Records drawing calls as a list of entities and turns the list into the text of a DXF file. The
 * drawing methods only check their input and append an entity, fixing its layer at that moment;
 * nothing is formatted until DxfText runs. DxfText formats the entities into one buffer and the
 * header, tables, blocks and objects into another, then joins the two. Both buffers share one plan
 * of handles: fixed ones up to hex 14, then from hex 20 the layers, the block ends and the
 * entities. SaveDrawing passes the finished text to the file writer.
 */
#include "platform/dxf/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/file_replace.h"

namespace qv::platform::dxf {
namespace {

// Group codes and values, one a line, with the handles the file hands out. The shapes
// that repeat (points, coordinate triples, runs of integer groups, the heads of table
// records and entities) are written by one member each.
class Out {
 public:
  void Code(int code, const std::string& value) {
    // A group is exactly two lines, so a line break inside a value would put every later code and
    // value out of step.
    text_ += std::to_string(code) + "\n" + value + "\n";
  }
  void Code(int code, int value) { Code(code, std::to_string(value)); }
  void Real(int code, double value) {
    // An infinity or NaN would be printed as a word, which no reader takes for a number.
    if (!std::isfinite(value)) value = 0.0;
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign stays a point, and it gives the shortest
    // digits that read back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string s(buffer, result.ptr);
    // Whole numbers get a fraction to mark them as reals: 5 becomes "5.0", while 0.25 and 1e+20
    // stay as they are.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    Code(code, s);
  }
  // Integer groups in order.
  void Ints(std::initializer_list<std::pair<int, int>> groups) {
    for (const auto& [code, value] : groups) Code(code, value);
  }
  // A point as the groups code, code + 10 and code + 20.
  void Xyz(int code, double x, double y, double z = 0.0) {
    Real(code, x);
    Real(code + 10, y);
    Real(code + 20, z);
  }
  // The vertices of a polyline or a boundary path: 10 and 20 for each.
  void Vertices(const std::vector<Point>& points) {
    for (const Point& p : points) {
      Real(10, p.x);
      Real(20, p.y);
    }
  }
  void Section(const char* name) {
    Code(0, "SECTION");
    Code(2, name);
  }
  void EndSection() { Code(0, "ENDSEC"); }
  std::string Handle() { return HexOf(next_++); }
  // Looks at the next handle without using it up; DxfText needs it for the header.
  int NextHandle() const { return next_; }
  std::string& Text() { return text_; }

  // Uppercase hexadecimal without a prefix: 32 gives "20", 42 gives "2A".
  static std::string HexOf(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string h(buffer, result.ptr);
    std::transform(h.begin(), h.end(), h.begin(), ::toupper);
    return h;
  }

 private:
  std::string text_;
  // Starts above the fixed handles of DxfText, the highest of which is hex 14, and must equal the
  // start of layerHandle there.
  int next_ = 0x20;
};

// Opens a table of `count` records; the caller writes the records and the closing ENDTAB.
void TableHead(Out& o, const std::string& name, const std::string& handle, int count) {
  o.Code(0, "TABLE");
  o.Code(2, name);
  o.Code(5, handle);
  o.Code(330, "0");
  o.Code(100, "AcDbSymbolTable");
  o.Code(70, count);
}

// The head of a table record, up to its name; `handleCode` is 5 (105 for DIMSTYLE).
void RecordHead(Out& o, const char* type, const std::string& handle, const std::string& table,
                const char* subclass, const std::string& name, int handleCode = 5) {
  o.Code(0, type);
  o.Code(handleCode, handle);
  o.Code(330, table);
  o.Code(100, "AcDbSymbolTableRecord");
  o.Code(100, subclass);
  o.Code(2, name);
}

// Writes the groups all entities share and takes the next handle from `o`, so the order of calls
// decides the handles.
void EntityHead(Out& o, const char* type, const char* subclass, const std::string& layer,
                std::int32_t color, const std::string& owner) {
  o.Code(0, type);
  o.Code(5, o.Handle());
  o.Code(330, owner);
  o.Code(100, "AcDbEntity");
  o.Code(8, layer);
  // kByLayer must be tested before the mask, which would turn -1 into 0xFFFFFF, white. The colour
  // is written in decimal: 0xFF8000 as 16744448.
  if (color != kByLayer) o.Code(420, color & 0xFFFFFF);
  o.Code(100, subclass);
}

// Relies on the checks of Drawing's methods: a Line has two points and a Text one, read here
// without a test.
void WriteEntity(Out& e, const Drawing::Entity& en, const std::string& owner) {
  using Kind = Drawing::Entity::Kind;
  switch (en.kind) {
    case Kind::Polyline:
      EntityHead(e, "LWPOLYLINE", "AcDbPolyline", en.layer, en.color, owner);
      // Group 90 announces the number of vertices, so it has to match what Vertices writes next.
      e.Ints({{90, static_cast<int>(en.points.size())}, {70, en.closed ? 1 : 0}});
      e.Vertices(en.points);
      break;
    case Kind::Hatch: {
      // The angles alone tell the two hatches apart: SolidHatch stores none, LineHatch one or two.
      const bool solid = en.lineAngles.empty();
      EntityHead(e, "HATCH", "AcDbHatch", en.layer, en.color, owner);
      e.Xyz(10, 0.0, 0.0);        // elevation
      e.Xyz(210, 0.0, 0.0, 1.0);  // extrusion
      e.Code(2, solid ? "SOLID" : "_USER");
      // Solid or pattern fill, not associative, one boundary path: an external polyline
      // path without bulges, closed.
      e.Ints({{70, solid ? 1 : 0}, {71, 0}, {91, 1}, {92, 3}, {72, 0}, {73, 1}});
      e.Code(93, static_cast<int>(en.points.size()));
      e.Vertices(en.points);
      e.Code(97, 0);
      if (solid) {
        e.Ints({{75, 1}, {76, 1}, {98, 0}});
        break;
      }
      // A user-defined pattern: continuous lines through the origin, each family
      // `spacing` apart across its lines.
      e.Ints({{75, 1}, {76, 0}});
      // Angle 0 and scale 1 for the pattern as a whole, because each family below carries its own
      // angle and a spacing already in drawing units.
      e.Real(52, 0.0);
      e.Real(41, 1.0);
      e.Code(77, 0);
      e.Code(78, static_cast<int>(en.lineAngles.size()));
      for (double angle : en.lineAngles) {
        const double a = angle * 3.14159265358979323846 / 180.0;
        e.Real(53, angle);
        e.Real(43, 0.0);
        e.Real(44, 0.0);
        // The step from one line to the next is at right angles to the lines: spacing 2 at 45
        // degrees gives about (-1.414, 1.414). Adding 0.0 turns a negative zero, as at angle 0,
        // into a plain one, which would otherwise be written "-0.0".
        e.Real(45, -en.spacing * std::sin(a) + 0.0);
        e.Real(46, en.spacing * std::cos(a) + 0.0);
        // No dash lengths follow, which makes the lines continuous.
        e.Code(79, 0);
      }
      e.Code(98, 0);
      break;
    }
    case Kind::Line:
      EntityHead(e, "LINE", "AcDbLine", en.layer, en.color, owner);
      e.Xyz(10, en.points[0].x, en.points[0].y);
      e.Xyz(11, en.points[1].x, en.points[1].y);
      break;
    case Kind::Text:
      EntityHead(e, "TEXT", "AcDbText", en.layer, en.color, owner);
      e.Xyz(10, en.points[0].x, en.points[0].y);
      // A height of zero, below zero or NaN falls back to one drawing unit.
      e.Real(40, en.height > 0 ? en.height : 1.0);
      e.Code(1, en.text);
      e.Code(7, "Standard");
      // TEXT carries this subclass marker twice, the second time ahead of its vertical alignment,
      // which is left at the default here.
      e.Code(100, "AcDbText");
      break;
  }
}

}  // namespace

// Names are compared exactly, case included. Only the first layer becomes current by itself; later
// ones need SetCurrentLayer.
void Drawing::AddLayer(const std::string& name) {
  if (std::find(layers_.begin(), layers_.end(), name) == layers_.end()) layers_.push_back(name);
  if (current_.empty()) current_ = name;
}

void Drawing::SetCurrentLayer(const std::string& name) {
  // Registering the name first ensures that the layer table has a record for the layer that
  // entities will name.
  AddLayer(name);
  current_ = name;
}

std::string Drawing::Current() const {
  return current_.empty() ? std::string("0") : current_;
}

void Drawing::Polyline(const std::vector<Point>& points, bool closed, std::int32_t color) {
  if (points.size() < 2) return;
  // The layer's name is copied into the entity, so a later SetCurrentLayer leaves it where it is.
  entities_.push_back({Entity::Kind::Polyline, Current(), color, points, closed, 0.0, {}, {}, 0.0});
}

void Drawing::SolidHatch(const std::vector<Point>& boundary, std::int32_t color) {
  // Fewer than three points enclose no area; the call is dropped without a message.
  if (boundary.size() < 3) return;
  entities_.push_back({Entity::Kind::Hatch, Current(), color, boundary, true, 0.0, {}, {}, 0.0});
}

void Drawing::LineHatch(const std::vector<Point>& boundary, std::int32_t color, HatchLines lines,
                        double spacing) {
  // Written as !(spacing > 0) so that NaN is turned away along with zero and negative values.
  if (boundary.size() < 3 || !(spacing > 0) || !std::isfinite(spacing)) return;
  std::vector<double> angles;
  switch (lines) {
    case HatchLines::Horizontal:
      angles = {0.0};
      break;
    case HatchLines::Vertical:
      angles = {90.0};
      break;
    case HatchLines::ForwardDiagonal:
      // Angles run anticlockwise with y upward, so 135 degrees falls from left to right and 45
      // degrees rises.
      angles = {135.0};
      break;
    case HatchLines::BackwardDiagonal:
      angles = {45.0};
      break;
    case HatchLines::Cross:
      angles = {0.0, 90.0};
      break;
    case HatchLines::DiagonalCross:
      angles = {45.0, 135.0};
      break;
  }
  entities_.push_back(
      {Entity::Kind::Hatch, Current(), color, boundary, true, 0.0, {}, std::move(angles), spacing});
}

void Drawing::Line(Point from, Point to, std::int32_t color) {
  entities_.push_back({Entity::Kind::Line, Current(), color, {from, to}, false, 0.0, {}, {}, 0.0});
}

void Drawing::Text(Point at, double height, const std::string& text, std::int32_t color) {
  // Each break character becomes its own blank, so a CR LF pair leaves two.
  std::string clean = text;
  for (char& c : clean)
    if (c == '\n' || c == '\r') c = ' ';
  entities_.push_back({Entity::Kind::Text, Current(), color, {at}, false, height, clean, {}, 0.0});
}

std::string Drawing::DxfText() const {
  // Works on a copy, so that adding "0" for the file does not change what Layers() reports.
  std::vector<std::string> layers = layers_;
  if (std::find(layers.begin(), layers.end(), "0") == layers.end())
    layers.insert(layers.begin(), "0");
  // Fixed handles of the tables and the block records.
  const std::string vport = "1", ltype = "2", layer = "3", style = "4", view = "5", ucs = "6",
                    appid = "7", dimstyle = "8", blockRecords = "9", modelRecord = "A",
                    paperRecord = "B", byBlock = "C", byLayer = "D", continuous = "E",
                    standard = "F", acad = "10", dimStandard = "11", vportActive = "12",
                    root = "13", groups = "14";
  // The entities first, so that the header can name the next free handle. Their
  // handles start above those of the layers and the blocks.
  Out e;
  // Skips one handle for each layer and four for the BLOCK and ENDBLK of the two blocks. With 3
  // layers, 20 to 26 are skipped and the first entity gets 27.
  for (size_t i = 0; i < layers.size() + 4; ++i) e.Handle();
  for (const Entity& en : entities_) WriteEntity(e, en, modelRecord);

  Out o;
  o.Section("HEADER");
  o.Code(9, "$ACADVER");
  o.Code(1, "AC1018");
  o.Code(9, "$HANDSEED");
  // With 3 layers and 2 entities, the entities hold 27 and 28 and the seed is 29.
  o.Code(5, Out::HexOf(e.NextHandle()));
  o.Code(9, "$INSUNITS");
  o.Code(70, 6);
  o.EndSection();

  // Runs on through the layer records and the blocks, and must use exactly the handles skipped in
  // `e`; a further record numbered from it needs that count raised, or handles would collide.
  int layerHandle = 0x20;
  o.Section("TABLES");
  TableHead(o, "VPORT", vport, 1);
  RecordHead(o, "VPORT", vportActive, vport, "AcDbViewportTableRecord", "*Active");
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "LTYPE", ltype, 3);
  for (const auto& [handle, name] : {std::pair{byBlock, "ByBlock"}, std::pair{byLayer, "ByLayer"},
                                     std::pair{continuous, "Continuous"}}) {
    RecordHead(o, "LTYPE", handle, ltype, "AcDbLinetypeTableRecord", name);
    o.Code(70, 0);
    o.Code(3, std::string(name) == "Continuous" ? "Solid line" : "");
    o.Ints({{72, 65}, {73, 0}});
    o.Real(40, 0.0);
  }
  o.Code(0, "ENDTAB");
  TableHead(o, "LAYER", layer, static_cast<int>(layers.size()));
  for (const std::string& name : layers) {
    RecordHead(o, "LAYER", Out::HexOf(layerHandle++), layer, "AcDbLayerTableRecord", name);
    // Each layer has colour 7, which entities drawn with kByLayer take on.
    o.Ints({{70, 0}, {62, 7}});
    o.Code(6, "Continuous");
  }
  o.Code(0, "ENDTAB");
  TableHead(o, "STYLE", style, 1);
  RecordHead(o, "STYLE", standard, style, "AcDbTextStyleTableRecord", "Standard");
  o.Code(70, 0);
  // A height of 0 leaves the style without a fixed height, so each text's own height counts.
  o.Real(40, 0.0);
  o.Real(41, 1.0);
  o.Real(50, 0.0);
  o.Code(71, 0);
  o.Real(42, 2.5);
  o.Code(3, "txt");
  o.Code(4, "");
  o.Code(0, "ENDTAB");
  TableHead(o, "VIEW", view, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "UCS", ucs, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "APPID", appid, 1);
  RecordHead(o, "APPID", acad, appid, "AcDbRegAppTableRecord", "ACAD");
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "DIMSTYLE", dimstyle, 1);
  o.Code(100, "AcDbDimStyleTable");
  RecordHead(o, "DIMSTYLE", dimStandard, dimstyle, "AcDbDimStyleTableRecord", "Standard", 105);
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "BLOCK_RECORD", blockRecords, 2);
  for (const auto& [handle, name] :
       {std::pair{modelRecord, "*Model_Space"}, std::pair{paperRecord, "*Paper_Space"}})
    RecordHead(o, "BLOCK_RECORD", handle, blockRecords, "AcDbBlockTableRecord", name);
  o.Code(0, "ENDTAB");
  o.EndSection();

  o.Section("BLOCKS");
  for (const auto& [record, name] :
       {std::pair{modelRecord, "*Model_Space"}, std::pair{paperRecord, "*Paper_Space"}}) {
    // Both blocks are written empty; the entities stand in the ENTITIES section and name the model
    // space record as their owner.
    o.Code(0, "BLOCK");
    o.Code(5, Out::HexOf(layerHandle++));
    o.Code(330, record);
    o.Code(100, "AcDbEntity");
    o.Code(8, "0");
    o.Code(100, "AcDbBlockBegin");
    o.Code(2, name);
    o.Code(70, 0);
    o.Xyz(10, 0.0, 0.0);
    o.Code(3, name);
    o.Code(1, "");
    o.Code(0, "ENDBLK");
    o.Code(5, Out::HexOf(layerHandle++));
    o.Code(330, record);
    o.Code(100, "AcDbEntity");
    o.Code(8, "0");
    o.Code(100, "AcDbBlockEnd");
  }
  o.EndSection();

  o.Section("ENTITIES");
  // Can be appended unchanged, since its handles were already numbered for this place.
  o.Text() += e.Text();
  o.EndSection();

  // OBJECTS: the root dictionary with the group dictionary.
  o.Section("OBJECTS");
  for (const auto& [handle, owner] : {std::pair{root, std::string("0")}, std::pair{groups, root}}) {
    o.Code(0, "DICTIONARY");
    o.Code(5, handle);
    o.Code(330, owner);
    o.Code(100, "AcDbDictionary");
    o.Code(281, 1);
    // Only the root has an entry, which points to the group dictionary; that one stays empty.
    if (handle == root) {
      o.Code(3, "ACAD_GROUP");
      o.Code(350, groups);
    }
  }
  o.EndSection();
  o.Code(0, "EOF");
  return o.Text();
}

bool SaveDrawing(const std::string& fileName, const Drawing& drawing) {
  return WriteFileReplacing(fileName, drawing.DxfText());
}

}  // namespace qv::platform::dxf
