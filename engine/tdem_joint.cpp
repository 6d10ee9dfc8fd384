#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The calculation object's side of the TDEM joint terms: the term itself lives with the
// TEM calculation (engine/tem/tem_joint.cpp).
namespace qv {

void ResForwardInvers::SetupTDEMJoint() {
  if (TDEMJoint) TDEMJoint->SetupTDEMJoint(*this);
}

bool ResForwardInvers::UpdateTEMStationModels() {
  if (!TDEMJoint) return true;
  std::string message;
  if (TDEMJoint->UpdateTEMStationModels(*this, message)) return true;
  platform::ShowMessage(message, platform::MessageKind::Error);
  return false;
}

bool ResForwardInvers::AddTEMSensitivities() {
  if (!TDEMJoint) return true;
  std::string message;
  if (TDEMJoint->AddTEMSensitivities(*this, message)) return true;
  platform::ShowMessage(message, platform::MessageKind::Error);
  return false;
}

}  // namespace qv
