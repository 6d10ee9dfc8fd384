// Imports that bring other tables beside the program's own files: any column table or
// spreadsheet ("Import data from text/excel"), the raw files of field instruments
// (Options > Import/Export > Import RAW data) and other models and curves as overlays
// ("Import model/data").

#include "mainwindow/ui/raw_import_menus.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/column_import.h"
#include "dataio/readers/electrotest_import.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "dataio/ui/spreadsheet_sheet.h"
#include "dataio/ui/switch_import_window.h"
#include "dataio/ui/text_import_window.h"
#include "dataio/value_questions.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/imported_model_form.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/settings_file.h"
#include "presentation/mod2d_reader.h"
#include "presentation/model_interpolation.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

std::string ChooseFile(TMainForm& form, const char* caption, const char* filter) {
  // A cancelled dialog gives an empty string, which the callers take as "do nothing".
  return QFileDialog::getOpenFileName(&form, caption, {}, filter).toStdString();
}

// The name serves twice: as the object name of the curve and as the settings key under which its
// style is kept.
constexpr const char* kImportSeriesName = "Quarvelin_impser";
constexpr const char* kImportSeriesSection = "Quarvelin_impser_serie";

// The colour-bar title of an imported parameter.
std::string ImportTitle(const std::string& name) {
  // In the symbol font the letters s, r, h and c show as sigma, rho, eta and chi. The small m
  // after them is common to all titles, and an unlisted name appears as it stands.
  if (name == "vel") return "<font name=arial>V<font name=arial size=-3>m";
  if (name == "grav") return "<font name=symbol>s<font name=arial size=-3>m";
  if (name == "rho") return "<font name=symbol>r<font name=arial size=-3>m";
  if (name == "eta") return "<font name=symbol>h<font name=arial size=-3>m";
  if (name == "mag") return "<font name=symbol>c<font name=arial size=-3>m";
  return "<font name=arial>" + name + "<font name=arial size=-3>m";
}

}  // namespace

// The file question goes through this pointer, so it can be replaced without touching the menu
// handlers that call it.
std::string (*TRawImportMenus::AskImportFileName)(TMainForm&, const char*, const char*) = &ChooseFile;

void RegisterRawImportWindows() {
  RegisterWindowFactory("Texpdfrm", [] { return new Texpdfrm; });
  RegisterWindowFactory("Tcomfrm", [] { return new Tcomfrm; });
}

TRawImportMenus::TRawImportMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("RawImportMenus1");
  QMenu* file = BarMenu(form_.menuBar(), "File1", "File");
  Importdatafromtext1 = AddItem(file, "Importdatafromtext1", "Import data from text/excel");
  Importdata1 = AddItem(file, "Importdata1", "Import model/data");
  Removeimport1 = AddItem(file, "Removeimport1", "Remove model/data");
  // The item's state is brought up to date each time the File menu opens, since a model can come
  // or go in between.
  connect(file, &QMenu::aboutToShow, this, [this] { Removeimport1->setEnabled(form_.flags.HasModel); });
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  QMenu* raw = SubMenu(importExport, "ImportRAWdata1", "Import RAW data");
  ELECTROTEST1 = AddItem(raw, "ELECTROTEST1", "ELECTROTEST");
  COMx64ERAMULTIMAX1 = AddItem(raw, "COMx64ERAMULTIMAX1", "COMx64, POLARES");
  ERAMULTIMAX1 = AddItem(raw, "ERAMULTIMAX1", "ERAMULTIMAX");
  connect(Importdatafromtext1, &QAction::triggered, this, [this] { Importdatafromtext1Click(); });
  connect(Importdata1, &QAction::triggered, this, [this] { Importdata1Click(); });
  connect(Removeimport1, &QAction::triggered, this, [this] { Removeimport1Click(); });
  connect(ELECTROTEST1, &QAction::triggered, this, [this] { ELECTROTEST1Click(); });
  connect(COMx64ERAMULTIMAX1, &QAction::triggered, this, [this] { COMx64ERAMULTIMAX1Click(); });
  connect(ERAMULTIMAX1, &QAction::triggered, this, [this] { ERAMULTIMAX1Click(); });
}

// The common last step of the converting imports: the converted text is written to a private file
// under the given name and then opened like a data file of the program. A failed write is reported
// here and returned as Failed, so callers need no message of their own for it.
int TRawImportMenus::OpenConvertedImport(const std::string& text, const char* name) {
  std::string error;
  const std::optional<std::string> path = platform::WritePrivateFile(name, text, &error);
  if (!path) {
    platform::ShowMessage(std::string(name) + ": " + error, platform::MessageKind::Error);
    return readresult::Failed;
  }
  // The filter index has to fit the converted file, not whatever the user last chose in the open
  // dialog, so it is set before OpenData runs.
  form_.OpenDialog1.filterIndex = openfilter::OwnData;
  return form_.OpenData(*path);
}

// ---- Column tables and spreadsheets

void TRawImportMenus::Importdatafromtext1Click() {
  // The cast gives null both for a missing window and for one of another class, such as a
  // placeholder; the import then ends quietly.
  auto* dialog = qobject_cast<Texpdfrm*>(ProgramWindow("Texpdfrm"));
  if (!dialog) return;
  const std::string name =
      AskImportFileName(form_, "Import data", "Import data (*.dat *.xls *.xlsx *.csv *.txt *.xyz)");
  if (name.empty()) return;
  // The extension is compared in lower case, so "DATA.XLSX" is read as a spreadsheet. Whatever is
  // neither a spreadsheet nor .csv is loaded as text.
  const std::string extension = LowerExtension(name);
  if (extension == ".xls" || extension == ".xlsx")
    dialog->LoadSpreadsheet(name);
  else if (extension == ".csv")
    dialog->LoadCsv(name);
  else
    dialog->LoadText(name);
  if (!form_.RunModelToolDialog(*dialog)) return;
  // The conversion works on the grid and choices as the user left them, so it has to follow the
  // dialog.
  const ColumnImportText out = WriteImportText(dialog->Grid(), dialog->Choices());
  if (!out.written) {
    // Nothing of an earlier import is opened in its place.
    platform::ShowMessage("Assign the columns " + out.missing + " in the first row.",
                          platform::MessageKind::Warning);
    return;
  }
  OpenConvertedImport(out.text, "tmp.qvd");
}

// ---- Instrument files

void TRawImportMenus::ELECTROTEST1Click() {
  const std::string name = AskImportFileName(form_, "ELECTROTEST", "Excel files (*.xls)");
  if (!name.empty()) readdatafromxls(name);
}

// Goes from sheet to converted text to opened data, and stops at the first step that fails. A
// reading error and a conversion error have separate messages.
void TRawImportMenus::readdatafromxls(const std::string& fileName) {
  ImportGrid sheet;
  std::string error;
  if (!ReadSpreadsheetSheet(fileName, sheet, error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  // The spacing question is handed over as a function, so the converter decides whether and when
  // to ask it.
  const ElectrotestConversion out = ConvertElectrotestSheet(sheet, AskElectrotestSpacing);
  if (!out.converted) {
    // A conversion can stop without giving a reason; then no message is shown.
    if (!out.reason.empty())
      platform::ShowMessage(fileName + ": " + out.reason, platform::MessageKind::Error);
    return;
  }
  OpenConvertedImport(out.text, "out.qvd");
}

void TRawImportMenus::COMx64ERAMULTIMAX1Click() {
  auto* window = qobject_cast<Tcomfrm*>(ProgramWindow("Tcomfrm"));
  if (!window) return;
  window->Reset();
  // Both conditions are needed: the dialog may be accepted and still have left no text in Written
  // to open.
  if (!form_.RunModelToolDialog(*window) || window->Written.empty()) return;
  OpenConvertedImport(window->Written, "tmp.qvd");
}

void TRawImportMenus::ERAMULTIMAX1Click() {
  const std::string name = AskImportFileName(form_, "ERAMULTIMAX", "Text files (*.txt)");
  if (!name.empty()) openERAMULTIMAX1(name);
}

// Reads the text file, converts it and opens the result, with one log gathering the remarks on the
// way. The log is shown on both the unreadable and the converted path.
void TRawImportMenus::openERAMULTIMAX1(const std::string& fileName) {
  ReaderLog log(fileName);
  const std::optional<std::vector<std::string>> lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be read");
    log.Show();
    return;
  }
  const EraConversion out = ConvertEraMultimax(
      *lines, [] { return AskValueUntilValid("Set electrodes spacing", "", "1", 0, 0, false); },
      log);
  // Shown before the result is tested, so the remarks of a failed conversion reach the user too.
  log.Show();
  if (!out.converted) return;
  const int code = OpenConvertedImport(out.text, "tmp.qvd");
  // The data were opened from the private tmp.qvd, but the project should name the file the user
  // picked. This comes after the open and is left out when the open failed.
  if (code != readresult::Failed) form_.raw.DataFileName = fileName;
}

// ---- Overlays

void TRawImportMenus::Importdata1Click() {
  const std::string name =
      AskImportFileName(form_, "Import model/data", "Import data (*.dat *.mod2d *.inv *.lay)");
  if (name.empty()) return;
  const std::string extension = LowerExtension(name);
  // The extension picks the kind of overlay: .dat becomes a curve on the pseudosection, one
  // containing "lay" goes to the layered menus, and the rest, such as .mod2d and .inv, is read as
  // a 2D model.
  if (extension == ".dat") {
    DrawImportedCurve(name);
  } else if (Contains(extension, "lay")) {
    form_.LayeredMenus1->LoadLayersAsImport(name);
  } else {
    LoadModelAsImport(name);
  }
}

// Fills ImportedCurve with x in re and y in im. The old points are dropped first, so after an
// unreadable file the curve is empty.
bool TRawImportMenus::Openimportfile(const std::string& fileName) {
  ImportedCurve = arofcomplexM();
  const std::optional<std::vector<std::string>> lines = ReadTextLines(fileName);
  if (!lines) return false;
  for (const std::string& line : *lines) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    // Lines with fewer than two numbers, such as headings, are skipped, and further columns are
    // ignored: the numbers 10, 2.5 and 7 give the point (10, 2.5).
    if (n.Length() >= 2) ImportedCurve.Append({n[0], n[1]});
  }
  // A single point makes no curve, so at least two are required.
  return ImportedCurve.Length() >= 2;
}

// Replaces the drawn import curve by the one in the file. If the file gives no curve, the series
// already on the chart stays.
void TRawImportMenus::DrawImportedCurve(const std::string& fileName) {
  if (!Openimportfile(fileName)) {
    platform::ShowMessage(fileName + ": no two lines hold two numbers (x and y).",
                          platform::MessageKind::Warning);
    return;
  }
  if (auto* old = dynamic_cast<platform::LineSeries*>(ImportSeries.data())) {
    // The style must be saved before the delete, because the new series takes it over from the
    // settings below.
    KeepImportSeriesStyle(*old);
    delete old;
  }
  // Opened only now, after KeepImportSeriesStyle has saved through its own settings object, so
  // that the style read below is the latest one.
  platform::SettingsFile settings(form_.SettingsFileName());
  auto* series = new platform::LineSeries(form_.PseudoSection2d2);
  series->setObjectName(kImportSeriesName);
  // The curve is made in every plot type but is active, with its right axis, only in type 1.
  const bool graphs = form_.view.DataPlotType == 1;
  series->Active = graphs;
  form_.PseudoSection2d2->RightAxis().Visible = graphs;
  series->Pointer.visible = true;
  series->Pointer.style = platform::PointerStyle::Circle;
  series->Pointer.brush =
      platform::ChartBrush{platform::RgbColor(255, 255, 255), platform::BrushStyle::Solid};
  series->Color = platform::RgbColor(255, 0, 0);
  series->XOrder = platform::ValueOrder::None;
  series->Marks.visible = true;
  series->Marks.style = platform::MarkStyle::Label;
  series->Marks.transparent = true;
  series->Marks.font.color = platform::RgbColor(0, 0, 0);
  series->Marks.frame.visible = false;
  series->Marks.arrowLength = 0;
  series->Title = "Import";
  series->ShowInLegend = false;
  series->VertAxis = platform::AxisPosition::Right;
  // The settings so far are defaults; a kept style is applied over them, and without one they
  // stand.
  const std::string kept = settings.ReadString(kImportSeriesSection, kImportSeriesName, "");
  if (!kept.empty()) platform::SeriesStyleFromText(*series, kept);
  const QString label = QFileInfo(QString::fromStdString(fileName)).fileName();
  // Only the last point carries the file name as its label: of three points, index 2 gets it and
  // the others get an empty text.
  for (int i = 0; i < ImportedCurve.Length(); ++i)
    series->AddXY(ImportedCurve[i].re, ImportedCurve[i].im,
                  i == ImportedCurve.High() ? label : QString());
  ImportSeries = series;
  form_.PseudoSection2d2->update();
}

void TRawImportMenus::KeepImportSeriesStyle(const platform::LineSeries& series) {
  platform::SettingsFile settings(form_.SettingsFileName());
  settings.WriteString(kImportSeriesSection, kImportSeriesName,
                       platform::SeriesStyleToText(series));
  settings.Save();
}

void TRawImportMenus::Removeimport1Click() {
  // The same condition that enables the menu item; RemoveImports itself works without it.
  if (!form_.flags.HasModel) return;
  RemoveImports();
}

// An import is either the curve or a still existing model window. Entries of deleted windows are
// null and do not count, while a merely hidden window does.
bool TRawImportMenus::HasImports() const {
  if (ImportSeries) return true;
  for (const QPointer<QWidget>& window : form_.ImportedModelWindows)
    if (window) return true;
  return false;
}

// Takes away the curve and all imported model windows. The curve's style is saved before it is
// deleted, so the next import looks the same, and the right axis, shown for the curve, is hidden
// again.
void TRawImportMenus::RemoveImports() {
  if (auto* series = dynamic_cast<platform::LineSeries*>(ImportSeries.data())) {
    KeepImportSeriesStyle(*series);
    delete series;
    form_.PseudoSection2d2->RightAxis().Visible = false;
    form_.PseudoSection2d2->update();
  }
  form_.FreeImportedModelWindows();
}

// Reads the model once and opens one window per parameter in it, all with the same mesh, surface
// and outline but their own values, scale and title. Colours and smoothing come from the main
// section, so the pictures can be compared. If the file cannot be read, no window opens.
void TRawImportMenus::LoadModelAsImport(const std::string& fileName) {
  Mod2dModel model;
  std::string error;
  if (!ReadMod2dFile(fileName, model, error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  // A program name containing "mt" asks for kilometres as the target length unit.
  const bool kilometres = Contains(LowerCaseAscii(ModelProgramName()), "mt");
  const double factor = ModelLengthFactor(model.Units, kilometres);
  // Scaling has to come before the outline, surface and nodes are taken from the model, or they
  // would differ in units.
  if (factor != 1.0) ScaleModelLengths(model, factor, true);
  arofcomplexM outline;
  // Depths become negative heights, lowered by the topography shift: a depth of 5 with a shift of
  // 2 gives -7.
  for (int i = 0; i < model.Cutting.Length(); ++i)
    outline.Append({model.Cutting[i].re, -(model.Cutting[i].im + model.TopoShift)});
  const TTModelSection2d& main = *form_.TModelSection2d1;
  const QString caption = QFileInfo(QString::fromStdString(fileName)).fileName();
  for (const Mod2dParameter& p : model.Parameters) {
    TImpform* window = form_.NewImportedModelWindow(caption);
    window->ImportOutline = outline;
    TTModelSection2d& s = *window->TModelSection2d1;
    s.ScaleMode = p.IsLog ? 1 : 0;
    s.MeshVisible = false;
    s.BordersVisible = false;
    s.ColorBarTitle = ImportTitle(p.Name);
    // Only this parameter gets the main window's unit factor, so it reads in the same unit as
    // there.
    if (p.Name == "eta") s.DisplayFactor = form_.display.IPUnitFactor;
    // The order counts: ticks are completed in the copied palette, the colour table is built from
    // it, and the lookup comes after the table.
    main.Palette.AssignTo(s.Palette);
    s.Palette.EnsureTickPositions();
    s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
    s.BuildColorLookup();
    s.SmoothMode = main.SmoothMode;
    // The first lookup was built before SmoothMode was taken over, so a smooth section needs it
    // rebuilt.
    if (s.SmoothMode) s.RebuildColorLookup();
    s.HalfspaceValue = 1.0;
    s.TopoDecay = model.TopoCoefficient;
    s.ReferenceElevation = -model.TopoShift;
    arofcomplexM surface;
    // One surface point per x node, in the same heights as the outline: shift 2 and depth 1.5 give
    // -3.5. A node without a depth entry counts as depth 0, here -2.
    for (int i = 0; i < model.XNodes.Length(); ++i)
      surface.Append(
          {model.XNodes[i],
           -model.TopoShift - (i < model.SurfaceDepths.Length() ? model.SurfaceDepths[i] : 0.0)});
    s.SetMesh(model.XNodes, model.ZNodes, surface, 1.0);
    s.ScaleMin = p.ScaleMin;
    s.ScaleMax = p.ScaleMax;
    // The values are laid in after SetMesh, once the mesh they belong to is set; the clone gives
    // the section an array of its own.
    if (s.ValueLayers.Length() > 0) s.ValueLayers[0] = p.Values.Clone();
    s.ReadOnly = true;
    s.ImportedLayers = true;
    s.RepaintImage();
    window->show();
  }
  // One handler serves all import windows, as it walks the current window list at each call.
  // Setting it again on a later import changes nothing.
  form_.TModelSection2d1->OnCursorCell = [this](double xl, double xr, double ztl, double ztr, double zbl,
                                          double zbr) {
    RepeatCursorInImportWindows(xl, xr, ztl, ztr, zbl, zbr);
  };
}

// Ties the import windows to the main section's zoom, undone zoom and scrolling. The direct call
// at the end lines them up at once instead of at the next movement.
void TRawImportMenus::FollowMainSectionAxes() {
  TTModelSection2d& main = *form_.TModelSection2d1;
  const auto follow = [this] { ImportViewFollower(); };
  main.OnZoom = follow;
  main.OnUndoZoom = follow;
  main.OnScroll = follow;
  ImportViewFollower();
}

// Copies the main section's horizontal and vertical ranges to each visible import window. Deleted
// and hidden windows are passed over, so a hidden one keeps its old range until a later call finds
// it visible.
void TRawImportMenus::ImportViewFollower() {
  const TTModelSection2d& main = *form_.TModelSection2d1;
  for (const QPointer<QWidget>& w : form_.ImportedModelWindows) {
    auto* window = qobject_cast<TImpform*>(w.data());
    if (!window || !window->isVisible()) continue;
    TTModelSection2d& s = *window->TModelSection2d1;
    for (const auto& [to, from] : {std::pair{&s.BottomAxis(), &main.BottomAxis()},
                                   std::pair{&s.LeftAxis(), &main.LeftAxis()}}) {
      // An empty or reversed range, such as 0 to 0, is not copied, nor is one with a NaN limit;
      // that axis stays as it was.
      if (!(from->Minimum() < from->Maximum())) continue;
      // Automatic scaling is turned off first so that the axis keeps the limits given next.
      to->SetAutomatic(false);
      to->SetMinMax(from->Minimum(), from->Maximum());
    }
    s.Invalidate();
  }
}

// Passes the cell bounds on unchanged, so each visible import window marks the same place in its
// own section.
void TRawImportMenus::RepeatCursorInImportWindows(double xl, double xr, double ztl, double ztr,
                                            double zbl, double zbr) {
  for (const QPointer<QWidget>& w : form_.ImportedModelWindows) {
    auto* window = qobject_cast<TImpform*>(w.data());
    if (window && window->isVisible())
      window->TModelSection2d1->MarkLinkedCell(xl, xr, ztl, ztr, zbl, zbr);
  }
}

}  // namespace qv
