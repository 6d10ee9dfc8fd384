#pragma once

#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"

// How the open path and the data preparation reach the main window: the window's
// answers to ImportContext and PrepareHost, each a thin call into TMainForm.
namespace qv {

class TMainForm;

class MainFormHosts : public PrepareHost, public PrepareDataContext {
 public:
  explicit MainFormHosts(TMainForm& form);

  // ---- ImportContext
  std::string LocalText(std::string_view id, std::string_view english) const override;
  void ShowStatus(int panel, std::string_view text) override;
  int ModelCellCount() const override;
  void StoreSectionScales() override;
  void ClearForNewLoad() override;
  void SetResistivityMode() override;
  void FillChannelCombo() override;
  void ClearPseudoSectionLimits() override;
  void RunMeshConstructor(bool first, bool second) override;
  void SetCaption(std::string_view caption) override;
  void DrawData(bool observed) override;
  void RefreshModelView() override;
  void RepaintModelSection() override;
  void RefreshPseudoSections() override;
  void ShowProjectModel(const arofcomplexM& topography) override;

  // ---- PrepareHost
  void MarkDataPanesForRebuild() override;
  void LeaveSpecialModes(bool clearPolygonModel) override;

 private:
  TMainForm& form_;
};

}  // namespace qv
