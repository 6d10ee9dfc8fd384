#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data_weights.h"
#include "engine/joint/joint_term.h"

// The MT stations joined to the resistivity inversion: they share the resistivity model
// (no columns of their own) and add a block of data rows after the data rows so far.
// The window's two MT objects compute the block: the first holds the stations and
// frequencies, the second shares them and computes TE when both modes or the effective
// impedance are inverted.
namespace qv {

class MTForwardInvers2d;

// The MT switches of the window for a run.
struct MTModes {
  bool tm = false;         // "TM inversion"
  bool te = false;         // "TE inversion"
  bool effective = false;  // "Eff inversion"
  bool berd = false;       // "Eff/Berd impedance"
  bool tipper = false;     // "Tipper inversion"
};

class MTTerm final : public JointTerm {
 public:
  // rows: where the weights, residuals and goal function read the block (the calculation
  // object's jointRows), which must outlive the term; first and second: the window's MT
  // objects (null: no MT data), which must outlive the term.
  MTTerm(JointDataRows& rows, MTForwardInvers2d* first, MTForwardInvers2d* second);

  std::string Name() const override { return "MT"; }
  // The MT data the first object numbered at the last Setup.
  int RowCount() const override { return rowCount_; }
  int ParameterCount() const override { return 0; }
  // The switches and the calls the objects make while they work (both before Setup).
  void SetModes(const MTModes& modes) { modes_ = modes; }
  void SetCallbacks(std::function<bool()> stopRequested, std::function<void()> whileWaiting);
  // The modes; with a grid (grid.x not empty) both objects on the model grid (the
  // resistivity of the last TakeModel) and the MT data numbered. Periods the grid cannot
  // model are named in a warning. The rows of jointRows follow.
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // The resistivity model grid ([column][row]) both objects compute on next (unchanged).
  void TakeModel(ararofdoubleM& model) override;
  // The objects' response of the model (the TM object first: with the effective impedance
  // its rows are the TE object's input); the rows of jointRows follow.
  void Forward() override;
  // d(model variable) per main parameter of the block's derivatives, before
  // AddJacobianBlock.
  void SetParameterFactors(const arofdoubleM& factors) { factors_ = factors; }
  // The response with its derivatives into the block at (row0, col0): the objects write
  // their rows there while they compute, so the response and the rows of jointRows follow
  // as with Forward.
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // Per row the observed and calculated values on the inversion's scale, weight 1 (the
  // MT weights of the joint system are the data weights' own).
  void Data(arofdoubleM& observed, arofdoubleM& calculated, arofdoubleM& weights) const override;
  // The MT window reads the store's stations, which the objects computed on: nothing to do.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;

  MTForwardInvers2d* First() const { return first_; }
  MTForwardInvers2d* Second() const { return second_; }
  // The second MT object takes part.
  bool SecondInUse() const;
  // TM and TE are inverted as separate data (not the effective impedance).
  bool BothModes() const { return bothModes_; }
  // The rows of jointRows from the stations' current values.
  void UpdateRows() const;
  // The objects' calculated station values, and putting them back (with the rows).
  void SaveResponses();
  void RestoreResponses();

 private:
  struct StationResponses {
    arofdoubleM rho[2], phase[2];
    arofcomplexM tipper;
  };
  void RunObjects(bool withSensitivities) const;

  JointDataRows& rows_;
  MTForwardInvers2d* first_ = nullptr;
  MTForwardInvers2d* second_ = nullptr;
  MTModes modes_;
  std::function<bool()> stopRequested_;
  std::function<void()> whileWaiting_;
  ararofdoubleM model_;
  arofdoubleM factors_;
  bool bothModes_ = false;
  int rowCount_ = 0;
  std::vector<std::vector<StationResponses>> saved_;
};

}  // namespace qv
