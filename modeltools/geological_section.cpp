/*
 * Writes the geological editor's drawing to a section file and converts its model to and from the
 * form kept in the project. The kept form stores polygon parameters as text and leaves out h1 and
 * h2. Both conversions build a complete result first and assign it at the end, and restoring also
 * checks what it reads.
 */
#include "modeltools/geological_section.h"

#include <cmath>
#include <filesystem>

#include "platform/file_replace.h"

namespace qv {

std::string GeologicalSectionText(const std::string& picturePath, const PictureRect& corners,
                                  const PolygonChartModel& model, std::string_view programName) {
  std::string text = SectionFileText(picturePath, corners);
  text += "\r\n";
  for (const std::string& l : PolygonModelBlockLines(model, programName)) text += l + "\r\n";
  return text;
}

bool SaveGeologicalSection(const std::string& sectionFile, const std::string& picturePath,
                           const PictureRect& corners, const PolygonChartModel& model,
                           std::string_view programName, std::string& error) {
  error = platform::ReplaceFileContents(
      sectionFile, GeologicalSectionText(picturePath, corners, model, programName));
  // The replace call's reason is wrapped into a full sentence; an empty reason means success and
  // stays empty.
  if (!error.empty()) error = "The file " + sectionFile + " could not be written: " + error + ".";
  return error.empty();
}

std::string SectionPictureName(const std::string& sectionFile) {
  return std::filesystem::path(sectionFile).replace_extension(".bmp").string();
}

void KeepGeologicalModel(const PolygonChartModel& model, GeologicalEditorModel& kept) {
  PolygonModel out;
  out.left = model.box.left;
  out.right = model.box.right;
  out.top = model.box.top;
  out.bottom = model.box.bottom;
  for (const SPolygon& group : model.polygons) {
    PolygonGroup g;
    for (const Polygon& p : group)
      g.Append(PolygonRecord{p.ring.Clone(), PolygonParamsToText(p.params)});
    out.groups.Append(g);
  }
  for (const Tnode& n : model.nodes)
    out.nodes.Append(PolygonNode{n.x, n.z, n.fixed != 0, n.nodeClass, n.kind, 0.0, 0.0});
  DynArray<GeologicalLine> keptLines;
  for (const line& l : model.modelLines)
    keptLines.Append(GeologicalLine{l.points.Clone(), l.values.Clone(), l.name, l.styleText});
  kept.model = out;
  kept.lines = keptLines;
}

bool RestoreGeologicalModel(const GeologicalEditorModel& kept, PolygonChartModel& model) {
  const PolygonModel& in = kept.model;
  // Four nodes are the least that can hold the frame, and the first group must have a polygon.
  if (in.groups.IsEmpty() || in.groups[0].IsEmpty() || in.nodes.Length() < 4) return false;
  PolygonChartModel out;
  out.box = {in.left, in.right, in.top, in.bottom};
  // Written as negated comparisons so that a NaN border is refused as well.
  if (!(in.left < in.right) || !(in.top < in.bottom)) return false;
  for (const PolygonNode& n : in.nodes) {
    Tnode t;
    t.x = n.x;
    t.z = n.z;
    t.fixed = n.fixed ? 1 : 0;
    t.nodeClass = n.number;
    // A kind outside the known range becomes an inner node instead of failing the restore.
    t.kind = n.kind >= nodekind::Inner && n.kind <= nodekind::Topography ? n.kind : nodekind::Inner;
    // The topography flag is not kept as such; one topography node is enough to set it again.
    if (t.kind == nodekind::Topography) out.useTopography = true;
    out.nodes.Append(t);
  }
  const aaa defaults = EditorDefaultPolygonParams();
  for (const PolygonGroup& group : in.groups) {
    SPolygon g;
    for (const PolygonRecord& r : group) {
      if (r.ring.Length() < 3) return false;
      // Ring entries are indices into the nodes, so the nodes have to be restored before this
      // check.
      for (int node : r.ring)
        if (node < 0 || node >= out.nodes.Length()) return false;
      Polygon p{r.ring.Clone(), defaults};
      std::string error;
      // Unreadable parameter text costs only the parameters, which fall back to the defaults; the
      // polygon stays.
      if (!PolygonParamsFromText(p.params, defaults, r.params, error)) p.params = defaults;
      g.Append(p);
    }
    out.polygons.Append(g);
  }
  for (const GeologicalLine& l : kept.lines) {
    line m;
    m.points = l.points.Clone();
    m.values = l.values.Clone();
    m.name = l.name;
    m.styleText = l.caption;
    out.modelLines.Append(m);
  }
  // The kept form has no h1 and h2, so they are carried over from the model about to be
  // overwritten.
  out.h1 = model.h1;
  out.h2 = model.h2;
  model = out;
  return true;
}

// A NaN for left or right fails the comparison, and the bottom must be finite. For example 0, 100,
// 20 passes, while 0, 100, 0 does not.
bool ModelSetupBox(double left, double right, double bottom) {
  return left != NoValue && right != NoValue && left < right && bottom != NoValue &&
         std::isfinite(bottom) && bottom > 0.0;
}

}  // namespace qv
