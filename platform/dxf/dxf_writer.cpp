#include "platform/dxf/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/file_replace.h"

namespace qv::platform::dxf {
namespace {

// Group codes and values, one a line, with the handles the file hands out.
class Out {
 public:
  void Code(int code, const std::string& value) {
    text_ += std::to_string(code) + "\n" + value + "\n";
  }
  void Code(int code, int value) { Code(code, std::to_string(value)); }
  void Real(int code, double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string s(buffer, result.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    Code(code, s);
  }
  std::string Handle() {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, next_++, 16);
    std::string h(buffer, result.ptr);
    std::transform(h.begin(), h.end(), h.begin(), ::toupper);
    return h;
  }
  int NextHandle() const { return next_; }
  std::string& Text() { return text_; }

 private:
  std::string text_;
  int next_ = 0x20;
};

std::string HexOf(int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string h(buffer, result.ptr);
  std::transform(h.begin(), h.end(), h.begin(), ::toupper);
  return h;
}

void TableHead(Out& o, const std::string& name, const std::string& handle, int count) {
  o.Code(0, "TABLE");
  o.Code(2, name);
  o.Code(5, handle);
  o.Code(330, "0");
  o.Code(100, "AcDbSymbolTable");
  o.Code(70, count);
}

void EntityHead(Out& o, const char* type, const char* subclass, const std::string& layer,
                std::int32_t color, const std::string& owner) {
  o.Code(0, type);
  o.Code(5, o.Handle());
  o.Code(330, owner);
  o.Code(100, "AcDbEntity");
  o.Code(8, layer);
  if (color != kByLayer) o.Code(420, color & 0xFFFFFF);
  o.Code(100, subclass);
}

}  // namespace

void Drawing::AddLayer(const std::string& name) {
  if (std::find(layers_.begin(), layers_.end(), name) == layers_.end()) layers_.push_back(name);
  if (current_.empty()) current_ = name;
}

void Drawing::SetCurrentLayer(const std::string& name) {
  AddLayer(name);
  current_ = name;
}

std::string Drawing::Current() const {
  return current_.empty() ? std::string("0") : current_;
}

void Drawing::Polyline(const std::vector<Point>& points, bool closed, std::int32_t color) {
  if (points.size() < 2) return;
  entities_.push_back({Entity::Kind::Polyline, Current(), color, points, closed});
}

void Drawing::SolidHatch(const std::vector<Point>& boundary, std::int32_t color) {
  if (boundary.size() < 3) return;
  entities_.push_back({Entity::Kind::Hatch, Current(), color, boundary, true});
}

void Drawing::Line(Point from, Point to, std::int32_t color) {
  entities_.push_back({Entity::Kind::Line, Current(), color, {from, to}});
}

void Drawing::Text(Point at, double height, const std::string& text, std::int32_t color) {
  std::string clean = text;
  for (char& c : clean)
    if (c == '\n' || c == '\r') c = ' ';
  entities_.push_back({Entity::Kind::Text, Current(), color, {at}, false, height, clean});
}

std::string Drawing::DxfText() const {
  std::vector<std::string> layers = layers_;
  if (std::find(layers.begin(), layers.end(), "0") == layers.end())
    layers.insert(layers.begin(), "0");
  Out o;
  // Fixed handles of the tables and the block records.
  const std::string vport = "1", ltype = "2", layer = "3", style = "4", view = "5", ucs = "6",
                    appid = "7", dimstyle = "8", blockRecords = "9", modelRecord = "A",
                    paperRecord = "B", byBlock = "C", byLayer = "D", continuous = "E",
                    standard = "F", acad = "10", dimStandard = "11", vportActive = "12",
                    root = "13", groups = "14";
  // The entities first, so that the header can name the next free handle.
  Out& h = o;
  std::string entities;
  {
    Out e;
    // Entity handles start above those of the layers and the blocks.
    for (size_t i = 0; i < layers.size() + 4; ++i) e.Handle();
    for (const Entity& en : entities_) {
      switch (en.kind) {
        case Entity::Kind::Polyline:
          EntityHead(e, "LWPOLYLINE", "AcDbPolyline", en.layer, en.color, modelRecord);
          e.Code(90, static_cast<int>(en.points.size()));
          e.Code(70, en.closed ? 1 : 0);
          for (const Point& p : en.points) {
            e.Real(10, p.x);
            e.Real(20, p.y);
          }
          break;
        case Entity::Kind::Hatch:
          EntityHead(e, "HATCH", "AcDbHatch", en.layer, en.color, modelRecord);
          e.Real(10, 0.0);
          e.Real(20, 0.0);
          e.Real(30, 0.0);
          e.Real(210, 0.0);
          e.Real(220, 0.0);
          e.Real(230, 1.0);
          e.Code(2, "SOLID");
          e.Code(70, 1);  // solid fill
          e.Code(71, 0);  // not associative
          e.Code(91, 1);  // one boundary path
          e.Code(92, 3);  // external polyline path
          e.Code(72, 0);  // no bulges
          e.Code(73, 1);  // closed
          e.Code(93, static_cast<int>(en.points.size()));
          for (const Point& p : en.points) {
            e.Real(10, p.x);
            e.Real(20, p.y);
          }
          e.Code(97, 0);
          e.Code(75, 1);
          e.Code(76, 1);
          e.Code(98, 0);
          break;
        case Entity::Kind::Line:
          EntityHead(e, "LINE", "AcDbLine", en.layer, en.color, modelRecord);
          e.Real(10, en.points[0].x);
          e.Real(20, en.points[0].y);
          e.Real(30, 0.0);
          e.Real(11, en.points[1].x);
          e.Real(21, en.points[1].y);
          e.Real(31, 0.0);
          break;
        case Entity::Kind::Text:
          EntityHead(e, "TEXT", "AcDbText", en.layer, en.color, modelRecord);
          e.Real(10, en.points[0].x);
          e.Real(20, en.points[0].y);
          e.Real(30, 0.0);
          e.Real(40, en.height > 0 ? en.height : 1.0);
          e.Code(1, en.text);
          e.Code(7, "Standard");
          e.Code(100, "AcDbText");
          break;
      }
    }
    entities = e.Text();
    h.Code(0, "SECTION");
    h.Code(2, "HEADER");
    h.Code(9, "$ACADVER");
    h.Code(1, "AC1018");
    h.Code(9, "$HANDSEED");
    h.Code(5, HexOf(e.NextHandle()));
    h.Code(9, "$INSUNITS");
    h.Code(70, 6);
    h.Code(0, "ENDSEC");
  }
  int layerHandle = 0x20;
  // TABLES
  o.Code(0, "SECTION");
  o.Code(2, "TABLES");
  TableHead(o, "VPORT", vport, 1);
  o.Code(0, "VPORT");
  o.Code(5, vportActive);
  o.Code(330, vport);
  o.Code(100, "AcDbSymbolTableRecord");
  o.Code(100, "AcDbViewportTableRecord");
  o.Code(2, "*Active");
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "LTYPE", ltype, 3);
  for (const auto& [handle, name] : {std::pair{byBlock, "ByBlock"}, std::pair{byLayer, "ByLayer"},
                                     std::pair{continuous, "Continuous"}}) {
    o.Code(0, "LTYPE");
    o.Code(5, handle);
    o.Code(330, ltype);
    o.Code(100, "AcDbSymbolTableRecord");
    o.Code(100, "AcDbLinetypeTableRecord");
    o.Code(2, name);
    o.Code(70, 0);
    o.Code(3, std::string(name) == "Continuous" ? "Solid line" : "");
    o.Code(72, 65);
    o.Code(73, 0);
    o.Real(40, 0.0);
  }
  o.Code(0, "ENDTAB");
  TableHead(o, "LAYER", layer, static_cast<int>(layers.size()));
  for (const std::string& name : layers) {
    o.Code(0, "LAYER");
    o.Code(5, HexOf(layerHandle++));
    o.Code(330, layer);
    o.Code(100, "AcDbSymbolTableRecord");
    o.Code(100, "AcDbLayerTableRecord");
    o.Code(2, name);
    o.Code(70, 0);
    o.Code(62, 7);
    o.Code(6, "Continuous");
  }
  o.Code(0, "ENDTAB");
  TableHead(o, "STYLE", style, 1);
  o.Code(0, "STYLE");
  o.Code(5, standard);
  o.Code(330, style);
  o.Code(100, "AcDbSymbolTableRecord");
  o.Code(100, "AcDbTextStyleTableRecord");
  o.Code(2, "Standard");
  o.Code(70, 0);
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
  o.Code(0, "APPID");
  o.Code(5, acad);
  o.Code(330, appid);
  o.Code(100, "AcDbSymbolTableRecord");
  o.Code(100, "AcDbRegAppTableRecord");
  o.Code(2, "ACAD");
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "DIMSTYLE", dimstyle, 1);
  o.Code(100, "AcDbDimStyleTable");
  o.Code(0, "DIMSTYLE");
  o.Code(105, dimStandard);
  o.Code(330, dimstyle);
  o.Code(100, "AcDbSymbolTableRecord");
  o.Code(100, "AcDbDimStyleTableRecord");
  o.Code(2, "Standard");
  o.Code(70, 0);
  o.Code(0, "ENDTAB");
  TableHead(o, "BLOCK_RECORD", blockRecords, 2);
  for (const auto& [handle, name] :
       {std::pair{modelRecord, "*Model_Space"}, std::pair{paperRecord, "*Paper_Space"}}) {
    o.Code(0, "BLOCK_RECORD");
    o.Code(5, handle);
    o.Code(330, blockRecords);
    o.Code(100, "AcDbSymbolTableRecord");
    o.Code(100, "AcDbBlockTableRecord");
    o.Code(2, name);
  }
  o.Code(0, "ENDTAB");
  o.Code(0, "ENDSEC");
  // BLOCKS
  o.Code(0, "SECTION");
  o.Code(2, "BLOCKS");
  for (const auto& [record, name] :
       {std::pair{modelRecord, "*Model_Space"}, std::pair{paperRecord, "*Paper_Space"}}) {
    o.Code(0, "BLOCK");
    o.Code(5, HexOf(layerHandle++));
    o.Code(330, record);
    o.Code(100, "AcDbEntity");
    o.Code(8, "0");
    o.Code(100, "AcDbBlockBegin");
    o.Code(2, name);
    o.Code(70, 0);
    o.Real(10, 0.0);
    o.Real(20, 0.0);
    o.Real(30, 0.0);
    o.Code(3, name);
    o.Code(1, "");
    o.Code(0, "ENDBLK");
    o.Code(5, HexOf(layerHandle++));
    o.Code(330, record);
    o.Code(100, "AcDbEntity");
    o.Code(8, "0");
    o.Code(100, "AcDbBlockEnd");
  }
  o.Code(0, "ENDSEC");
  // ENTITIES
  o.Code(0, "SECTION");
  o.Code(2, "ENTITIES");
  o.Text() += entities;
  o.Code(0, "ENDSEC");
  // OBJECTS: the root dictionary with the group dictionary.
  o.Code(0, "SECTION");
  o.Code(2, "OBJECTS");
  o.Code(0, "DICTIONARY");
  o.Code(5, root);
  o.Code(330, "0");
  o.Code(100, "AcDbDictionary");
  o.Code(281, 1);
  o.Code(3, "ACAD_GROUP");
  o.Code(350, groups);
  o.Code(0, "DICTIONARY");
  o.Code(5, groups);
  o.Code(330, root);
  o.Code(100, "AcDbDictionary");
  o.Code(281, 1);
  o.Code(0, "ENDSEC");
  o.Code(0, "EOF");
  return o.Text();
}

bool SaveDrawing(const std::string& fileName, const Drawing& drawing) {
  return WriteFileReplacing(fileName, drawing.DxfText());
}

}  // namespace qv::platform::dxf
