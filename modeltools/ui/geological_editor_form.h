#pragma once

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeltools/borehole_file.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/polygon_chart.h"
#include "modeltools/ui/polygon_chart_editing.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/background_picture.h"
#include "state/kept_models.h"

// "Geological editor": geological polygons and boundary lines drawn with the polygon
// editing tools over a picture of the main window's model section (or a picture of a
// section file), with boreholes as columns. The drawing is saved as a section file
// (picture, its corners and the polygon block), as a polygon file, or exported as a
// picture.
namespace qv {

class Tprntset;
class Tboxsetup111;
class TChartPreview;

// What the editor takes from the main window; every call is answered there.
class GeologicalEditorHost {
 public:
  virtual ~GeologicalEditorHost() = default;

  // The section the editor opens over: the model section when shown, else the contour
  // section; nothing without one.
  virtual platform::Chart* SourceSection() = 0;
  // That section's extent (left, top) .. (right, bottom).
  virtual PictureRect SourceExtent() const = 0;
  // The picture laid under the drawing: the model section's, the contour section's, or
  // one of the main window's polygon model, whichever is shown last in that order.
  virtual QImage SourcePicture() = 0;
  // The transparency (per cent) of the model section's background picture.
  virtual int BackgroundTransparency() const = 0;
  // The main window's topography (x, elevation) and its polygon chart.
  virtual arofcomplexM Topography() const = 0;
  virtual TPolygonChart* MainPolygonChart() = 0;
  // Binds or unbinds the main window's cut of the model to a picture tool.
  virtual void BindClipping(platform::ChartImageTool& tool, bool on) = 0;
  // How borehole columns are drawn over the section.
  virtual BoreholeSection BoreholeView() = 0;
  virtual BoreholeFileContext BoreholeContext() const = 0;
  // The program's file name, which the polygon block's header names.
  virtual std::string ProgramName() const = 0;
  // The "Picture settings" dialog (none: pictures at screen size).
  virtual Tprntset* PictureSettings() = 0;
  // Shows a dialog modally; true when it closed with OK (or Apply).
  virtual bool ShowModal(QDialog& dialog) = 0;
  // Asks for a file: `filter` as in a file dialog, `index` (1-based) in and out; false
  // when cancelled.
  virtual bool ChooseFile(bool save, const QString& filter, int& index, std::string& fileName) = 0;
  // The editor's model changed (the project keeps it).
  virtual void ModelChanged(const PolygonChartModel& model) = 0;
};

// The editor without the main window: no section, a box of 100 by 50, no picture,
// topography, polygon model, cut or boreholes, pictures at screen size, dialogs shown
// with their own event loop and no file chosen.
class HeadlessGeologicalEditorHost : public GeologicalEditorHost {
 public:
  platform::Chart* SourceSection() override { return nullptr; }
  PictureRect SourceExtent() const override { return {0, 0, 100, 50}; }
  QImage SourcePicture() override { return {}; }
  int BackgroundTransparency() const override { return 50; }
  arofcomplexM Topography() const override { return {}; }
  TPolygonChart* MainPolygonChart() override { return nullptr; }
  void BindClipping(platform::ChartImageTool&, bool) override {}
  BoreholeSection BoreholeView() override { return {}; }
  BoreholeFileContext BoreholeContext() const override { return {}; }
  std::string ProgramName() const override { return "Quarvelin"; }
  Tprntset* PictureSettings() override { return nullptr; }
  bool ShowModal(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }
  bool ChooseFile(bool, const QString&, int&, std::string&) override { return false; }
  void ModelChanged(const PolygonChartModel&) override {}
};

class Teditboundfrm : public QMainWindow {
  Q_OBJECT

 public:
  explicit Teditboundfrm(QWidget* parent = nullptr);
  ~Teditboundfrm() override;

  void SetHost(GeologicalEditorHost* host) { host_ = host; }

  // ---- Operations
  // Prepares the editor over the main window's section: the box, axes, topography and
  // picture; polygons already drawn are kept.
  void TakeModelSection();
  // Loads a section file: its picture and corners, and its polygons when it has a
  // block. A file whose picture cannot be found or whose corner line is not four
  // numbers changes nothing.
  void OpenSectionFile(const std::string& fileName);
  // Writes a section file (extension ".sec") and its picture beside it (".bmp").
  // False, after a message, when either cannot be written.
  bool SaveFile(const std::string& fileName);
  // Exports the chart as a picture: a bitmap to the "Picture settings" unless they
  // are automatic or the name asks for ".svg"; otherwise an SVG picture (in place of a
  // metafile).
  bool SaveMFFile(const std::string& fileName);
  // "Model setup": the box's left, right and bottom; values that are no numbers, a left
  // edge not below the right or a bottom not above 0 change nothing.
  void SetModelSize(bool forced);
  // The editor's model from the project's kept one (nothing when it is not usable), and
  // back.
  bool LoadKeptModel(const GeologicalEditorModel& kept);
  void StoreKeptModel(GeologicalEditorModel& kept) const;

  // ---- Commands (menu items and tool buttons; tests drive them)
  void Openfile1Click();
  void Savefile1Click();
  void Showbackground1Click();
  void Removebackground1Click();
  void Removepicture1Click();
  void Automaticscaling1Click();
  void Setmodelsize1Click();
  void Drawcutted1Click();
  void Loadboreholedata1Click();
  void Removeboreholedata1Click();
  void Savepolygons1Click();
  void Loadpolygons1Click();
  void Addintermnodes1Click();
  void Removeallpolygons1Click();
  void Getfrommodeling1Click();
  void Outputsettings1Click();
  // "Print preview": the chart with its borehole columns on the print-preview page.
  void Printpreview1Click();
  // Shows the preview window modally; tests replace it to look at the page.
  static std::function<void(TChartPreview&)> RunPreview;
  void UndoPressed(Qt::MouseButton button);
  void SaveLineStyleAsDefault();
  // An edit-mode button pressed (its mode) or released.
  void ModeButton(int mode, bool pressed);
  // Draws the borehole columns over the bottom axis range.
  void DrawBoreholes();

  // ---- Parts
  TPolygonChart* PolygonChart1;
  platform::PointSeries* Series1;        // the picture's two corners
  platform::ChartImageTool* ChartTool1;  // the background picture
  std::unique_ptr<PolygonChartEditing> Editing;
  Tboxsetup111* boxsetup111;
  QLabel* StatusPanel;
  QToolButton* UndoButton;
  QToolButton* DefaultLineStyleButton;
  std::vector<QToolButton*> ModeButtons;  // in the order of kGeologicalEditModes
  QAction* Openfile1;
  QAction* Savefile1;
  QAction* Savepolygons1;
  QAction* Loadpolygons1;
  QAction* Outputsettings1;
  QAction* Exit1;
  QAction* Showbackground1;
  QAction* Removebackground1;
  QAction* Removepicture1;
  QAction* Printpreview1;
  QAction* Drawcutted1;
  QAction* Automaticscaling1;
  QAction* Setmodelsize1;
  QAction* Addintermnodes1;
  QAction* Removeallpolygons1;
  QAction* Getfrommodeling1;
  QAction* Loadboreholedata1;
  QAction* Removeboreholedata1;

  // ---- State
  std::string PicturePath;
  PictureRect Corners;
  arofcomplexM Topography;
  BoreholeList Boreholes;
  BoreholeChartObjects BoreholeObjects;
  bool Scaled = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void SetPicture(const QImage& picture, const PictureRect& corners);
  // The model replaces the chart's (a fresh undo history) and the axes show its box.
  void InstallModel(const PolygonChartModel& model);
  void ShowBox();
  void CopyAxisSettings(const platform::Chart& source);
  void ModelEdited();
  void ShowMousePosition();

  GeologicalEditorHost* host_ = nullptr;
  HeadlessGeologicalEditorHost defaultHost_;
};

// The edit modes of the editor's tool buttons, with their hints.
struct GeologicalEditMode {
  const char* hint;
  int mode;
};
extern const GeologicalEditMode kGeologicalEditModes[20];

}  // namespace qv
