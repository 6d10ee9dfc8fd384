/*
 * Colours the vertex dots of a selected shape by pairing vertex v with entry v of the matching
 * polygon's ring. The match compares the shape's identifier with the number parsed from each
 * polygon's parameter text. A missing match, a vertex past the ring's end or an invalid node index
 * leaves the dot black.
 */
#include "modeltools/polygon_node_dots.h"

#include <charconv>

namespace qv {

namespace {

constexpr int kBlack = 0;

// The polygon's identifier: the first field of its parameter line.
bool PolygonId(const PolygonRecord& polygon, int& id) {
  const std::string& p = polygon.params;
  size_t start = p.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  size_t end = p.find_first_of(" \t", start);
  if (end == std::string::npos) end = p.size();
  const std::string_view field(p.data() + start, end - start);
  // Parsing as a double accepts an integer written as a real: "12.0" gives 12, while "12.5", "*"
  // and "12a" are refused.
  double value = 0.0;
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  if (result.ec != std::errc() || result.ptr != field.data() + field.size()) return false;
  // The range is tested before the cast, which is undefined for values outside int; NaN fails this
  // test too.
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != static_cast<int>(value))
    return false;
  id = static_cast<int>(value);
  return true;
}

}  // namespace

const PolygonRecord* FindPolygonById(const PolygonModel& model, int id) {
  for (int g = 0; g < model.groups.Length(); ++g)
    for (int p = 0; p < model.groups[g].Length(); ++p) {
      if (g == 0 && p == 0) continue;  // the frame
      int own = 0;
      if (PolygonId(model.groups[g][p], own) && own == id) return &model.groups[g][p];
    }
  return nullptr;
}

std::vector<int> SelectedShapeDotColors(const PolygonModel& model, int shapeId, int vertexCount,
                                        const NodeDotColors& colors) {
  std::vector<int> result(vertexCount > 0 ? vertexCount : 0, kBlack);
  const PolygonRecord* polygon = FindPolygonById(model, shapeId);
  if (!polygon) return result;
  for (int v = 0; v < static_cast<int>(result.size()) && v < polygon->ring.Length(); ++v) {
    const int index = polygon->ring[v];
    if (index < 0 || index >= model.nodes.Length()) continue;
    const PolygonNode& node = model.nodes[index];
    if (node.kind > 0)
      result[v] = colors.border;
    else if (node.fixed)
      result[v] = colors.fixed;
    else if (node.number == 2)
      result[v] = colors.inner;
    else
      result[v] = colors.node;
  }
  return result;
}

}  // namespace qv
