/*
 * Serves as a partner term whose model sits in an array given to the constructor, while
 * conversion, forward run and Jacobian come from the Calculation callbacks. Setup stores the range
 * and weight, StartModel fills the partner grid from the array, and TakeModel limits a new grid
 * and stores it there for Forward. Data and RowWeights walk sources and receivers in the same
 * order, so their rows match.
 */
#include "engine/joint/ip_term.h"

#include <algorithm>
#include <utility>

#include "engine/data_weights.h"
#include "engine/pseudo_log.h"

namespace qv {

IPTerm::IPTerm(const Asource& data, ararofdoubleM& other, const double& coefficient,
               Calculation calculation)
    : data_(data), other_(other), coefficient_(coefficient), calculation_(std::move(calculation)) {}

int IPTerm::RowCount() const {
  return DatumCount(data_);
}

// Must precede TakeModel and RowWeights, which use the range and the weight kept here.
bool IPTerm::Setup(const PartnerGrid& grid, CalcHost&) {
  parameterCount_ = grid.parameterCount;
  range_ = grid.range;
  weight_ = grid.dataWeight;
  return true;
}

// The array starts at grid row firstRow_: if that is 2, grid row 5 reads element 3 and row 1 has
// no counterpart.
bool IPTerm::HasOther(int column, int row) const {
  return column < other_.Length() && row - firstRow_ >= 0 &&
         row - firstRow_ < other_[column].Length();
}

// A different column count leaves the whole grid as it was; otherwise just the cells without a
// counterpart keep their values.
void IPTerm::StartModel(ararofdoubleM& partnerGrid) const {
  if (partnerGrid.Length() != other_.Length()) return;
  for (int c = 0; c < partnerGrid.Length(); ++c)
    for (int j = firstRow_; j < partnerGrid[c].Length(); ++j)
      if (HasOther(c, j)) partnerGrid[c][j] = calculation_.toModel(other_[c][j - firstRow_]);
}

void IPTerm::TakeModel(ararofdoubleM& partnerGrid) {
  for (int c = 0; c < partnerGrid.Length(); ++c)
    for (int j = firstRow_; j < partnerGrid[c].Length(); ++j) {
      if (!HasOther(c, j)) continue;
      double& eta = other_[c][j - firstRow_];
      // The limits apply to the converted value, not to the model value. The line after it
      // converts the limited result back, so the caller's grid matches what was stored.
      eta = std::min(std::max(calculation_.fromModel(partnerGrid[c][j]), range_.re), range_.im);
      partnerGrid[c][j] = calculation_.toModel(eta);
    }
}

bool IPTerm::Forward() {
  return calculation_.forward();
}

// The callback receives only the offsets, so the fit of the block is checked here before it runs.
bool IPTerm::AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const {
  if (!JointBlockFits(columns, row0, col0, RowCount(), ParameterCount(), Name())) return false;
  return calculation_.jacobian(row0, col0);
}

// Undoes the PseudoLog that Data applies, with the same coefficient.
double IPTerm::ShownValue(double datum) const {
  return PseudoLogInverse(coefficient_, datum);
}

void IPTerm::Data(arofdoubleM& observed, arofdoubleM& calculated) const {
  const int count = RowCount();
  observed = arofdoubleM(count);
  calculated = arofdoubleM(count);
  const double c = coefficient_;
  int q = 0;
  // q advances even when a value is absent, so later data keep their rows: after a source with 3
  // receivers the next one starts at q = 3. The receiver counts must add up to RowCount, which
  // sizes both arrays.
  for (const source& s : data_)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      if (j < s.appObsAlt.Length()) observed[q] = PseudoLog(c, s.appObsAlt[j]);
      if (j < s.appCalcAlt.Length()) calculated[q] = PseudoLog(c, s.appCalcAlt[j]);
    }
}

bool IPTerm::RowWeights(std::vector<JointRow>& rows) const {
  rows.clear();
  for (const source& s : data_)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      // An unusable datum keeps its row with weight 0, since dropping it would shift the rows
      // against Data. A usable one with weight 0.5 and a term weight of 2 enters with 1.
      const bool hasReceiver = j < s.receivers.Length();
      const bool used = hasReceiver && s.receivers[j].activeRes && ListedDatum(s.appObsAlt, j) &&
                        ListedDatum(s.resObsAlt, j) && ListedDatum(s.weight, j);
      rows.push_back({used ? s.weight[j] * weight_ : 0.0, PartnerDatum,
                      hasReceiver ? DatumDamping(s.receivers[j]) : 1.0f});
    }
  return true;
}

// Nothing to do at this point, as TakeModel has already stored the limited model.
void IPTerm::WriteBack(CalcHost&, const ararofdoubleM&) const {}

}  // namespace qv
