#pragma once

// The TDEM soundings joined to the mesh inversion: under every station a layered model
// cut out of the model grid, one layer per model row, each layer's resistivity the
// weighted geometric mean of the row's cells inside the station's footprint; the
// stations' responses and layer derivatives carried into the joint data block. They
// share the resistivity model (no columns of their own) and add a block of data rows
// after the data rows so far.

#include <functional>
#include <string>
#include <vector>

#include "engine/data_weights.h"
#include "engine/joint/joint_term.h"
#include "engine/tem/tem_data.h"
#include "engine/tem/tem_footprint.h"
#include "engine/tem/tem_station.h"

namespace qv {

class TEMTerm final : public JointTerm {
 public:
  // rows: where the weights, residuals and goal function read the block (the calculation
  // object's jointRows); data, tables and model: the soundings, tables and settings of
  // the TDEM store, which the term computes on in place. All must outlive the term.
  // pool: the TDEM window's workers (nullptr: the calling thread computes alone).
  TEMTerm(JointDataRows& rows, tem::TEMData& data, tem::TEMTables& tables,
          const tem::TEMModelSettings& model, tem::TEMPool* pool = nullptr);

  std::string Name() const override { return "TDEM"; }
  // The TDEM data numbered at the last Setup.
  int RowCount() const override { return rowCount_; }
  int ParameterCount() const override { return 0; }
  // There are stations to join.
  bool HasStations() const;
  // The footprint's cone of the run's settings (CalcSettings::TEMCone), before Setup.
  void SetCone(const tem::TEMConeSettings& cone) { cone_ = cone; }
  // The weight of every TDEM row, and whether only the curves shown in the TDEM window
  // are inverted (the hidden curves' rows weigh 0 then, with TEM3Data and the window shown).
  void SetWeights(double weight, bool visibleOnly) {
    weight_ = weight;
    visibleOnly_ = visibleOnly;
  }
  // Numbers the TDEM data and builds every station's layers and footprint on the grid
  // (x, depth, topo, topoFlattening, waterSurface), and keeps its cell map
  // (cellParameter) for the block; the rows of jointRows follow.
  bool Setup(const PartnerGrid& grid, CalcHost& host) override;
  // The resistivity model grid ([column][row]) the stations' layers are cut from next
  // (unchanged).
  void TakeModel(ararofdoubleM& model) override;
  // Every station's layer resistivities from the model and its response; the rows of
  // jointRows follow. False, with the message shown, when the set-up does not fit the
  // stations or the grid any more or the TEM calculation refuses.
  bool Forward() override;
  // d rho / d(model variable) at a resistivity: what the block's derivatives are carried
  // to the main parameters with (without one, the block holds d(datum) / d rho).
  void SetModelDerivative(std::function<double(double)> derivative) {
    derivative_ = std::move(derivative);
  }
  // The layer resistivities again and the stations' derivatives into the block at
  // (row0, col0): parameter p's derivatives go to column col0 + p. False, with a message
  // and nothing written, when the block does not fit there or the TEM calculation
  // refuses.
  bool AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const override;
  // Per row the observed and calculated values on the inversion's scale.
  void Data(arofdoubleM& observed, arofdoubleM& calculated) const override;
  // Every listed datum of jointRows at its index, first lists (without TEM3Data) and
  // second lists, each at the weight of SetWeights; false, with a message, when the
  // indexes do not number the data 0 to N without gaps.
  bool RowWeights(std::vector<JointRow>& rows) const override;
  // The TDEM window reads the store's stations, which the term computed on: nothing to do.
  void WriteBack(CalcHost& host, const ararofdoubleM& shown) const override;
  void Residuals(arofdoubleM& residuals, int row0) const override;
  // One block per data list over the stations.
  double Misfit(const std::function<double(int)>& weight, int row0) const override;

  // The stations' calculated data kept before a trial step and put back when the step
  // is not taken, so that they stay those of the model (with the rows of jointRows).
  void SaveResponses() override;
  void RestoreResponses() override;

  // [station][layer]: the model columns of the layer's footprint, weights summing to 1.
  DynArray<DynArray<DynArray<tem::TEMLayerCell>>> TEMLayerCells;

 private:
  // Every station's layer resistivities from the model; false when the set-up does not
  // fit the stations or the grid any more.
  bool SetLayerResistivities(std::string& message) const;
  // The stations' rows of jointRows from their current lists.
  void ShareRows() const;
  // The block written, once it is known to fit; false with message when the TEM
  // calculation refuses.
  bool WriteBlock(arTSSEVector& columns, int row0, int col0, std::string& message) const;
  tem::TEMRunContext Context() const;

  JointDataRows& rows_;
  tem::TEMData& data_;
  tem::TEMTables& tables_;
  const tem::TEMModelSettings& model_;
  tem::TEMPool* pool_;
  tem::TEMConeSettings cone_;
  ararofdoubleM resistivity_;
  ararofintM cellParameter_;
  std::function<double(double)> derivative_ = [](double) { return 1.0; };
  int rowCount_ = 0;
  double weight_ = 1.0;
  bool visibleOnly_ = false;
  // Per station its two calculated lists as SaveResponses found them.
  DynArray<DynArray<ararofdoubleM>> savedResponses_;
};

}  // namespace qv
