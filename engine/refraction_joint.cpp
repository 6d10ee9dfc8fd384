#include "engine/refraction_joint.h"

#include <algorithm>
#include <cmath>

#include "engine/inversion_setup.h"
#include "engine/refraction_solver.h"
#include "engine/res_forward_invers.h"
#include "numeric/interpolation.h"

// Seismic refraction as the cross-gradient partner: the solver's inputs from the
// calculation object and the first-arrival table, its runs on the partner slowness, and
// its Jacobian block.
namespace qv {
namespace {

// Shots and receivers nearer than this share one position.
constexpr double kSamePosition = 0.001;

}  // namespace

int FindOrAddPoint(arofcomplexM& points, double x, double depth, double tolerance) {
  if (x == NoValue) return -1;
  for (int i = points.High(); i >= 0; --i)
    if (std::abs(points[i].re - x) < tolerance && std::abs(points[i].im - depth) < tolerance)
      return i;
  points.Append(complex{x, depth});
  return points.High();
}

void ResForwardInvers::SetupRefractionJoint() {
  if (!RefrSolver) RefrSolver = std::make_unique<refr::refrcl>();
  refr::refrcl& solver = *RefrSolver;
  if (WholeModel) {
    solver.GridX = nodeX.Clone();
    solver.DepthLevels = nodeDepth;
    solver.SurfaceZ = nodeTopo;
  } else {
    solver.GridX = gridX.Clone();
    solver.DepthLevels = gridDepth;
    solver.SurfaceZ = gridTopo;
  }
  solver.ParamMap = cellMap.cellParameter;
  solver.ParamGroup = cellMap.usedParameters;
  solver.ParamCells = arPoints(cellMap.parameterCells.Length());
  for (int i = 0; i < cellMap.parameterCells.Length(); ++i)
    solver.ParamCells[i] = cellMap.parameterCells[i];
  solver.ParamCount = cellMap.parameterCells.Length();

  // Positions on the model section's surface.
  auto surfaceAt = [&](double x) {
    return gridX.IsEmpty() ? 0.0 : InterpolateXY(gridX, gridTopo, x);
  };
  const DynArray<SeismicShot>& shots = jointRows.SRTSources;
  arofcomplexM points;
  // One electrode record per distinct position: records beyond them would be attached
  // at (0, 0) and drag a node there.
  refr::aelectr electrodes;
  auto record = [&](int p, double x, double depth) {
    if (p < 0) return;
    if (electrodes.Length() <= p) electrodes.SetLength(p + 1);
    refr::electrode& e = electrodes[p];
    e.x = x;
    e.unused = 0.0;
    e.depth = std::abs(depth);
    e.z = surfaceAt(x) + std::abs(depth);
  };
  refr::Asource sources(shots.Length());
  for (int i = 0; i < shots.Length(); ++i) {
    const SeismicShot& shot = shots[i];
    const int p = FindOrAddPoint(points, shot.x, shot.depth, kSamePosition);
    record(p, shot.x, shot.depth);
    refr::source& s = sources[i];
    s.shot = p;  // -1 (no position) is never traced
    const int count = shot.receiverX.Length();
    s.receivers = DynArray<refr::receiver>(count);
    for (int j = 0; j < count; ++j) {
      const double rx = shot.receiverX[j];
      const double rd = j < shot.receiverDepth.Length() ? shot.receiverDepth[j] : 0.0;
      const int q = FindOrAddPoint(points, rx, rd, kSamePosition);
      record(q, rx, rd);
      refr::receiver& r = s.receivers[j];
      r.electrode = q;
      const double rz = q >= 0 ? electrodes[q].z : shot.z;
      r.distance = std::hypot(rx - shot.x, rz - shot.z);
    }
  }
  electrodes.SetLength(points.Length());
  solver.RefrElectrodes = electrodes;
  solver.RefrSources = sources;
}

void ResForwardInvers::RunRefractionForward(bool rebuild) {
  if (!RefrSolver) return;
  RefrSolver->SlownessGrid = seismicSlowness;
  RefrSolver->Forward(rebuild);
  RayCuttingPolygon = RefrSolver->RayCuttingPolygon;

  // A pick takes part when it has a time and its receiver sits on another node than
  // its shot (a position the set-up could not place takes no part).
  const refr::refrcl& solver = *RefrSolver;
  auto nodeOf = [&](int e) -> std::int32_t {
    return e >= 0 && e < solver.RefrElectrodes.Length() ? solver.RefrElectrodes[e].node : -1;
  };
  arofboolM usable;
  const DynArray<SeismicShot>& shots = jointRows.SRTSources;
  for (int i = 0; i < solver.RefrSources.Length(); ++i) {
    const refr::source& s = solver.RefrSources[i];
    const std::int32_t shotNode = nodeOf(s.shot);
    for (int j = 0; j < s.receivers.Length(); ++j) {
      const double t =
          i < shots.Length() && j < shots[i].observed.Length() ? shots[i].observed[j] : NoValue;
      const std::int32_t node = nodeOf(s.receivers[j].electrode);
      usable.Append(t != NoValue && t != 0.0 && node != -1 && shotNode != -1 && node != shotNode);
    }
  }
  jointRows.seismicPickUsable = usable;
}

bool ResForwardInvers::AddRefractionSensitivities(int mainRows) {
  if (!RefrSolver) return true;
  int picks = 0;
  for (const refr::source& s : RefrSolver->RefrSources) picks += s.receivers.Length();
  if (!JointBlockFits(JacobianColumns, mainRows, MainParameterCount, picks, RefrSolver->ParamCount,
                      "Seismic"))
    return false;
  BuildPartnerModel();
  RefrSolver->SlownessGrid = seismicSlowness;
  RefrSolver->JacobianColumns = JacobianColumns;
  RefrSolver->CalcSensitivities(MainParameterCount, mainRows);
  RefrSolver->JacobianColumns = arTSSEVector();
  RayCuttingPolygon = RefrSolver->RayCuttingPolygon;
  partnerRayCoverage = RefrSolver->ParamTouched.Clone();
  return true;
}

void ResForwardInvers::BuildSeismicPartnerData() {
  DynArray<SeismicShot>& shots = jointRows.SRTSources;
  int count = 0;
  for (const SeismicShot& s : shots) count += s.receiverX.Length();
  partnerObserved = arofdoubleM(count);
  partnerCalculated = arofdoubleM(count);
  if (!RefrSolver) return;
  const refr::Asource& sources = RefrSolver->RefrSources;
  int q = 0;
  for (int i = 0; i < shots.Length(); ++i) {
    SeismicShot& shot = shots[i];
    const int receivers = shot.receiverX.Length();
    shot.calculated = arofdoubleM(receivers, NoValue);
    for (int j = 0; j < receivers && q < count; ++j, ++q) {
      if (i >= sources.Length() || j >= sources[i].receivers.Length()) continue;
      const refr::receiver& r = sources[i].receivers[j];
      shot.calculated[j] = r.time;
      const double observed = j < shot.observed.Length() ? shot.observed[j] : NoValue;
      partnerObserved[q] = TraveltimeDatum(observed, r.distance);
      partnerCalculated[q] = TraveltimeDatum(r.time, r.distance);
    }
  }
}

}  // namespace qv
