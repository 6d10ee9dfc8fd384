/*
 * Supplies what the joint terms share: a size check for a Jacobian block, default residuals and
 * misfit worked out from a term's own Data(), a sorter that brings listed rows into index order,
 * and the list that owns the terms. Beside the terms, the list keeps a layout of raw pointers to
 * them, so replacing a term also drops its place, and the new term has to be joined again before
 * it counts in the system.
 */
#include "engine/joint/joint_term.h"

#include <typeinfo>

#include "platform/messages.h"

namespace qv {

bool JointBlockFits(const arTSSEVector& columns, int row0, int col0, int rows, int cols,
                    const std::string& term) {
  std::string problem;
  // The cases go from cheap to costly, and the first one found is the one reported. Ends are
  // printed inclusive: col0 = 10 with 5 columns against a system of 12 gives "columns 10 .. 14 of
  // 12".
  if (row0 < 0 || col0 < 0 || rows < 0 || cols < 0)
    problem = "a negative place or size";
  else if (col0 + cols > columns.Length())
    problem = "columns " + std::to_string(col0) + " .. " + std::to_string(col0 + cols - 1) +
              " of " + std::to_string(columns.Length());
  else
    for (int c = col0; c < col0 + cols && problem.empty(); ++c)
      if (!columns[c] || columns[c]->Length() < row0 + rows)
        problem = "rows " + std::to_string(row0) + " .. " + std::to_string(row0 + rows - 1) +
                  " of " + std::to_string(columns[c] ? columns[c]->Length() : 0) + " in column " +
                  std::to_string(c);
  if (problem.empty()) return true;
  platform::ShowMessage(term + " block of " + std::to_string(rows) + " x " + std::to_string(cols) +
                            " does not fit the joint system (" + problem + ").",
                        platform::MessageKind::Error);
  return false;
}

namespace {

double ValueAt(const arofdoubleM& values, int i, double missing) {
  return i >= 0 && i < values.Length() ? values[i] : missing;
}

}  // namespace

void AddDataResiduals(const arofdoubleM& observed, const arofdoubleM& calculated,
                      arofdoubleM& residuals, int row0) {
  for (int i = 0; i < observed.Length(); ++i) {
    const int row = row0 + i;
    if (row >= 0 && row < residuals.Length())
      residuals[row] = observed[i] - ValueAt(calculated, i, observed[i]);
  }
}

double DataMisfit(const arofdoubleM& observed, const arofdoubleM& calculated,
                  const std::function<double(int)>& weight, int row0, int rowEnd) {
  MisfitBlock block;
  // A row without a calculated value adds 0 to the sum but still counts in the mean: misfits 2 and
  // 0 at weight 1 give 4 / 2 = 2.
  for (int i = 0; i < observed.Length() && row0 + i < rowEnd; ++i)
    block.Add(observed[i] - ValueAt(calculated, i, observed[i]), weight(row0 + i));
  return block.Mean();
}

void JointTerm::Residuals(arofdoubleM& residuals, int row0) const {
  arofdoubleM observed, calculated;
  Data(observed, calculated);
  AddDataResiduals(observed, calculated, residuals, row0);
}

double JointTerm::Misfit(const std::function<double(int)>& weight, int row0) const {
  arofdoubleM observed, calculated;
  Data(observed, calculated);
  return DataMisfit(observed, calculated, weight, row0, row0 + RowCount());
}

bool RowsInIndexOrder(const std::vector<IndexedJointRow>& listed, std::vector<JointRow>& rows,
                      const std::string& method) {
  const std::size_t count = listed.size();
  std::vector<const JointRow*> byIndex(count, nullptr);
  rows.clear();
  // Each index must lie in 0 .. count - 1 and be unused so far. As there are count rows and count
  // slots, passing this loop fills every slot, so no pointer is null when the rows are copied
  // below. Indexes 2, 0, 1 pass; 0, 2, 2 and 0, 1, 3 stop.
  for (const IndexedJointRow& r : listed) {
    if (r.index < 0 || static_cast<std::size_t>(r.index) >= count ||
        byIndex[static_cast<std::size_t>(r.index)]) {
      platform::ShowMessage("The " + method + " data are not numbered 0 to " +
                                std::to_string(static_cast<int>(count) - 1) +
                                " without gaps: the inversion was stopped.",
                            platform::MessageKind::Error);
      return false;
    }
    byIndex[static_cast<std::size_t>(r.index)] = &r.row;
  }
  rows.reserve(count);
  for (const JointRow* row : byIndex) rows.push_back(*row);
  return true;
}

void JointTermList::Put(std::unique_ptr<JointTerm> term) {
  if (!term) return;
  for (std::unique_ptr<JointTerm>& t : terms_)
    if (typeid(*t) == typeid(*term)) {
      // The place goes first: the move below destroys the old term, and its address is needed to
      // find the entry and would dangle in the layout.
      std::erase_if(layout_, [&](const JointPlace& p) { return p.term == t.get(); });
      t = std::move(term);
      return;
    }
  terms_.push_back(std::move(term));
}

void JointTermList::Join(const JointPlace& place) {
  // A term joined again moves to the end, so the layout follows the order of the latest Join
  // calls.
  std::erase_if(layout_, [&](const JointPlace& p) { return p.term == place.term; });
  layout_.push_back(place);
}

JointTerm* JointTermList::PartnerTerm() const {
  if (partner_ == PartnerKind::None) return nullptr;
  for (const std::unique_ptr<JointTerm>& t : terms_)
    if (t->ServesAs(partner_)) return t.get();
  return nullptr;
}

}  // namespace qv
