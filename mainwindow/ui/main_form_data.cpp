// The data panes of the main window: opening data files, the redraws of the data and
// model panes, the stored scales and picking (the work is the presentation's).

#include <QComboBox>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "mainwindow/axis_settings.h"
#include "mainwindow/config_file.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/data_editor_link.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "platform/chart/cursor_tool.h"
#include "presentation/record_picking.h"
#include "presentation/ui/data_panes.h"
#include "presentation/ui/model_view.h"
#include "presentation/ui/record_highlight.h"
#include "presentation/ui/section_scales_view.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

int TMainForm::OpenData(const std::string& fileName) {
  return OpenData(std::vector<std::string>{fileName});
}

int TMainForm::OpenData(const std::vector<std::string>& files) {
  if (files.empty()) return readresult::Failed;
  const std::string& fileName = files.front();
  OpenDialog1.files = files;
  OpenDialog1.fileName = fileName;
  OpenDialog1.shownNames.clear();
  ImportSession session{raw, OpenDialog1, *hosts_};
  ReaderRegistry readers = ReadersWithProject(*this);
  // A configuration file is accepted and ends the open silently: it changes no setting.
  readers.Set(ReaderId::Configuration, [](ImportSession&, const std::string& name) {
    LoadConfiguration(name);
    return readresult::Failed;
  });
  const int code = qv::OpenData(session, readers, fileName);
  // A project saved with polarisability shown shows it again (not in a batch run, whose
  // script chooses the parameter). Its file holds the IP response computed before the
  // save: the switch needs no forward run.
  if (code == readresult::Project && view.ProjectParamMode == 1 && raw.HasIP && flags.HasModel &&
      flags.ScriptMode != 2)
    ShowSavedParameter();
  // What was just opened is what its file holds: nothing to save until the user changes it.
  if (code == readresult::Project || code == readresult::Data ||
      code == readresult::DataAndModel)
    MarkWorkSaved();
  return code;
}

void TMainForm::ShowSavedParameter() {
  // As "Polarizability mode" does, except that what resistivity keeps is what the file
  // just gave (its scales and settings records), not taken again from the views, and that
  // the file holds the IP response computed before the save: no forward run.
  IPForwardPending = false;
  StoreChannel(channels.ActiveChannel);
  setEnabled(false);
  SwitchMode(1);
  LoadParameterSettings(1);
}

void TMainForm::Timer1Timer() {
  Timer1->stop();
  int code = readresult::Failed;
  if (const auto file = CommandLineDataFile(options_.arguments)) {
    OpenDialog1.filterIndex = openfilter::OwnData;
    code = OpenData(*file);
    FileMenuOpens1->AddFile(*file);
  }
  emit CommandLineOpenDone(code);
}

void TMainForm::Openfile1Click() {
  SpeedButton1Click();
}

void TMainForm::DrawData(bool observed, bool keepCurves) {
  qv::DrawData(*this, Panes, observed, keepCurves);
  if (observed) DataEditorSeesDataChange(*this);
}

void TMainForm::SyncCalculatedSection() {
  qv::SyncCalculatedSection(*this, Panes);
}

int TMainForm::ObservedPointCount() const {
  return PseudoSection2d1->PointCount - 1;
}

void TMainForm::RefreshModelView() {
  ShowModelViewChart();
  if (GraphicsOptionMenus1) GraphicsOptionMenus1->ApplyAxisBehind();
  qv::RefreshModelView(*this, Panes, *hosts_);
}

void TMainForm::StoreSectionScales() {
  qv::StoreSectionScales(*this, Panes);
}

void TMainForm::RestoreSectionScales() {
  qv::RestoreSectionScales(*this, Panes);
}

void TMainForm::InitDefaultSectionScales() {
  qv::InitDefaultSectionScales(*this, Panes, options_.settingsFileName);
  // The strings kept at close are not read back: every start has the default scales.
  LoadAxisSettings("Quarvelin_allaxises");
  prepaxises();
}

void TMainForm::TwinSectionChanged(TPseudoSection2d& sender) {
  qv::TwinSectionChanged(*this, Panes, sender);
}

void TMainForm::psmm(TPseudoSection2d& section) {
  ShowStatus(1, section.CursorText);
  ShowStatus(3, section.CursorValueText);
}

// ---- Picking

void TMainForm::ShowRecordGraph(int source, int receiver, bool withDecay) {
  qv::ShowRecordGraph(*this, Panes, source, receiver, withDecay,
                      [this](int s, int r) { Drawdecay(s, r, true, false); });
}

void TMainForm::ShowRecordGraphAt(int source, int receiver, bool withDecay) {
  qv::ShowRecordGraphAt(*this, Panes, source, receiver, withDecay,
                        [this](int s, int r) { Drawdecay(s, r, true, false); });
}

void TMainForm::MarkRecordElectrodes(int source, int receiver) {
  qv::MarkRecordElectrodes(*this, Panes, source, receiver);
}

void TMainForm::CalcEtaAO(int source, int receiver) {
  qv::CalcEtaAO(*this, source, receiver, ComboBox1a->currentIndex() == 0);
}

void TMainForm::PseudoSection2d1MouseDown(QMouseEvent& event) {
  if (!(event.modifiers() & Qt::AltModifier)) return;
  const bool left = event.button() == Qt::LeftButton;
  if (!left && event.button() != Qt::RightButton) return;
  const double radius = ObservedCursor->Size > 0 ? ObservedCursor->Size : 10;
  if (EditWeightsAt(*this, Panes, event.position(), radius, left,
                    event.modifiers() & Qt::ControlModifier) > 0)
    DrawData(true, true);
  ObservedCursor->Active = true;
  PseudoSection2d1->update();
}

void TMainForm::FormKeyUp() {
  if (!ObservedCursor->Active) return;
  ObservedCursor->Active = false;
  PseudoSection2d1->update();
}

void TMainForm::msmm() {
  ShowStatus(1, TModelSection2d1->PositionText);
  ShowStatus(3, TModelSection2d1->ValueText);
  ShowStatus(4, TModelSection2d1->ModeText);
}

}  // namespace qv
