#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data_weights.h"
#include "engine/joint/joint_term.h"

// The MT stations joined to the resistivity inversion: they share the resistivity model
// (its parameters are the first columns of the joint system) and add a block of data rows
// after the data rows so far. The window's two MT objects compute the block: the first
// holds the stations and frequencies, the second shares them and computes TE when both
// modes or the effective impedance are inverted. With static shifts the term has columns
// of its own: one galvanic shift of ln rho_a per station and inverted mode.
namespace qv {

class MTForwardInvers2d;
struct tstation;

// The MT switches of the window for a run.
struct MTModes {
  bool tm = false;            // "TM inversion"
  bool te = false;            // "TE inversion"
  bool effective = false;     // "Eff inversion"
  bool berd = false;          // "Eff/Berd impedance"
  bool tipper = false;        // "Tipper inversion"
  bool staticShifts = false;  // "With static shifts"
};

// The largest MT static shift (ln units) either way.
inline constexpr double kMTStaticShiftBound = 5.0;

class MTTerm final : public JointTerm {
 public:
  // rows: where the weights, residuals and goal function read the block (the calculation
  // object's jointRows), which must outlive the term; first and second: the window's MT
  // objects (null: no MT data), which must outlive the term.
  MTTerm(JointDataRows& rows, MTForwardInvers2d* first, MTForwardInvers2d* second);

  std::string Name() const override { return "MT"; }
  // The MT data the first object numbered at the last Setup.
  int RowCount() const override { return rowCount_; }
  // With static shifts one column per station and inverted mode, else none.
  int ParameterCount() const override { return shiftBlocks_ * shiftStations_; }
  // The switches and the calls the objects make while they work (both before Setup).
  void SetModes(const MTModes& modes) { modes_ = modes; }
  // The weight of the MT data and, on top of it, of the apparent resistivities.
  void SetWeights(double weight, double resistivityWeight) {
    weight_ = weight;
    resistivityWeight_ = resistivityWeight;
  }
  void SetCallbacks(std::function<bool()> stopRequested, std::function<void()> whileWaiting);
  // The modes; with a grid (grid.x not empty) both objects on the model grid (the
  // resistivity of the last TakeModel) and the MT data numbered. Periods the grid cannot
  // model are named in a warning. The rows of jointRows follow.
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // The resistivity model grid ([column][row]) both objects compute on next (unchanged).
  void TakeModel(ararofdoubleM& model) override;
  // The objects' response of the model (the TM object first: with the effective impedance
  // its rows are the TE object's input); the rows of jointRows follow.
  bool Forward() override;
  // d rho / d(model variable) at a resistivity: what the block's derivatives are carried
  // to the main parameters with, at each parameter's first cell (without one, the block
  // holds d(datum) / d rho).
  void SetModelDerivative(std::function<double(double)> derivative) {
    derivative_ = std::move(derivative);
  }
  // The response with its derivatives into rows row0 on: d(datum) / d(main parameter) in
  // the main columns from 0 (the objects write them while they compute, so the response
  // and the rows of jointRows follow as with Forward), and the static-shift columns from
  // col0.
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // Per row the observed and calculated values on the inversion's scale; a calculated
  // ln rho_a carries its station's static shift of the mode.
  void Data(arofdoubleM& observed, arofdoubleM& calculated) const override;
  // The rows of jointRows, each at its datum index: six blocks (apparent resistivity of
  // the first object's mode and of the other one, phase of both, the tipper's real and
  // imaginary parts), each over the stations in order and the frequencies of that mode.
  // Weights of SetWeights times the station's own at the row's frequency (the mean of the
  // two modes' with the effective impedance, a tipper weight where the station gives
  // one). False, with a message, when the indexes do not number the rows 0 to N without
  // gaps.
  bool RowWeights(std::vector<JointRow>& rows) const override;
  // The MT window reads the store's stations, which the objects computed on: nothing to do.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;
  // observed - calculated - the station's shift of the mode for ln rho_a.
  void Residuals(arofdoubleM& residuals, int row0) const override;
  // Six blocks over the stations: ln rho_a of the first object's mode, then of the other
  // one, the phases in the same order, the tipper's real and imaginary parts.
  double Misfit(const std::function<double(int)>& weight, int row0) const override;

  MTForwardInvers2d* First() const { return first_; }
  MTForwardInvers2d* Second() const { return second_; }
  // The second MT object takes part.
  bool SecondInUse() const;
  // TM and TE are inverted as separate data (not the effective impedance).
  bool BothModes() const { return bothModes_; }
  // The mode besides the first object's own (that of the rows' numbering).
  int OtherMode() const { return rows_.mtMode == 1 ? 0 : 1; }
  // The rows of jointRows from the stations' current values.
  void UpdateRows() const;
  // The objects' calculated station values and static shifts, and putting them back
  // (with the rows).
  void SaveResponses() override;
  void RestoreResponses() override;

  // Static shifts. Shift parameter k belongs to station k % S (S stations) and, by its
  // block k / S, to the first object's mode (block 0) or, with both modes, to the other
  // one (block 1): it is added to the station's calculated ln rho_a of that mode. The
  // stations keep the values (the MT window shows the calculated curves shifted).
  int ShiftMode(int k) const;
  double Shift(int k) const;
  void SetShift(int k, double value);
  // Shift k := its value at the last SaveResponses + delta, within +-kMTStaticShiftBound.
  void StepShift(int k, double delta);
  // Every station's shifts of both modes := 0 (a run starts from none).
  void ResetShifts();

 private:
  struct StationResponses {
    arofdoubleM rho[2], phase[2];
    arofcomplexM tipper;
  };
  void RunObjects(bool withSensitivities) const;
  tstation* ShiftStation(int k) const;
  void ShiftsToRows() const;

  JointDataRows& rows_;
  MTForwardInvers2d* first_ = nullptr;
  MTForwardInvers2d* second_ = nullptr;
  MTModes modes_;
  std::function<bool()> stopRequested_;
  std::function<void()> whileWaiting_;
  ararofdoubleM model_;
  std::function<double(double)> derivative_ = [](double) { return 1.0; };
  bool bothModes_ = false;
  int rowCount_ = 0;
  double weight_ = 1.0;
  double resistivityWeight_ = 1.0;
  int shiftBlocks_ = 0;    // 0 without static shifts, 2 with both modes, else 1
  int shiftStations_ = 0;  // stations at the last Setup
  std::vector<std::vector<StationResponses>> saved_;
};

}  // namespace qv
