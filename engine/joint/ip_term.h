#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/joint/joint_term.h"
#include "engine/survey_records.h"

// The polarizability of a resistivity run as the cross-gradient partner: the apparent
// polarizabilities in the data's twin slots as rows (one per main datum, on the
// pseudo-log scale), and the other parameter's grid as its model. The partner shares the
// calculation object's mesh and forward: the object hands the term the two operations it
// runs on the swapped working sets.
namespace qv {

class IPTerm final : public JointTerm {
 public:
  // What the calculation object does for the term.
  struct Calculation {
    // The IP forward of the polarizability set (the working sets swapped and back); false
    // when it failed.
    std::function<bool()> forward;
    // The IP pass of the Jacobian: the polarizability parameters' derivatives of the IP
    // rows into columns col0 .., rows row0 .., and the resistivity parameters' entries of
    // those rows; false, with a message, when it failed.
    std::function<bool(int row0, int col0)> jacobian;
    // The polarizability to the model variable and back.
    std::function<double(double)> toModel;
    std::function<double(double)> fromModel;
  };

  // data: the main data (their twin slots hold the polarizabilities); other: the other
  // parameter's grid ([column][row], the polarizability); coefficient: the data's pseudo-log
  // coefficient. All must outlive the term.
  IPTerm(const Asource& data, ararofdoubleM& other, const double& coefficient,
         Calculation calculation);

  std::string Name() const override { return "IP"; }
  // One row per main datum.
  int RowCount() const override;
  // One polarizability column per cell group.
  int ParameterCount() const override { return parameterCount_; }
  // The cell groups' count, the polarizability's range (grid.range: re lower, im upper,
  // what TakeModel limits to) and the weight of its data against the main data's
  // (grid.dataWeight).
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // Where the other grid's first row lies in the model grid (below the water rows of a
  // padded grid).
  void SetPlacement(int firstRow) { firstRow_ = firstRow; }
  // A new partner grid from the other grid (when the two have as many columns).
  void StartModel(ararofdoubleM& partnerGrid) const;
  // The other grid := the partner grid's polarizability, limited to the range; the grid
  // takes the limited values back.
  void TakeModel(ararofdoubleM& partnerGrid) override;
  // The IP response of the polarizability (Calculation::forward).
  bool Forward() override;
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // PseudoLog of the observed and calculated apparent polarizabilities, one per datum.
  void Data(arofdoubleM& observed, arofdoubleM& calculated) const override;
  // Per main datum its weight times the data weight where the datum and its apparent
  // polarizability take part (else 0), with the main datum's damping.
  bool RowWeights(std::vector<JointRow>& rows) const override;
  // The calculation object returns the polarizability with the model: nothing to do.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;
  bool ServesAs(PartnerKind kind) const override { return kind == PartnerKind::IP; }
  // The apparent polarizability.
  double ShownValue(double datum) const override;

 private:
  bool HasOther(int column, int row) const;

  const Asource& data_;
  ararofdoubleM& other_;
  const double& coefficient_;
  Calculation calculation_;
  int parameterCount_ = 0;
  int firstRow_ = 0;
  complex range_{NoValue, NoValue};
  double weight_ = 1.0;
};

}  // namespace qv
