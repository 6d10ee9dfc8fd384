// The main window's settings: the close query, which writes section "common" and the
// view state of the charts, the axis and colour-scale settings strings, and the
// recent-files menu.

#include <exception>

#include "engine/res_forward_invers.h"
#include "mainwindow/axis_settings.h"
#include "mainwindow/common_settings.h"
#include "mainwindow/language.h"
#include "mainwindow/model_section_transfer.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "platform/chart/axis_text.h"
#include "platform/chart/series_style_text.h"
#include "platform/messages.h"
#include "platform/settings_file.h"
#include "platform/sha256.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

constexpr const char* kModelSectionKey = "\\Software\\Quarvelin\\ModelSection";
constexpr const char* kPseudoSectionKey = "Quarvelin_ps";
constexpr const char* kAllAxesKey = "Quarvelin_allaxises";

std::string AutomaticAxis(const std::string& text) {
  return platform::AutomaticAxisText(text, platform::AxisPosition::Left);
}

// The four axes of a chart under `name` + "_axes".
void WriteAxes(platform::SettingsFile& file, const std::string& name,
               const platform::Chart& chart) {
  const std::string section = name + "_axes";
  using platform::AxisPosition;
  file.WriteString(section, "left", platform::AxisToText(chart.Axis(AxisPosition::Left)));
  file.WriteString(section, "right", platform::AxisToText(chart.Axis(AxisPosition::Right)));
  file.WriteString(section, "top", platform::AxisToText(chart.Axis(AxisPosition::Top)));
  file.WriteString(section, "bottom", platform::AxisToText(chart.Axis(AxisPosition::Bottom)));
}

// The style of a series under `name` + "_serie", key "ser_" + the series' name.
void WriteSeries(platform::SettingsFile& file, const std::string& name,
                 const platform::ChartSeries* series) {
  if (!series) return;
  file.WriteString(name + "_serie", "ser_" + series->objectName().toStdString(),
                   platform::SeriesStyleToText(*series));
}

}  // namespace

// ---- Closing

bool TMainForm::ConfirmSaveChanges() {
  if (!savedWorkDigest_.empty() && WorkDigest() == savedWorkDigest_) return true;
  return qv::ConfirmSaveChanges(flags, 0, SaveDialog1, SaveProjectCommand,
                                LocalText("IDS_461", "Save changes to project?"));
}

std::string TMainForm::WorkDigest() {
  // The digest is of the work a save would write now: the model section's cells and the
  // polygons are taken into the state first. The views' scales are not taken from the
  // charts (taking them sets the twin views' limits), so a digest changes nothing on screen.
  TakeModelSection(*TModelSection2d1, *this);
  if (TPolygonModeMenus* polygons = PolygonModeMenus1) polygons->StoreIntoState();
  const std::vector<unsigned char> project = WriteProject(*this, ProjectWriteContext{});
  return platform::Sha256Hex(
      std::string_view(reinterpret_cast<const char*>(project.data()), project.size()));
}

void TMainForm::MarkWorkSaved() {
  savedWorkDigest_ = WorkDigest();
}

void TMainForm::ClearSavedWork() {
  savedWorkDigest_.clear();
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  CanClose = true;
  // The user stops a running inversion first.
  if (InversionRunning || (ForwardInvers && ForwardInvers->busy)) {
    CanClose = false;
    return;
  }
  if (!ConfirmSaveChanges()) {
    CanClose = false;
    return;
  }
  // After "Clear settings" the file stays deleted: the restarted program starts afresh.
  if (SettingsCleared) return;
  StoreSectionScales();
  // The settings written are those of the resistivity view.
  const bool switched = view.ParamMode == 1;
  if (switched) SwitchParameter(0, false);

  Common.LastPath = OpenDialog1.fileName;
  Common.FilterIndex = OpenDialog1.filterIndex;
  Common.optimdf = inversionMenus.optimdf;
  Common.facdec = inversionMenus.facdec;
  Common.msolver = inversionMenus.msolver;
  Common.l2smooth1 = inversionMenus.l2smooth1;
  SaveCommonSettings(options_.settingsFileName, options_.privateSettingsFileName, *this, Common,
                     Language);

  // A view state that cannot be written does not keep the window open.
  try {
    SaveChartViewState();
  } catch (const std::exception&) {
  }
  CanClose = true;
  if (switched) SwitchParameter(1, false);
}

void TMainForm::SaveChartViewState() {
  TModelSection2d1->SaveColorScaleSettings(kModelSectionKey);
  PseudoSection2d1->SaveColorScaleSettings(kPseudoSectionKey);
  SaveCurvePlotterSettings();
  SaveAxisSettings(kAllAxesKey);

  platform::SettingsFile file(options_.settingsFileName);
  WriteAxes(file, "ps_axi", *PseudoSection2d1);
  WriteAxes(file, "ms_axi",
            display.ModelType == 1 ? static_cast<const platform::Chart&>(*TModelSection2d1)
                                   : static_cast<const platform::Chart&>(*PseudoSection2d3));
  WriteSeries(file, "Quarvelin_stser", PseudoSection2d1->StationSeries);
  WriteSeries(file, "Quarvelin_elec", PseudoSection2d1->MarkerSeries);
  WriteSeries(file, "Quarvelin_grdser",
              (flags.HasData ? PseudoSection2d1 : PseudoSection2d2)->PointSeries);
  WriteSeries(file, "Quarvelin_mgrdser", PseudoSection2d3->PointSeries);
  WriteSeries(file, "Quarvelinp_zarser", ModelPointSeries);
  file.Save();
}

// ---- Axis and colour-scale settings strings

void TMainForm::prepaxises() {
  NormalizeScaleTexts(scales, &AutomaticAxis);
  // No imported-data series exists on the calculated-data section to be dropped.
  for (platform::Chart* chart :
       std::initializer_list<platform::Chart*>{TModelSection2d1, PseudoSection2d3}) {
    chart->LeftAxis().SetAutomatic(true);
    chart->BottomAxis().SetAutomatic(true);
  }
  PseudoSection2d3->UserLimits = false;
  if (TModelSection2d1->Zoomed()) TModelSection2d1->UndoZoom();
  for (platform::Chart* chart : std::initializer_list<platform::Chart*>{
           PseudoSection2d1, PseudoSection2d2, PseudoSection2d3, TModelSection2d1}) {
    chart->Invalidate();
    chart->update();
  }
}

void TMainForm::SaveAxisSettings(const std::string& section) {
  prepaxises();
  platform::SettingsFile file(options_.settingsFileName);
  WriteAxisSettings(file, section, scales, &AutomaticAxis);
  file.Save();
}

// ---- Recent files

void TMainForm::CreateRecentFilesMenu() {
  FileMenuOpens1 = new TFileMenuOpens(options_.settingsFileName, this);
  FileMenuOpens1->setObjectName("FileMenuOpens1");
  FileMenuOpens1->SetRegPath("\\Software\\Quarvelin\\Files");
  FileMenuOpens1->SetMenus(Recent1);
  FileMenuOpens1->SetOnAction([this](const std::string& path) { FileMenuOpens1Action(path); });
  FileMenuOpens1->SetNumbers(5);
}

void TMainForm::FileMenuOpens1Action(const std::string& path) {
  OpenDialog1.filterIndex = 1;
  OpenData(path);
}

}  // namespace qv
