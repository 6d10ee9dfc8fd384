/*
 * Couples the shots' first-arrival picks to the refraction solver. Setup turns shots and receivers
 * into the solver's electrodes and sources, TakeModel supplies the slowness, and Forward traces it
 * and leaves a usable flag per pick in the shared rows_. RowWeights reads those flags, so it has
 * to follow a trace of the same shots. Rows run through the shots and, within each, the receivers;
 * the flags, data and weights all rely on that order.
 */
#include "engine/joint/refraction_term.h"

#include <cmath>

#include "engine/calc_host.h"
#include "engine/inversion_setup.h"
#include "engine/refraction_joint.h"
#include "engine/refraction_solver.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "platform/messages.h"

namespace qv {
namespace {

// Shots and receivers nearer than this share one position.
constexpr double kSamePosition = 0.001;

}  // namespace

// The limited values also go back into partnerGrid, so the partner model stays the one that is
// traced. A grid relative to the background is neither exponentiated nor limited.
void SlownessFromPartnerGrid(ararofdoubleM& partnerGrid, bool relativeToBackground,
                             complex velocityRange, ararofdoubleM& slowness) {
  if (relativeToBackground) {
    slowness = CopyDoubleMatrix(partnerGrid);
    return;
  }
  // The refraction solver works on slowness; the partner parameter is its log, kept
  // within the velocity range when one is set.
  slowness = ararofdoubleM(partnerGrid.Length());
  for (int i = 0; i < partnerGrid.Length(); ++i) slowness[i] = arofdoubleM(partnerGrid[i].Length());
  const double lowest = velocityRange.re, highest = velocityRange.im;
  for (int i = 0; i < partnerGrid.Length(); ++i)
    for (int j = 0; j < partnerGrid[i].Length(); ++j) {
      double s = std::exp(partnerGrid[i][j]);
      // The lowest velocity is the upper limit of slowness. With a lowest velocity of 500, a
      // slowness of 0.004 (velocity 250) becomes 0.002.
      if (lowest != NoValue) s = std::min(s, 1.0 / lowest);
      if (highest != NoValue) s = std::max(s, 1.0 / highest);
      slowness[i][j] = s;
      partnerGrid[i][j] = std::log(s);
    }
}

RefractionTerm::RefractionTerm(JointDataRows& rows) : rows_(rows) {}

RefractionTerm::~RefractionTerm() = default;

// Counts receivers, not observed times, so a pick without a time still holds its row and the
// numbering stays fixed.
int RefractionTerm::RowCount() const {
  int count = 0;
  for (const SeismicShot& s : rows_.SRTSources) count += s.receiverX.Length();
  return count;
}

int RefractionTerm::ParameterCount() const {
  return solver_ ? solver_->ParamCount : 0;
}

// An existing solver is reused, but its electrodes and sources are replaced, so rebuild_ makes the
// next Forward attach them anew.
bool RefractionTerm::Setup(const PartnerGrid& grid, CalcHost&) {
  range_ = grid.range;
  relative_ = grid.relativeToBackground;
  weight_ = grid.dataWeight;
  rebuild_ = true;
  if (!solver_) solver_ = std::make_unique<refr::refrcl>();
  refr::refrcl& solver = *solver_;
  solver.GridX = grid.x;
  solver.DepthLevels = grid.depth;
  solver.SurfaceZ = grid.topo;
  solver.ParamMap = grid.cellParameter;
  solver.ParamGroup = grid.usedParameters;
  solver.ParamCells = arPoints(grid.parameterCells.Length());
  for (int i = 0; i < grid.parameterCells.Length(); ++i)
    solver.ParamCells[i] = grid.parameterCells[i];
  solver.ParamCount = grid.parameterCells.Length();

  // Positions on the model section's surface.
  const arofdoubleM& sectionX = grid.sectionX;
  const arofdoubleM& sectionTopo = grid.sectionTopo;
  auto surfaceAt = [&](double x) {
    return sectionX.IsEmpty() ? 0.0 : InterpolateXY(sectionX, sectionTopo, x);
  };
  const DynArray<SeismicShot>& shots = rows_.SRTSources;
  arofcomplexM points;
  // One electrode record per distinct position: records beyond them would be attached
  // at (0, 0) and drag a node there.
  refr::aelectr electrodes;
  // The sign of the depth is dropped: -2 and 2 both lie 2 below the surface, with z counted
  // downwards. A repeated position rewrites its record.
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
    // Shots and receivers search the same point list, so a receiver at a shot's place gets the
    // shot's electrode.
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
      // Straight-line distance, the divisor of ln(t / distance): 3 along x and 4 in z give 5.
      r.distance = std::hypot(rx - shot.x, rz - shot.z);
    }
  }
  electrodes.SetLength(points.Length());
  solver.RefrElectrodes = electrodes;
  solver.RefrSources = sources;
  return true;
}

void RefractionTerm::TakeModel(ararofdoubleM& partnerGrid) {
  SlownessFromPartnerGrid(partnerGrid, relative_, range_, slowness_);
}

bool RefractionTerm::Forward() {
  Trace(rebuild_);
  return true;
}

// The pending rebuild is cleared whatever the argument, so the first trace after Setup has to pass
// true.
void RefractionTerm::Trace(bool rebuild) {
  if (!solver_) return;
  rebuild_ = false;
  solver_->SlownessGrid = slowness_;
  solver_->Forward(rebuild);

  // A pick takes part when it has a time and its receiver sits on another node than
  // its shot (a position the set-up could not place takes no part).
  const refr::refrcl& solver = *solver_;
  auto nodeOf = [&](int e) -> std::int32_t {
    return e >= 0 && e < solver.RefrElectrodes.Length() ? solver.RefrElectrodes[e].node : -1;
  };
  arofboolM usable;
  const DynArray<SeismicShot>& shots = rows_.SRTSources;
  for (int i = 0; i < solver.RefrSources.Length(); ++i) {
    const refr::source& s = solver.RefrSources[i];
    const std::int32_t shotNode = nodeOf(s.shot);
    for (int j = 0; j < s.receivers.Length(); ++j) {
      const double t =
          i < shots.Length() && j < shots[i].observed.Length() ? shots[i].observed[j] : NoValue;
      const std::int32_t node = nodeOf(s.receivers[j].electrode);
      // Appended for unusable picks too, because RowWeights matches flags to rows by position
      // alone.
      usable.Append(t != NoValue && t != 0.0 && node != -1 && shotNode != -1 && node != shotNode);
    }
  }
  rows_.seismicPickUsable = usable;
}

// Without a solver there are no columns to fill, which counts as success. The block's size is
// checked before the solver writes anything.
bool RefractionTerm::AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const {
  if (!solver_) return true;
  int picks = 0;
  for (const refr::source& s : solver_->RefrSources) picks += s.receivers.Length();
  if (!JointBlockFits(columns, row0, col0, picks, solver_->ParamCount, Name())) return false;
  // SetSlowness or TakeModel may have replaced the slowness since the last trace.
  solver_->SlownessGrid = slowness_;
  solver_->JacobianColumns = columns;
  // The column offset comes first here, the reverse of this method's own order. The solver holds
  // the columns just for this call.
  solver_->CalcSensitivities(col0, row0);
  solver_->JacobianColumns = arTSSEVector();
  return true;
}

// Gives time per distance, not the time: 0.02 over 10 has the datum -6.21 and shows as 0.002.
double RefractionTerm::ShownValue(double datum) const {
  return std::exp(datum);
}

// Although const, this refills the shots' calculated times through rows_. Without a solver it
// returns before touching them.
void RefractionTerm::Data(arofdoubleM& observed, arofdoubleM& calculated) const {
  DynArray<SeismicShot>& shots = rows_.SRTSources;
  const int count = RowCount();
  observed = arofdoubleM(count);
  calculated = arofdoubleM(count);
  if (!solver_) return;
  const refr::Asource& sources = solver_->RefrSources;
  int q = 0;
  for (int i = 0; i < shots.Length(); ++i) {
    SeismicShot& shot = shots[i];
    const int receivers = shot.receiverX.Length();
    shot.calculated = arofdoubleM(receivers, NoValue);
    for (int j = 0; j < receivers && q < count; ++j, ++q) {
      // The loop still advances q, so a pick the solver does not hold leaves its row in place and
      // the later picks aligned.
      if (i >= sources.Length() || j >= sources[i].receivers.Length()) continue;
      const refr::receiver& r = sources[i].receivers[j];
      shot.calculated[j] = r.time;
      const double o = j < shot.observed.Length() ? shot.observed[j] : NoValue;
      observed[q] = TraveltimeDatum(o, r.distance);
      calculated[q] = TraveltimeDatum(r.time, r.distance);
    }
  }
}

bool RefractionTerm::RowWeights(std::vector<JointRow>& rows) const {
  rows.clear();
  const arofboolM& usable = rows_.seismicPickUsable;
  // Catches shots changed since the last trace, or no trace at all: 24 flags for 25 picks would
  // shift weights onto wrong rows.
  if (usable.Length() != RowCount()) {
    platform::ShowMessage("The seismic picks traced (" + std::to_string(usable.Length()) +
                              ") differ from the picks of the shots (" +
                              std::to_string(RowCount()) + "): the inversion was stopped.",
                          platform::MessageKind::Error);
    return false;
  }
  for (const bool takesPart : usable) rows.push_back({takesPart ? weight_ : 0.0, PartnerDatum});
  return true;
}

void RefractionTerm::WriteBack(CalcHost& host, const ararofdoubleM&) const {
  host.DrawSRTData();
}

// Until the next Setup creates a solver, ParameterCount is 0, Forward traces nothing, and RayLine
// and Coverage are empty.
void RefractionTerm::ReleaseSolver() {
  solver_.reset();
}

arofcomplexM RefractionTerm::RayLine() const {
  return solver_ ? solver_->RayCuttingPolygon : arofcomplexM();
}

// Cloned so that later sensitivities cannot change the caller's flags.
arofboolM RefractionTerm::Coverage() const {
  return solver_ ? solver_->ParamTouched.Clone() : arofboolM();
}

}  // namespace qv
