#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data_weights.h"
#include "engine/joint/joint_term.h"

namespace qv::refr {
class refrcl;
}

// Seismic refraction as the cross-gradient partner: the first-arrival picks of the shots
// as rows, ln(t / distance) of each, and the partner's slowness on the refraction
// solver's grid. The partner grid holds ln slowness, or the slowness relative to a
// lateral background ("Background V off").
namespace qv {

// The seismic partner's slowness from its partner grid: a copy of the grid when it is
// relative to the background; otherwise e^grid, limited to the velocity range (lower
// and upper velocity, NoValue unset), and the grid takes ln of the limited slowness back.
void SlownessFromPartnerGrid(ararofdoubleM& partnerGrid, bool relativeToBackground,
                             complex velocityRange, ararofdoubleM& slowness);

class RefractionTerm final : public JointTerm {
 public:
  // rows: the shots the window handed over and the picks' flags, which must outlive the
  // term (the calculation object's jointRows).
  explicit RefractionTerm(JointDataRows& rows);
  ~RefractionTerm() override;
  RefractionTerm(const RefractionTerm&) = delete;
  RefractionTerm& operator=(const RefractionTerm&) = delete;

  std::string Name() const override { return "Seismic"; }
  // Every pick of the shots (those that take no part keep a row of weight 0).
  int RowCount() const override;
  int ParameterCount() const override;
  // The refraction solver (created when absent) on the grid, with the cell parameters
  // and the distinct shot and receiver positions of the shots. The next Forward builds
  // the solver's grid and attachment.
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // The slowness from the partner grid (SlownessFromPartnerGrid with the run's range).
  void TakeModel(ararofdoubleM& partnerGrid) override;
  // Traveltimes of the slowness; the picks' flags follow.
  bool Forward() override;
  // The same with the solver's grid and attachment built first when rebuild is set.
  void Trace(bool rebuild);
  // The block of the slowness derivatives (the solver's sensitivities on the partner
  // parameters, chain-ruled to ln t and the partner's variable) and the ray coverage.
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // ln(t / distance) of the observed and calculated times, one per pick (0 where no
  // solver or no trace is there); the shots take the solver's times as calculated ones.
  void Data(arofdoubleM& observed, arofdoubleM& calculated) const override;
  // The data weight of the last Setup (grid.dataWeight) where the pick takes part, else 0;
  // false when the last trace flagged other picks than the shots hold.
  bool RowWeights(std::vector<JointRow>& rows) const override;
  // The first-arrival plot.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;
  bool ServesAs(PartnerKind kind) const override { return kind == PartnerKind::Seismic; }
  // The slowness columns keep their scale.
  int ColumnScaleMode(int) const override { return -1; }
  // t / distance.
  double ShownValue(double datum) const override;

  // The slowness the solver traces ([column][row]).
  void SetSlowness(const ararofdoubleM& slowness) { slowness_ = slowness; }
  // The solver of the run (null before Setup and after ReleaseSolver).
  refr::refrcl* Solver() const { return solver_.get(); }
  void ReleaseSolver();
  // The line of the deepest rays of the last trace ((x, z) as (re, im)).
  arofcomplexM RayLine() const;
  // Per partner parameter: a ray of the last sensitivities crossed it.
  arofboolM Coverage() const;

 private:
  JointDataRows& rows_;
  std::unique_ptr<refr::refrcl> solver_;
  ararofdoubleM slowness_;
  complex range_{NoValue, NoValue};
  bool relative_ = false;
  double weight_ = 1.0;
  bool rebuild_ = true;
};

}  // namespace qv
