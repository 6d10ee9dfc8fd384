// "Options" > "Import/Export": the data set as soundings for the 1D program ("Convert
// to VES (Tollimar)") and the model parts moved as text ("Model parts": selections and
// 1D logs). The work is in dataio/ and presentation/; here the menus, the dialogs, the
// range band on the model chart and the redraw.

#include "mainwindow/ui/model_part_menus.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "dataio/text_filters.h"
#include "dataio/ui/tollimar_export_window.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "platform/chart/color_band_tool.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/model_parts.h"
#include "presentation/parameter_grids.h"
#include "presentation/sounding_rows.h"
#include "presentation/ui/min_max_form.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Model-part files are a few lines per cell or row; anything far larger is not one.
constexpr std::streamoff kLargestPartFile = 64 << 20;

// Opened at its end, so tellg gives the size before anything is read. No value comes back when the
// file does not open or exceeds 64 << 20 = 67108864 bytes; an empty file gives an empty string,
// which is left to the parsers to turn down.
std::optional<std::string> ReadPartFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kLargestPartFile) return std::nullopt;
  // The stream still stands at the end after the size query; without the step back the iterators
  // would read nothing.
  in.seekg(0);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The form is the QObject parent and so owns this object, which keeps the reference form_ valid
// for as long as the handlers can run. Each connection names this object as its context and ends
// with it.
TModelPartMenus::TModelPartMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ModelPartMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  ConverttoTollimar1 = AddItem(importExport, "ConverttoTollimar1", "Convert to VES (Tollimar)");
  QMenu* parts = SubMenu(importExport, "Modelparts1", "Model parts");
  Saveselection1 = AddItem(parts, "Saveselection1", "Save selection");
  Saveselection1->setToolTip("Save selected part of model(mesh mode) to text file.");
  Loadselection1 = AddItem(parts, "Loadselection1", "Load selection");
  Loadselection1->setToolTip("Load selection from text file(mesh mode)");
  Extract1d1 = AddItem(parts, "Extract1d1", "Extract 1d log");
  Extract1d1->setToolTip("Export 1D model for specified  position to text file.");
  Load1dlog1 = AddItem(parts, "Load1dlog1", "Load 1d log");
  Load1dlog1->setToolTip("Import and build in 1D log file to current model.");
  connect(ConverttoTollimar1, &QAction::triggered, this, [this] { ConverttoTollimar1Click(); });
  connect(Saveselection1, &QAction::triggered, this, [this] { Saveselection1Click(); });
  connect(Loadselection1, &QAction::triggered, this, [this] { Loadselection1Click(); });
  connect(Extract1d1, &QAction::triggered, this, [this] { Extract1d1Click(); });
  connect(Load1dlog1, &QAction::triggered, this, [this] { Load1dlog1Click(); });
}

// ---- Soundings

void TModelPartMenus::ConverttoTollimar1Click() {
  // A null or differently typed window gives null here, and the command then ends without touching
  // any data.
  auto* window = qobject_cast<TForm5*>(ProgramWindow("TForm5"));
  if (!window) return;
  // The rows are replaced, not added to: a second use must not count every reading
  // twice.
  window->Rows = SoundingRowsOfDataSet(form_.data.Sources, form_.view.ParamMode, form_.raw.HasIP);
  // The window gets everything it works on before it is shown: rows, electrodes, relief and the
  // context with the model. A new input of the export has to be set before the modal call below.
  window->Electrodes = form_.data.Electrodes;
  window->TopoPoints = form_.raw.TopoPoints;
  SoundingFileContext& c = window->Context;
  c.HasIP = form_.raw.HasIP;
  c.WaterValue = form_.raw.WaterLevel;
  c.GeoCoords = form_.raw.GeoCoords;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  // The context belongs to the window and may still hold the model of an earlier use. Clearing it
  // first means that a data set without a mesh model, or without IP, leaves no old nodes or
  // polarizability behind.
  c.Model = {};
  if (section.LastColumn >= 0) {
    c.Model.XNodes = CopyDoubles(section.XNodes);
    c.Model.ZNodes = CopyDoubles(section.ZNodes);
    c.Model.Rho = ParameterGrid(section, form_.view.ParamMode, kResistivity);
    if (form_.raw.HasIP) c.Model.Eta = ParameterGrid(section, form_.view.ParamMode, kPolarizability);
  }
  // The page is worked out from the rows stored above, so this has to follow their replacement.
  window->SetPage(SoundingPageOfRows(window->Rows, form_.raw.WaterLevel));
  if (form_.ShowModalWindow) form_.ShowModalWindow(*window);
}

// ---- Selections

void TModelPartMenus::Saveselection1Click() {
  if (!HasMeshModel()) return;
  // Nothing selected: said before a file name is asked for.
  const std::string text = SelectionText(*form_.TModelSection2d1);
  if (text.empty()) {
    platform::ShowMessage(
        "No cell of the model is selected: select the part to save on the model section first.",
        platform::MessageKind::Warning);
    return;
  }
  // The last field tells the two kinds of dialog apart: true in the two commands that write a
  // file, false in the two that read one. An unset dialog function counts as a cancelled dialog.
  TMainForm::ModelFileDialog dialog{"Selection files (*.sel)", 1, {}, true};
  if (!form_.RunModelFileDialog || !form_.RunModelFileDialog(form_, dialog)) return;
  platform::WriteFileReplacing(ChangeExtension(dialog.fileName, ".sel"), text);
}

// The change flag and the redraw come only after LoadSelectionText has reported at least one
// fitting cell. An unreadable file and a file without such a cell get separate messages, and both
// leave the flag as it was.
void TModelPartMenus::Loadselection1Click() {
  if (!HasMeshModel()) return;
  TMainForm::ModelFileDialog dialog{"Selection files (*.sel)", 1, {}, false};
  if (!form_.RunModelFileDialog || !form_.RunModelFileDialog(form_, dialog)) return;
  const std::optional<std::string> text = ReadPartFile(dialog.fileName);
  if (!text) {
    platform::ShowMessage("The selection file " + dialog.fileName + " cannot be read.",
                          platform::MessageKind::Error);
    return;
  }
  if (LoadSelectionText(*form_.TModelSection2d1, *text) == 0) {
    platform::ShowMessage("The selection file " + dialog.fileName +
                              " holds no cell that fits the model (lines of a column, a row "
                              "and a value); nothing was changed.",
                          platform::MessageKind::Warning);
    return;
  }
  form_.flags.ModelChanged = true;
  form_.RefreshModelView();
}

// LastColumn is an index, so 0 already means a model with one column and only a negative value
// means none. The callers test this before they open any dialog.
bool TModelPartMenus::HasMeshModel() const {
  if (form_.TModelSection2d1->LastColumn >= 0) return true;
  platform::ShowMessage("There is no mesh model: build or load a model first.",
                        platform::MessageKind::Warning);
  return false;
}

// ---- 1D logs

namespace {

// The model chart shown: the model section, or the contour view in its place.
platform::Chart& ShownModelChart(TMainForm& form) {
  // Without a pane, or with any other page in front, the model section is taken, so the caller
  // always gets a chart to draw the band on.
  if (form.ModelPane && form.ModelPane->currentWidget() == form.PseudoSection2d3)
    return *form.PseudoSection2d3;
  return *form.TModelSection2d1;
}

}  // namespace

// Called once when the band is made and again at each edit in the range dialog. Outside that
// dialog LogBand is null and nothing happens. While a field holds no number, for instance when it
// has just been emptied, the band stays at its last range.
void TModelPartMenus::SyncLogBand() {
  auto* range = qobject_cast<Tmmfrm*>(ProgramWindow("Tmmfrm"));
  if (!LogBand || !range) return;
  const double a = StrToValue(range->Edit1->text().toStdString());
  const double b = StrToValue(range->Edit2->text().toStdString());
  if (a == NoValue || b == NoValue) return;
  LogBand->SetRange(a, b);
}

namespace {

// The range dialog with the band over the shown model chart; false when cancelled or
// when a field holds no number.
bool AskLogRange(TMainForm& form) {
  // The dialog is borrowed: its title, fields and notification are set for this use, the band and
  // two connections live only while it is open, and the answer is read from the fields afterwards.
  // form.ModelPartMenus1 must already be set, since the band and the range are kept there.
  auto* range = qobject_cast<Tmmfrm*>(ProgramWindow("Tmmfrm"));
  if (!range || !TMainForm::ShowModalWindow) return false;
  platform::Chart& chart = ShownModelChart(form);
  const platform::ChartAxis& axis = chart.BottomAxis();
  // Both fields start at the middle of the visible axis, so an axis from 0 to 300 m puts 150 in
  // each and the band begins without width where the user is looking.
  const std::string centre = FormatValue((axis.Minimum() + axis.Maximum()) / 2.0, 1, false);
  range->setWindowTitle("Set min/max distanse, m");
  range->Edit1->setText(QString::fromStdString(centre));
  range->Edit2->setText(QString::fromStdString(centre));
  // The band is kept in the menu object because SyncLogBand finds it there; it has to exist before
  // the first call of that method.
  form.ModelPartMenus1->LogBand = new platform::ChartColorBandTool(&chart, platform::AxisPosition::Bottom);
  form.ModelPartMenus1->LogBand->Transparency = 50;
  form.ModelPartMenus1->SyncLogBand();
  const auto follow = [&form] { form.ModelPartMenus1->SyncLogBand(); };
  // textEdited reports typing only, not setText, which is why the starting position needed its own
  // SyncLogBand call above.
  const QMetaObject::Connection c1 = QObject::connect(range->Edit1, &QLineEdit::textEdited, follow);
  const QMetaObject::Connection c2 = QObject::connect(range->Edit2, &QLineEdit::textEdited, follow);
  // Another opener's notification must not hear the distances.
  const std::function<void(Tmmfrm&)> kept = std::exchange(range->OnMinMaxChange, nullptr);
  // The window may carry the result of an earlier use. Starting from Rejected makes a modal call
  // that sets no result count as cancelled.
  range->setResult(QDialog::Rejected);
  TMainForm::ShowModalWindow(*range);
  // The clean-up runs before the result is looked at, so a cancelled dialog also gives back the
  // notification and loses its band.
  range->OnMinMaxChange = kept;
  // These connections have no receiver object to end them; left in place they would last as long
  // as the fields and add up with each use of the same window.
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  delete form.ModelPartMenus1->LogBand;
  // SyncLogBand tests this pointer, so it must not keep pointing at the deleted band. The chart is
  // then redrawn without it.
  form.ModelPartMenus1->LogBand = nullptr;
  chart.Invalidate();
  if (range->result() != QDialog::Accepted) return false;
  const double a = StrToValue(range->Edit1->text().toStdString());
  const double b = StrToValue(range->Edit2->text().toStdString());
  if (a == NoValue || b == NoValue) {
    platform::ShowMessage("The distances \"" + range->Edit1->text().toStdString() + "\" and \"" +
                              range->Edit2->text().toStdString() + "\" are not both numbers.",
                          platform::MessageKind::Warning);
    return false;
  }
  // Reached only with an accepted dialog and two numbers; otherwise the range of the previous use
  // stays.
  form.ModelPartMenus1->LogRange = {a, b};
  return true;
}

}  // namespace

namespace {

std::string RangeText(const std::pair<double, double>& range) {
  return FormatValue(range.first, 1, true) + " and " + FormatValue(range.second, 1, true) + " m";
}

}  // namespace

// Works on LogRange as the last range dialog left it. An empty text means that the distances do
// not both lie on the model, and then no file is created or replaced.
void TModelPartMenus::ExtractLog(const std::string& fileName) {
  const std::string text = ExtractLogText(*form_.TModelSection2d1, LogRange.first, LogRange.second);
  if (text.empty()) {
    platform::ShowMessage("The distances " + RangeText(LogRange) +
                              " do not both lie on the model; " + fileName + " was not written.",
                          platform::MessageKind::Warning);
    return;
  }
  platform::WriteFileReplacing(fileName, text);
}

// True only when values from the log have gone into the model, whose cells are then redrawn. The
// history state, the change flag and the full refresh are left to the caller.
bool TModelPartMenus::LoadLog(const std::string& fileName) {
  const std::optional<std::string> text = ReadPartFile(fileName);
  if (!text) {
    platform::ShowMessage("The 1D log " + fileName + " cannot be read.",
                          platform::MessageKind::Error);
    return false;
  }
  if (!LoadLogText(*form_.TModelSection2d1, *text, LogRange.first, LogRange.second)) {
    platform::ShowMessage("The 1D log " + fileName + " gives no model row a value between " +
                              RangeText(LogRange) +
                              " (lines of four numbers with a positive value, distances on the "
                              "model); nothing was changed.",
                          platform::MessageKind::Warning);
    return false;
  }
  form_.TModelSection2d1->DrawCells();
  return true;
}

// The range is asked before the file name, and AskLogRange passes it on through LogRange, not as
// an argument. Cancelling either dialog writes nothing.
void TModelPartMenus::Extract1d1Click() {
  if (!HasMeshModel() || !AskLogRange(form_)) return;
  TMainForm::ModelFileDialog dialog{"Text files (*.txt)", 1, {}, true};
  if (!form_.RunModelFileDialog || !form_.RunModelFileDialog(form_, dialog)) return;
  ExtractLog(ChangeExtension(dialog.fileName, ".txt"));
}

void TModelPartMenus::Load1dlog1Click() {
  if (!HasMeshModel() || !AskLogRange(form_)) return;
  TMainForm::ModelFileDialog dialog{"Text files (*.txt)", 1, {}, false};
  if (!form_.RunModelFileDialog || !form_.RunModelFileDialog(form_, dialog)) return;
  if (!LoadLog(dialog.fileName)) return;
  // Saved after the log has been built in, so the state recorded is the changed model; a load that
  // fails returns above and adds no state.
  form_.TModelSection2d1->SaveHistoryState();
  form_.flags.ModelChanged = true;
  form_.RefreshModelView();
}

}  // namespace qv
