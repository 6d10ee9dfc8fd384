#include "engine/mesh_build.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/fe_element.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

double NodeHeight(double topo, double d, double deepestSurface, double gridBottom,
                  double flattening, double waterSurface) {
  if (d < 0.0) return topo + d * std::max(topo - waterSurface, 0.0);
  double stretch = 1.0;
  // Without flattening (or without a grid depth) the row simply follows the surface.
  if (flattening != 0.0 && gridBottom != 0.0)
    stretch += (deepestSurface - topo) / gridBottom * flattening;
  return std::min(topo + d * stretch, deepestSurface + d);
}

bool ResForwardInvers::BuildMesh() {
  const double strike = settings_.Strike;
  strikeFactor = strike == 0.0 ? 1.0 : std::cos(strike * std::numbers::pi / 180.0);
  const int C = columnCount, R = rowCount;
  const bool gridReady = C >= 2 && R >= 2 && nodeX.Length() == C && nodeTopo.Length() == C &&
                         nodeDepth.Length() == R && nodeCount == C * R && !gridDepth.IsEmpty();
  // Arrays of the right size are refilled in place (every field is written below):
  // fresh ones would cost their allocation and zeroing on every run.
  const bool buildable = gridReady && !model.IsEmpty() && !model[0].IsEmpty();
  if (!buildable || nodes.Length() != nodeCount || nodes.IsShared())
    nodes = arnode(gridReady ? nodeCount : 0);
  if (!buildable || elements.Length() != elementCount || elements.IsShared())
    elements = artr(gridReady ? elementCount : 0);
  surfaceSegments = arsurfseg();
  // The primary's columns are kept only when they still fit the new mesh (checked once
  // it is built).
  PrimaryColumns previousColumns = std::move(primaryColumns);
  primaryColumns = PrimaryColumns{};
  unplacedElectrodes = arofintM();
  if (model.IsEmpty() || model[0].IsEmpty() || !gridReady) return false;

  // The outer boundary condition measures its radial distances from the mean position
  // of the current electrodes.
  double sumX = 0.0, sumZ = 0.0;
  int currents = 0;
  auto addCurrent = [&](int index) {
    if (index < 0 || index >= electrodes.Length()) return;
    sumX += electrodes[index].x;
    sumZ += electrodes[index].zModel;
    ++currents;
  };
  for (const source& s : data) {
    addCurrent(s.aIndex);
    addCurrent(s.bIndex);
  }
  if (currents == 0) {
    nodes = arnode();
    elements = artr();
    platform::ShowMessage(
        "The data set holds no measurements with a current electrode: the finite-element "
        "mesh is not built.",
        platform::MessageKind::Error);
    return false;
  }
  bcSourceX = sumX / currents * strikeFactor;
  bcSourceZ = sumZ / currents;

  const double gridBottom = gridDepth.back();
  for (int c = 0; c < C; ++c) {
    for (int r = 0; r < R; ++r) {
      MeshNode& n = nodes[c * R + r];
      n.x = strikeFactor * nodeX[c];
      n.z = NodeHeight(nodeTopo[c], nodeDepth[r], deepestSurface, gridBottom, topoFlattening,
                       waterSurface);
      const bool side = c == 0 || c == C - 1, bottom = r == R - 1;
      n.boundaryKind = side && bottom ? CornerNode
                       : side         ? SideNode
                       : bottom       ? BottomNode
                                      : InteriorNode;
    }
  }

  const int lastColumn = model.High(), lastRow = std::max(model[0].High(), 0);
  // Each column's elements are written by one item only, with the same arithmetic on
  // any thread.
  auto buildColumn = [&](int c) {
    for (int r = 0; r + 1 < R; ++r) {
      MeshElement& e = elements[c * (R - 1) + r];
      e.cellColumn = std::min(lastColumn, std::max(0, c - padColumns));
      e.cellRow = std::min(lastRow, r);
      e.nodeIndex = {c * R + r, c * R + r + 1, (c + 1) * R + r, (c + 1) * R + r + 1};
      ElementCorners x{}, z{};
      for (int k = 0; k < 4; ++k) {
        x[k] = nodes[e.nodeIndex[k]].x;
        z[k] = nodes[e.nodeIndex[k]].z;
      }
      // The top row follows the surface: there the triangle split fits its shape best.
      ComputeElementCoefficients(x, z, r == 0, e);
    }
  };
  if (HasWorkers()) {
    RunParallel(TaskMeshColumns, C - 1, [&](int c, int, int) { buildColumn(c); });
  } else {
    for (int c = 0; c + 1 < C; ++c) buildColumn(c);
  }

  linePositionColumns = arofintM(linePositions.Length());
  for (int i = 0; i < linePositions.Length(); ++i) {
    linePositionColumns[i] = -1;
    if (linePositions[i] == NoValue) continue;
    for (int c = 0; c < C; ++c) {
      if (std::abs(nodeX[c] - linePositions[i]) <= 0.01) {
        linePositionColumns[i] = c;
        break;
      }
    }
  }

  MapElectrodesToMesh(*this);
  if (secondaryScheme) BuildSecondarySchemeData(*this, std::move(previousColumns));

  if (!unplacedElectrodes.IsEmpty()) {
    std::string text = "Electrodes outside the mesh have no calculated potential:";
    const int shown = std::min(unplacedElectrodes.Length(), 5);
    for (int i = 0; i < shown; ++i) {
      const elecrec& e = electrodes[unplacedElectrodes[i]];
      text += " x=" + FormatValue(e.x, 2, false) + " z=" + FormatValue(e.zMesh, 2, false);
      text += i + 1 < shown ? ";" : "";
    }
    if (shown < unplacedElectrodes.Length())
      text += " and " + std::to_string(unplacedElectrodes.Length() - shown) + " more";
    platform::ShowMessage(text, platform::MessageKind::Warning);
  }
  return true;
}

}  // namespace qv
