/*
 * Turns a file name into the background of a plan: a picture to load, a picture with its
 * rectangle, or a list of drawing shapes with their extents. ReadPlanPicture chooses the path by
 * the lower-cased extension and puts the file name into each error. For a drawing it hands the
 * lines to ReadDxfShapes, which gathers group code and value pairs into one Entity at a time and
 * turns each finished one into a shape. The extents are then grown from those shapes.
 */
#include "survey/plan_background.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 go through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One DXF entity as it is being read.
struct Entity {
  // NoValue marks a coordinate that was never read, which lets finish drop an entity without its
  // point.
  std::string type;
  std::vector<PlanPoint> points;
  double x = NoValue, y = NoValue, x2 = NoValue, y2 = NoValue;
  double radius = 0, start = 0, end = 360, height = 0;
  int flags = 0;
  std::string text;
};

void Extend(PlanPicture& p, bool& any, double x, double y) {
  // The first point sets both corners; otherwise the initial 0,0 would be drawn into the extents
  // of a section lying far from the origin.
  if (!any) p.x0 = p.x1 = x, p.y0 = p.y1 = y;
  p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x);
  p.y0 = std::min(p.y0, y), p.y1 = std::max(p.y1, y);
  any = true;
}

}  // namespace

std::optional<std::vector<DrawingShape>> ReadDxfShapes(const std::vector<std::string>& lines,
                                                       std::string& error) {
  std::vector<DrawingShape> shapes;
  Entity e;
  std::optional<DrawingShape> polyline;  // an old-style POLYLINE collecting its VERTEXes
  bool inEntities = false, sectionName = false, any = false;
  // An entity has no end mark of its own, so it is completed when the next code 0 arrives. Types
  // not listed here leave no shape.
  auto finish = [&] {
    DrawingShape s;
    if (e.type == "LINE" && e.x != NoValue && e.x2 != NoValue) {
      s.points = {{e.x, e.y}, {e.x2, e.y2}};
      shapes.push_back(s);
    } else if (e.type == "LWPOLYLINE" && !e.points.empty()) {
      s.points = e.points;
      s.closed = (e.flags & 1) != 0;
      shapes.push_back(s);
    } else if ((e.type == "ARC" || e.type == "CIRCLE") && e.x != NoValue && e.radius > 0) {
      s.kind = DrawingShape::Kind::Arc;
      s.points = {{e.x, e.y}};
      s.radius = e.radius;
      if (e.type == "ARC") s.startAngle = e.start, s.endAngle = e.end;
      shapes.push_back(s);
    } else if (e.type == "TEXT" && e.x != NoValue) {
      s.kind = DrawingShape::Kind::Text;
      s.points = {{e.x, e.y}};
      s.height = e.height;
      s.text = e.text;
      shapes.push_back(s);
    } else if (e.type == "POLYLINE") {
      // Only opens the collection: the nodes come from the following VERTEX entities and the shape
      // is stored at SEQEND. It is kept outside e because e is reset after every entity.
      polyline = DrawingShape{};
      polyline->closed = (e.flags & 1) != 0;
    } else if (e.type == "VERTEX" && polyline && e.x != NoValue) {
      polyline->points.push_back({e.x, e.y});
    } else if (e.type == "SEQEND" && polyline) {
      if (!polyline->points.empty()) shapes.push_back(*polyline);
      polyline.reset();
    }
    // Without the reset, a radius or text would carry over into the next entity.
    e = Entity{};
  };
  // Lines go in pairs, code then value; an unpaired last line is ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string codeText = Trim(lines[i]);
    const std::string value = Trim(lines[i + 1]);
    char* stop = nullptr;
    const long code = std::strtol(codeText.c_str(), &stop, 10);
    // An empty text also leaves stop at a terminating zero, so it needs its own test.
    if (codeText.empty() || *stop != '\0') {
      error = "line " + std::to_string(i + 1) + ": \"" + codeText + "\" is no group code";
      return std::nullopt;
    }
    any = true;
    if (code == 0) {
      // Must run before e.type is overwritten below, and before ENDSEC clears inEntities, or the
      // last entity of the section would be lost.
      if (inEntities) finish();
      if (value == "SECTION")
        sectionName = true;
      else if (value == "ENDSEC")
        inEntities = false;
      e.type = value;
      continue;
    }
    // Code 2 names a section only directly after SECTION; elsewhere it falls through to the entity
    // handling.
    if (code == 2 && sectionName) {
      inEntities = value == "ENTITIES";
      sectionName = false;
      e.type.clear();
      continue;
    }
    if (!inEntities) continue;
    if (code == 1) {
      e.text = value;
      continue;
    }
    if ((code >= 10 && code <= 59) || code == 70) {
      const double v = StrToValue(value);
      if (v == NoValue) {
        error = "line " + std::to_string(i + 2) + ": \"" + value + "\" is no number";
        return std::nullopt;
      }
      switch (code) {
        case 10:
          e.x = v;
          // Code 10 opens a node and the code 20 after it fills in y, so each repeated pair adds
          // one node.
          if (e.type == "LWPOLYLINE") e.points.push_back({v, 0.0});
          break;
        case 20:
          e.y = v;
          if (e.type == "LWPOLYLINE" && !e.points.empty()) e.points.back().y = v;
          break;
        case 11:
          e.x2 = v;
          break;
        case 21:
          e.y2 = v;
          break;
        case 40:
          if (e.type == "TEXT")
            e.height = v;
          else
            e.radius = v;
          break;
        case 50:
          e.start = v;
          break;
        case 51:
          e.end = v;
          break;
        case 70:
          e.flags = static_cast<int>(v);
          break;
        default:
          break;
      }
    }
  }
  // Completes an entity still open when the text ends without ENDSEC.
  if (inEntities) finish();
  if (!any) {
    error = "the file holds no drawing";
    return std::nullopt;
  }
  return shapes;
}

std::optional<PlanPicture> ReadPlanPicture(const std::string& fileName, std::string& error) {
  namespace fs = std::filesystem;
  const std::string ext = Lower(fs::path(fileName).extension().string());
  const std::string quoted = "\"" + fileName + "\"";
  PlanPicture picture;
  if (ext == ".bmp") {
    picture.pictureFile = fileName;
    return picture;
  }
  if (ext != ".sec" && ext != ".dxf") {
    error =
        "The file " + quoted + " is no picture the plan can show (.bmp, .sec or an ASCII .dxf).";
    return std::nullopt;
  }
  const std::optional<std::vector<std::string>> lines = ReadTextLines(fileName);
  if (!lines) {
    error = "The file " + quoted + " cannot be opened.";
    return std::nullopt;
  }
  if (ext == ".sec") {
    if (lines->size() < 2) {
      error = "The file " + quoted + " names no picture and rectangle (two lines).";
      return std::nullopt;
    }
    std::string named = Trim((*lines)[0]);
    if (!fs::is_regular_file(named)) {
      // A picture not found under the path as written is looked for by its bare name in the folder
      // of the .sec file.
      const fs::path beside = fs::path(fileName).parent_path() / fs::path(named).filename();
      if (!fs::is_regular_file(beside)) {
        error = "The picture \"" + named + "\" of " + quoted + " (line 1) does not exist.";
        return std::nullopt;
      }
      named = beside.string();
    }
    const arofdoubleM numbers = SplitToDoubles((*lines)[1], 0);
    if (numbers.Length() != 4) {
      error = "Line 2 of " + quoted + " does not hold the four numbers x0 z0 x1 z1.";
      return std::nullopt;
    }
    picture.pictureFile = named;
    picture.hasRectangle = true;
    picture.x0 = numbers[0], picture.y0 = numbers[1], picture.x1 = numbers[2],
    picture.y1 = numbers[3];
    return picture;
  }
  if (!lines->empty() && (*lines)[0].rfind("AutoCAD Binary DXF", 0) == 0) {
    error = "The drawing " + quoted + " is a binary DXF file; save it as ASCII DXF.";
    return std::nullopt;
  }
  std::string why;
  std::optional<std::vector<DrawingShape>> shapes = ReadDxfShapes(*lines, why);
  if (!shapes) {
    error = "The drawing " + quoted + " cannot be read: " + why + ".";
    return std::nullopt;
  }
  bool any = false;
  for (const DrawingShape& s : *shapes) {
    if (s.kind == DrawingShape::Kind::Arc) {
      // An arc counts with its whole circle: centre (10, 5) and radius 2 extend the rectangle to
      // 8..12 by 3..7, whatever its angles.
      Extend(picture, any, s.points[0].x - s.radius, s.points[0].y - s.radius);
      Extend(picture, any, s.points[0].x + s.radius, s.points[0].y + s.radius);
    } else {
      for (const PlanPoint& p : s.points) Extend(picture, any, p.x, p.y);
    }
  }
  if (!any) {
    error = "The drawing " + quoted + " holds no line, arc, circle or text.";
    return std::nullopt;
  }
  picture.drawing = std::move(*shapes);
  return picture;
}

}  // namespace qv
