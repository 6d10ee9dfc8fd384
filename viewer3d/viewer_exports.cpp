/*
 * Builds the viewer's export texts: node tables for the slice and the sections, and a KML ground
 * overlay that lays a picture on the map. The tables are put together in memory and written in one
 * go by `WriteText`, so the writers return an empty string on success and a message otherwise. The
 * KML part only returns its text and leaves the writing to the caller; its two corners are the low
 * and high ends of a plan rectangle, the form `SliceCornerPoints` yields. Lines end in CR LF.
 */
#include "viewer3d/viewer_exports.h"

#include <algorithm>
#include <filesystem>

#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

std::string WriteText(const std::string& fileName, const std::string& text) {
  const std::string reason = platform::ReplaceFileContents(fileName, text);
  if (reason.empty()) return {};
  return "The file " + fileName + " could not be written: " + reason + ".";
}

// Z changes sign on the way out: a node at -12 is written as 12.
std::string NodeLine(const ViewerNode& n) {
  return DefaultRealText(n.NodeX) + " " + DefaultRealText(n.NodeY) + " " +
         DefaultRealText(-n.NodeZ) + " " + DefaultRealText(n.NodeValue) + "\r\n";
}

// Goes through the source once, so the ampersands that it adds are not escaped again. Other bytes,
// including those of multi-byte characters, pass unchanged.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Replaces whatever follows the last dot, and adds the extension when there is none: "site.v2"
// saved as a map becomes "site.kml".
std::string ViewerSaveFileName(const std::string& fileName, ViewerSaveKind kind) {
  const char* ext = kind == ViewerSaveKind::Project  ? ".prj"
                    : kind == ViewerSaveKind::KmlMap ? ".kml"
                                                     : ".dat";
  return std::filesystem::path(fileName).replace_extension(ext).string();
}

std::string WriteXYPlaneTable(const ViewerScene& scene, const std::string& fileName) {
  // The first node and the last three are not data, so five nodes are the fewest that leave a
  // point to write.
  if (scene.Rows.empty() || scene.Rows[0].Nodes.size() < 5)
    return "The slice has no points: nothing was written to " + fileName + ".";
  const arp3d& nodes = scene.Rows[0].Nodes;
  std::string text = "x   y    z    par\r\n";
  // Written as `i + 3 < size` to avoid an unsigned subtraction; with five nodes only node 1 is
  // written.
  for (size_t i = 1; i + 3 < nodes.size(); ++i) text += NodeLine(nodes[i]);
  return WriteText(fileName, text);
}

// The first column is the row's index in the scene, not a running count: with row 2 hidden, the
// table goes from 1 to 3. If no row is visible, the file holds just the heading.
std::string WriteGrid3DTable(const ViewerScene& scene, const std::string& fileName) {
  std::string text = "slice  x   y    z    par\r\n";
  for (size_t r = 1; r < scene.Rows.size(); ++r) {
    if (!scene.Rows[r].Visible) continue;
    for (const ViewerNode& n : scene.Rows[r].Nodes) text += std::to_string(r) + " " + NodeLine(n);
  }
  return WriteText(fileName, text);
}

// Gives the upright rectangle around the slice's corners, `p0` with the smallest x and y and `p1`
// with the largest. For a slanting slice these need not be corners of the slice itself. On false,
// `p0` and `p1` are left as they were.
bool SliceCornerPoints(const ViewerScene& scene, PlanPoint& p0, PlanPoint& p1) {
  if (scene.Rows.empty() || scene.Rows[0].Corners.empty()) return false;
  const arp3d& c = scene.Rows[0].Corners;
  p0 = PlanPoint{c[0].NodeX, c[0].NodeY};
  p1 = p0;
  for (const ViewerNode& n : c) {
    p0.x = std::min(p0.x, n.NodeX);
    p0.y = std::min(p0.y, n.NodeY);
    p1.x = std::max(p1.x, n.NodeX);
    p1.y = std::max(p1.y, n.NodeY);
  }
  return true;
}

// Plausibility test for plan coordinates in metres, limits included. It can't prove that they are
// UTM: local coordinates of the same size pass too. A NaN fails, since its comparisons are false.
bool IsUtmPoint(PlanPoint p) {
  return p.x >= 100000.0 && p.x <= 900000.0 && p.y >= 0.0 && p.y <= 10000000.0;
}

// `p0` must be the south-west corner and `p1` the north-east one, both in the same `zone`: south
// and west come from `p0`, north and east from `p1`. Just these two points are converted, so the
// box has no rotation.
std::string KmlOverlayText(const std::string& pictureFileName, std::int32_t zone, PlanPoint p0,
                           PlanPoint p1) {
  const GeoPosition south = UTMToLatLon(zone, p0.x, p0.y);
  const GeoPosition north = UTMToLatLon(zone, p1.x, p1.y);
  // Only the name goes into the link, without its folder. A relative link is looked up from the
  // KML file's place, so the picture has to lie beside it.
  const std::string name = std::filesystem::path(pictureFileName).filename().string();
  auto deg = [](double v) { return FormatValue(v, 8, true); };
  const std::string lines[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               "<kml xmlns=\"http://www.opengis.net/kml/2.2\">",
                               "  <Folder>",
                               "    <name>Ground Overlays</name>",
                               "    <description>Examples of ground overlays</description>",
                               "    <GroundOverlay>",
                               "      <name>Overlay on terrain</name>",
                               "      <description>Exported from vesk software</description>",
                               "      <Icon>",
                               "<href>" + XmlEscaped(name) + "</href>",
                               "      </Icon>",
                               "<altitudeMode>clampToGround</altitudeMode>",
                               "      <LatLonBox>",
                               "        <north>" + deg(north.latitude) + "</north>",
                               "        <south>" + deg(south.latitude) + "</south>",
                               "        <east>" + deg(north.longitude) + "</east>",
                               "        <west>" + deg(south.longitude) + "</west>",
                               "      </LatLonBox>",
                               "    </GroundOverlay>",
                               "  </Folder>",
                               "</kml>"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace qv
