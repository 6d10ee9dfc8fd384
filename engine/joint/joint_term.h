#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/fvector.h"

// A partner method of the joint inversion as one forward operator: its data rows, its own
// model columns, its response and its Jacobian block. The joint system stacks the blocks
// of its terms: the main data first, then each term's rows from its first row; a term
// with a model of its own adds its columns after the main parameters.
namespace qv {

class CalcHost;

// The cross-gradient partner of a run: the method whose model is coupled to the main
// model's by the cross-gradient term (the numbers are those of the iteration history).
enum class PartnerKind : std::int32_t { None = -1, Seismic = 0, Gravity = 1, Magnetic = 2, IP = 3 };

// The grid a partner's model lives on and the map of its cells to parameters, as the
// inversion set-up hands them to the term (each term copies what it keeps).
struct PartnerGrid {
  arofdoubleM x;      // x nodes
  arofdoubleM depth;  // relative depths of the rows' lines
  arofdoubleM topo;   // surface at every x node
  double topoFlattening = 0.0;
  double waterSurface = 0.0;  // the water rows' top where the ground lies below it
  bool wholeModel = false;    // the node grid of "Whole model inv"
  ararofintM cellParameter;   // [row][column], -1: no parameter
  std::int32_t parameterCount = 0;
  arPoints parameterCells;  // per parameter its cells (column, row)
  arofintM usedParameters;  // the cell map's parameter list
  // The model section's x nodes and surface: where the term's points sit.
  arofdoubleM sectionX;
  arofdoubleM sectionTopo;
  bool relativeToBackground = false;  // the model is relative to a lateral background
  complex range{NoValue, NoValue};    // lower (re) and upper (im) bound of the model, NoValue unset
  double dataWeight = 1.0;            // the weight of every row
};

// One data row of a term as the joint system weighs it: its weight, what it belongs to
// (DatumKindCode of engine/data_weights.h) and the damping factor of its datum.
struct JointRow {
  double weight = 0.0;
  std::int32_t kind = 0;
  float damping = 1.0f;
};

class JointTerm {
 public:
  virtual ~JointTerm() = default;
  // "Gravity", "Magnetic", ...: names the term in its messages.
  virtual std::string Name() const = 0;
  // Data rows the term adds to the joint system.
  virtual int RowCount() const = 0;
  // Its own model columns (0 for a term that shares the main model).
  virtual int ParameterCount() const = 0;
  // Builds the term on the grid; false, with a message, when it cannot take part.
  virtual bool Setup(const PartnerGrid& grid, CalcHost& host) = 0;
  // The term's model from its grid ([column][row]): the partner grid, limited to the
  // range, which takes the limited values back; or the main model, for a term that
  // shares it.
  virtual void TakeModel(ararofdoubleM& partnerGrid) = 0;
  // The response of the term's model; false, with a message, when it cannot be computed.
  virtual bool Forward() = 0;
  // Writes the block d(calculated) / d(model) into columns col0 .. col0 +
  // ParameterCount() - 1, rows row0 .. row0 + RowCount() - 1. False, with a message and
  // nothing written, when the block does not fit there.
  virtual bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const = 0;
  // Observed and calculated values of the rows (RowCount() each).
  virtual void Data(arofdoubleM& observed, arofdoubleM& calculated) const = 0;
  // Every row of the term in row order, RowCount() of them. False, with a message, when
  // the rows the term holds do not match what its Setup numbered.
  virtual bool RowWeights(std::vector<JointRow>& rows) const = 0;
  // The term's results to the window: the section of its model (`shown`, as the window
  // sees it) and its data.
  virtual void WriteBack(CalcHost& host, const ararofdoubleM& shown) const = 0;
  // The term is the partner of that kind.
  virtual bool ServesAs(PartnerKind) const { return false; }
  // The resolution mode its own columns are scaled with in the solve when the main ones
  // take `mainMode` ("ResolutionMode"); -1: they keep their scale. By default the same.
  virtual int ColumnScaleMode(int mainMode) const { return mainMode; }
  // A datum of Data on the scale its relative misfit is shown on (by default its own).
  virtual double ShownValue(double datum) const { return datum; }
  // The residual (observed - calculated, on the inversion's scale) of each of its rows
  // into residuals from row0 (rows past the end are left out). By default from Data.
  virtual void Residuals(arofdoubleM& residuals, int row0) const;
  // Its share of the data misfit: over each block of its rows the mean of (misfit x
  // weight)^2, summed over its blocks; weight(row) is a joint row's weight. By default
  // its rows are one block, from Data.
  virtual double Misfit(const std::function<double(int)>& weight, int row0) const;
  // What a trial step changes of the term beside the model, kept before the step and put
  // back when the model returns to where it was (nothing, for most terms).
  virtual void SaveResponses() {}
  virtual void RestoreResponses() {}
};

// sum ((misfit x weight)^2) / count over the rows of a misfit block, 0 for an empty block.
struct MisfitBlock {
  double sum = 0.0;
  int count = 0;
  void Add(double misfit, double weight) {
    ++count;
    // A row without weight adds nothing, whatever its misfit (an unset value may not
    // be finite on the inversion's scale).
    if (weight != 0.0) sum += (misfit * weight) * (misfit * weight);
  }
  double Mean() const { return count > 0 ? sum / count : 0.0; }
};

// Rows fitted as observed - calculated (a row without a calculated value counts as
// fitted): their residuals into residuals from row0, and their misfit as one block.
void AddDataResiduals(const arofdoubleM& observed, const arofdoubleM& calculated,
                      arofdoubleM& residuals, int row0);
double DataMisfit(const arofdoubleM& observed, const arofdoubleM& calculated,
                  const std::function<double(int)>& weight, int row0, int rowEnd);

// The rows x cols block at (row0, col0) lies inside columns: every column there exists and
// is long enough. Otherwise shows a message naming `term` and the sizes, and returns false.
bool JointBlockFits(const arTSSEVector& columns, int row0, int col0, int rows, int cols,
                    const std::string& term);

// A row listed at its datum index.
struct IndexedJointRow {
  int index = -1;
  JointRow row;
};

// The listed rows in the order of their indexes, which must number them 0 .. count - 1
// without a gap or a repeat; otherwise false, rows left empty, with a message naming the
// `method`'s data.
bool RowsInIndexOrder(const std::vector<IndexedJointRow>& listed, std::vector<JointRow>& rows,
                      const std::string& method);

// Where a term joins the system of a run: its first row, the first of its own columns
// (terms that share the main model write the main columns too, from 0), and the grid its
// model is taken from before its block (the main model or the partner grid).
struct JointPlace {
  JointTerm* term = nullptr;
  int row0 = 0;
  int col0 = 0;
  ararofdoubleM* modelGrid = nullptr;
};

// The joint terms of a calculation object, at most one of each kind.
class JointTermList {
 public:
  // Adds the term, in place of one of the same kind.
  void Put(std::unique_ptr<JointTerm> term);
  template <class Term>
  Term* Find() const {
    for (const std::unique_ptr<JointTerm>& t : terms_)
      if (auto* found = dynamic_cast<Term*>(t.get())) return found;
    return nullptr;
  }
  // Drops the term of that kind, if there is one.
  template <class Term>
  void Remove() {
    std::erase_if(layout_, [](const JointPlace& p) { return dynamic_cast<Term*>(p.term); });
    std::erase_if(terms_, [](const std::unique_ptr<JointTerm>& t) {
      return dynamic_cast<Term*>(t.get()) != nullptr;
    });
  }
  const std::vector<std::unique_ptr<JointTerm>>& Terms() const { return terms_; }
  // The cross-gradient partner the window's switches chose (ChosenPartner), None before.
  void ChoosePartner(PartnerKind kind) { partner_ = kind; }
  PartnerKind Partner() const { return partner_; }
  // The term of the chosen partner; null without a partner or when the window handed
  // none of its kind over.
  JointTerm* PartnerTerm() const;

  // The terms that joined the run being set up, in the order of their rows: each set-up
  // that numbers a term's rows places it. A run without joint rows has an empty layout.
  void ClearLayout() { layout_.clear(); }
  // Places the term (again, when it had a place: a set-up run twice).
  void Join(const JointPlace& place);
  const std::vector<JointPlace>& Layout() const { return layout_; }
  // The place of the term of that kind in the layout; null when it did not join.
  template <class Term>
  const JointPlace* PlaceOf() const {
    for (const JointPlace& place : layout_)
      if (dynamic_cast<Term*>(place.term)) return &place;
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<JointTerm>> terms_;
  std::vector<JointPlace> layout_;
  PartnerKind partner_ = PartnerKind::None;
};

}  // namespace qv
