#pragma once

#include <string>

// The TDEM soundings' part of the mesh inversion. The layered-earth TEM calculation sits
// above the calculation object (engine/tem/ links the engine), so the object reaches it
// through this interface; the TDEM term of engine/tem/tem_joint.h implements it and the
// window hands it over before a run.
namespace qv {

class ResForwardInvers;

class TDEMJointTerm {
 public:
  virtual ~TDEMJointTerm() = default;
  // There are stations to join.
  virtual bool HasStations() const = 0;
  // Numbers the TDEM data into a block after calc's current data rows (TEMRowOffset),
  // grows dataRowCount by their count and builds every station's layers and footprint
  // on calc's model grid; calc.jointRows describe the block.
  virtual void SetupTDEMJoint(ResForwardInvers& calc) = 0;
  // Every station's layer resistivities from calc's model grid, and its response.
  // False with message when the TEM calculation refuses.
  virtual bool UpdateTEMStationModels(ResForwardInvers& calc, std::string& message) = 0;
  // The layer resistivities again, and the TDEM rows of calc's Jacobian columns.
  virtual bool AddTEMSensitivities(ResForwardInvers& calc, std::string& message) = 0;
  // The stations' calculated data kept before a trial step and put back when the step
  // is not taken, so that they stay those of the model.
  virtual void SaveTEMResponses() = 0;
  virtual void RestoreTEMResponses(ResForwardInvers& calc) = 0;
};

}  // namespace qv
