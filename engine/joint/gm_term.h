#pragma once

#include <string>
#include <vector>

#include "engine/joint/gm_joint_terms.h"
#include "engine/joint/joint_term.h"

// Gravity or magnetics as the cross-gradient partner: the density or susceptibility of
// every partner parameter, the points with an observed value of the term's kind as rows,
// and the linear maps of gm_joint_terms.h between them.
namespace qv {

class GMTerm final : public JointTerm {
 public:
  // The observation points, the observation settings and the model section's surface,
  // handed over by the window before a run; the grid copies, the model and the maps
  // after Setup.
  GMJointTerms terms;

  // 0 gravity, 1 magnetics: which observed value makes a point a row.
  void SetKind(int kind) { terms.GMKind = kind; }

  std::string Name() const override { return terms.GMKind == 1 ? "Magnetic" : "Gravity"; }
  int RowCount() const override;
  int ParameterCount() const override { return terms.GMParamCount; }
  // The grid and the parameters; the rows the host counted for the points must be the
  // term's (a message otherwise). Without observation settings the host is asked for
  // them first.
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // The model := partner grid / GMScaleB, limited by the range; the grid := model x
  // GMScaleB.
  void TakeModel(ararofdoubleM& partnerGrid) override;
  // The calculated value of every point with data.
  bool Forward() override;
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // Observed and calculated values x GMScaleA (a point not computed yet counts as fitted).
  void Data(arofdoubleM& observed, arofdoubleM& calculated) const override;
  // Every row at the data weight of the last Setup (grid.dataWeight).
  bool RowWeights(std::vector<JointRow>& rows) const override;
  // The section (kind 2 density, 3 susceptibility) and the points' curves.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;
  // Gravity or magnetics, whichever kind the term is set to.
  bool ServesAs(PartnerKind kind) const override {
    return kind == PartnerKind::Gravity || kind == PartnerKind::Magnetic;
  }

  // Never left unscaled (mode 0 scales as mode 1).
  int ColumnScaleMode(int mainMode) const override { return mainMode == 0 ? 1 : mainMode; }
  // [column][row] density or susceptibility of the last TakeModel.
  const ararofdoubleM& Model() const { return terms.GMModel; }

 private:
  bool HasObserved(const GMPoint& p) const;
  complex range_{NoValue, NoValue};
  double weight_ = 1.0;
};

}  // namespace qv
