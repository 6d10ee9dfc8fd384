#pragma once

// The TDEM soundings joined to the mesh inversion: under every station a layered model
// cut out of the model grid, one layer per model row, each layer's resistivity the
// weighted geometric mean of the row's cells inside the station's footprint; the
// stations' responses and layer derivatives carried into the joint data block.

#include <string>

#include "engine/tdem_joint_term.h"
#include "engine/tem/tem_data.h"
#include "engine/tem/tem_footprint.h"
#include "engine/tem/tem_station.h"

namespace qv {
class ResForwardInvers;
}

namespace qv::tem {

class TEMJoint final : public TDEMJointTerm {
 public:
  // The soundings, tables and settings of the TDEM store, which must outlive this term;
  // pool: the TDEM window's workers (nullptr: the calling thread computes alone). The
  // footprint's cone comes with the run's settings (CalcSettings::TEMCone).
  TEMJoint(TEMData& data, TEMTables& tables, const TEMModelSettings& model,
           TEMPool* pool = nullptr);

  bool HasStations() const override;
  void SetupTDEMJoint(ResForwardInvers& calc) override;
  bool UpdateTEMStationModels(ResForwardInvers& calc, std::string& message) override;
  bool AddTEMSensitivities(ResForwardInvers& calc, std::string& message) override;
  void SaveTEMResponses() override;
  void RestoreTEMResponses(ResForwardInvers& calc) override;

  // [station][layer]: the model columns of the layer's footprint, weights summing to 1.
  DynArray<DynArray<DynArray<TEMLayerCell>>> TEMLayerCells;

 private:
  // Every station's layer resistivities from calc's model grid; false when the set-up
  // does not fit the stations or the grid any more.
  bool SetLayerResistivities(const ResForwardInvers& calc, std::string& message);
  // calc.jointRows' TDEM stations from the stations' current lists.
  void ShareRows(ResForwardInvers& calc) const;
  TEMRunContext Context();

  // Per station its two calculated lists as SaveTEMResponses found them.
  DynArray<DynArray<ararofdoubleM>> savedResponses_;
  TEMData& data_;
  TEMTables& tables_;
  const TEMModelSettings& model_;
  TEMPool* pool_;
};

}  // namespace qv::tem
