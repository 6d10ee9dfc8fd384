// The data pane of the main window: opening data files and drawing the data sets as
// pseudosections.

#include <QFileDialog>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTimer>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The value a data pane shows for receiver r of record s: the observed pane the
// apparent value (DataType 0) or the resistance (1); the lower pane the calculated
// value, the misfit in percent or the weight (AddDataType 0, 1, 2). NoValue where there
// is none.
double PaneValue(const source& s, int r, bool observed, int dataType, int addDataType) {
  auto at = [r](const arofdoubleM& a) { return r < a.Length() ? a[r] : NoValue; };
  const double obs = at(dataType == 1 ? s.resObs : s.appObs);
  if (observed) return obs;
  if (addDataType == 2) return at(s.weight);
  const double calc = dataType == 1 ? at(s.dvCalc) : at(s.appCalc);
  if (addDataType == 0) return calc;
  if (obs == NoValue || calc == NoValue || obs == 0.0) return NoValue;
  return 100.0 * (calc - obs) / obs;
}

}  // namespace

int TMainForm::OpenData(const std::string& fileName) {
  OpenDialog1.files = {fileName};
  OpenDialog1.fileName = fileName;
  ImportSession session{raw, OpenDialog1, *hosts_};
  return qv::OpenData(session, ReadersWithProject(*this), fileName);
}

void TMainForm::Timer1Timer() {
  Timer1->stop();
  int code = readresult::Failed;
  if (const auto file = CommandLineDataFile(options_.arguments)) {
    OpenDialog1.filterIndex = openfilter::OwnData;
    code = OpenData(*file);
  }
  emit CommandLineOpenDone(code);
}

void TMainForm::Openfile1Click() {
  // The open dialog: the program's filters, the last folder and filter.
  QStringList filters;
  for (const OpenFilter& f : OpenDialogFilters()) {
    QString patterns =
        QString::fromUtf8(f.patterns.data(), static_cast<qsizetype>(f.patterns.size()));
    patterns.replace(';', ' ');
    filters << QString("%1 (%2)").arg(QString::fromUtf8(f.text.data(), f.text.size()), patterns);
  }
  QString selected = filters.value(OpenDialog1.filterIndex - 1, filters.value(0));
  const QString name = QFileDialog::getOpenFileName(
      this, "Open data file", QString::fromStdString(OpenFolder), filters.join(";;"), &selected);
  if (name.isEmpty() || !ConfirmSaveChanges()) return;
  OpenDialog1.filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
  if (OpenDialog1.filterIndex < 1) OpenDialog1.filterIndex = openfilter::OwnData;
  OpenFolder = QFileInfo(name).absolutePath().toStdString();
  OpenData(name.toStdString());
}

void TMainForm::DrawData(bool observed) {
  TPseudoSection2d& section = observed ? *PseudoSection2d1 : *PseudoSection2d2;
  const int pane = observed ? 0 : 1;
  section.PointCount = 1;
  const bool shows = observed ? flags.HasData : flags.HasModel;
  bool allPositive = true;
  if (shows) {
    const int every = std::max(view.DisplayEveryN, 1);
    int datum = 0;
    for (const source& s : data.Sources)
      for (int r = 0; r < ReceiverCount(s) && r < s.receivers.Length(); ++r, ++datum) {
        if (datum % every != 0) continue;
        const grpar& g = s.receivers[r];
        const double z = display.PsZAxis == 0 ? g.pseudoDepth : g.spacing;
        const double value = PaneValue(s, r, observed, display.DataType, display.AddDataType);
        if (z == NoValue || value == NoValue || !std::isfinite(z) || !std::isfinite(value))
          continue;
        allPositive &= value > 0.0;
        section.AddPoint(g.pseudoX, z, value, false);
      }
  }
  const bool resistivity = view.ParamMode == 0;
  if (!observed && display.AddDataType == 1) {
    section.ColorBarTitle = "%";
  } else if (!observed && display.AddDataType == 2) {
    section.ColorBarTitle = "weight";
  } else {
    section.ColorBarTitle = !resistivity ? "%" : display.DataType == 1 ? "Ohm" : "Ohm.m";
  }
  section.LogScale = resistivity && allPositive && (observed || display.AddDataType == 0);
  section.SmoothMode = true;
  // A new set of points needs a new triangulation; the same points take new values.
  const bool full =
      display.PseudoSectionRebuild[pane] || section.PointSeries->Count() != section.PointCount - 1;
  section.RebuildSection(full);
  display.PseudoSectionRebuild[pane] = false;
  section.UpdateColorScaleLimits();
  section.RefreshPoints();
  section.update();
}

int TMainForm::ObservedPointCount() const {
  return PseudoSection2d1->PointCount - 1;
}

void TMainForm::RefreshModelView() {
  ShowModelViewChart();
  if (TModelSection2d1->LastColumn >= 0) TModelSection2d1->RepaintImage();
  TModelSection2d1->update();
}

// The presentation keeps the axis and colour scales of each data type and parameter;
// until it does, every section keeps its own between views.
void TMainForm::StoreSectionScales() {}

void TMainForm::RestoreSectionScales() {}

void TMainForm::msmm() {
  ShowStatus(1, TModelSection2d1->PositionText);
  ShowStatus(3, TModelSection2d1->ValueText);
  ShowStatus(4, TModelSection2d1->ModeText);
}

}  // namespace qv
