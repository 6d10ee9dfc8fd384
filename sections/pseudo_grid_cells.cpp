#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/pseudo_section_data.h"
#include "sections/section_captions.h"

// Grid mode: values on a regular grid of x nodes and depth nodes hanging under a top
// line (the model view's contour pane, the other methods' sections). Every grid cell
// is split into two triangles along a diagonal that alternates like a checkerboard, so
// that the isolines show no preferred direction.
namespace qv {

void PseudoSectionData::SetGridData(arofdoubleM& x, arofdoubleM& z, bool full,
                                    ararofdoubleM& values, arofdoubleM& top) {
  const int nx = x.Length();
  if (nx == 0 || z.Length() == 0) return;
  if (top.Length() != nx) {
    top = arofdoubleM(nx);
  }
  int nz = z.Length();
  if (static_cast<long long>(nx) * nz > GridNodeLimit) {
    while (nz > 1 && static_cast<long long>(nx) * nz > GridNodeLimit) --nz;
    z.SetLength(nz);
    for (int j = 0; j < values.Length(); ++j)
      if (values[j].Length() > nz) values[j].SetLength(nz);
    platform::ShowMessage(SectionCaption(SectionText::VeryLargeNodesNumber),
                          platform::MessageKind::Warning);
  }

  double highest = top[0], lowest = top[0];
  for (int j = 1; j < nx; ++j) {
    highest = std::max(highest, top[j]);
    lowest = std::min(lowest, top[j]);
  }
  const double zLast = z[nz - 1];
  const auto valueAt = [&](int j, int k) {
    return j < values.Length() && k < values[j].Length() ? values[j][k] : NoValue;
  };

  const int nodes = nx * nz;
  PointCount = 1;
  if (Vertices.Length() < nodes + 5) Vertices.SetLength(nodes + 5);
  for (int j = 0; j < nx; ++j) {
    // How much of the column's drop below the highest top the grid keeps with depth:
    // GridFlattening 0 follows the top line all the way down.
    const double stretch = zLast != 0 ? (highest - top[j]) / zLast * GridFlattening + 1 : 1.0;
    for (int k = 0; k < nz; ++k) {
      double depth = std::min(top[j] + stretch * z[k], highest + z[k]);
      if (GridFlatBottom && k == nz - 1) depth = highest + zLast;
      dVertex3d& v = Vertices[j * nz + k + 1];
      v.X = v.RawX = x[j];
      v.Z = v.RawZ = depth;
      v.Value = valueAt(j, k);
      v.Flag = j == 0 || j == nx - 1 || k == 0 || k == nz - 1;
      v.Label = FormatValue(v.Value, 0, true);
    }
  }
  PointCount = nodes + 1;

  AutoMin = MatrixMinValid(values, 0);
  AutoMax = MatrixMaxValid(values, 0);
  ApplyLimitsInForce(10.0);
  if (!full) return;

  XMax = x[nx - 1];
  XMin = x[0];
  ZMin = z[0] + lowest;
  ZMax = zLast + highest;
  XRange = XMax - XMin;
  ZRange = ZMax - ZMin;
  if (XRange != 0) MetaScaleX = 1000000.0 / XRange * MetafileScale;
  if (ZRange != 0) MetaScaleZ = 1000000.0 / ZRange * MetafileScale;

  const auto node = [nz](int j, int k) { return j * nz + k + 1; };
  const int count = 2 * (nx - 1) * (nz - 1);
  Triangles = DynArray<TriangleRec>(count + 1);
  int t = 1;
  for (int j = 0; j + 1 < nx; ++j) {
    for (int k = 0; k + 1 < nz; ++k) {
      const auto set = [&](int a, int b, int c) {
        Triangles[t].Vertex[0] = a;
        Triangles[t].Vertex[1] = b;
        Triangles[t].Vertex[2] = c;
        ++t;
      };
      if (j % 2 == k % 2) {
        set(node(j, k), node(j, k + 1), node(j + 1, k + 1));
        set(node(j, k), node(j + 1, k + 1), node(j + 1, k));
      } else {
        set(node(j, k), node(j, k + 1), node(j + 1, k));
        set(node(j, k + 1), node(j + 1, k), node(j + 1, k + 1));
      }
    }
  }
  TriangleCount = count;
  LinkNeighbours(count);
}

}  // namespace qv
