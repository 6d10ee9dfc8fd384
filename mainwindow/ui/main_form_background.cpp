// Options > "Import/Export" > "Background image": a picture (a scanned section, a
// photograph, a seismic section) laid under the model section and, in polygon
// modelling, under the polygon chart, placed by its corners in model coordinates. The
// section file and SEG-Y reading are in presentation/background_picture; the
// rectangle dialog is Trectfrm; the picture bent to the surface is the topography
// operations' inserttopography.

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dataio/text_filters.h"
#include "dataio/ui/unicode_pictures.h"
#include "dataprep/topography_operations.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/background_picture.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "sections/ui/raster_qimage.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Both loading dialogs share this filter. An .emf can be picked here, and LoadBackgroundPicture
// then answers it with a message.
constexpr const char* kPictureFilter = "Section/BMP/sgy  file (*.sec *.bmp *.emf *.sgy *.png)";

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for the
// negative values a signed char gives for bytes above 127.
std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The result keeps its dot, so "Line.SEC" gives ".sec"; a name without an extension gives an empty
// string.
std::string LowerExtension(const std::string& fileName) {
  return LowerCase(fs::path(fileName).extension().string());
}

QImage FromGrey(const GreyPicture& grey) {
  QImage image(grey.width, grey.height, QImage::Format_RGB32);
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x) {
      // The levels lie row by row: in a picture 100 wide, pixel (3, 2) is element 2 * 100 + 3 =
      // 203. The cast comes before the multiplication so that a large picture does not overflow
      // int.
      const int v = grey.levels[static_cast<std::size_t>(y) * grey.width + x];
      image.setPixel(x, y, qRgb(v, v, v));
    }
  return image;
}

// The picture of a file by its kind: SEG-Y through its reader, everything else through
// the picture files. Nothing, after a message, when it cannot be read.
std::optional<QImage> LoadBackgroundPicture(const std::string& fileName) {
  const std::string lower = LowerCase(fileName);
  if (lower.find(".sgy") != std::string::npos) {
    std::string error;
    const std::optional<GreyPicture> grey = LoadSegyPicture(fileName, error);
    if (!grey) {
      platform::ShowMessage(error, platform::MessageKind::Error);
      return std::nullopt;
    }
    return FromGrey(*grey);
  }
  // Caught before the general loader so that the user learns the reason and the way round it, not
  // just that reading failed.
  if (LowerExtension(fileName) == ".emf") {
    platform::ShowMessage("The picture " + fileName +
                              " is a Windows metafile (.emf), which this system cannot read. "
                              "Save it as PNG or BMP and load that.",
                          platform::MessageKind::Error);
    return std::nullopt;
  }
  QImage picture;
  // A load that reports success but leaves a null image counts as a failure too, so callers get
  // either a picture with pixels or nothing.
  if (!LoadPictureW(fileName, picture) || picture.isNull()) {
    platform::ShowMessage("The picture " + fileName + " could not be read.",
                          platform::MessageKind::Error);
    return std::nullopt;
  }
  return picture;
}

// The depth axis' label transform of the model section.
DepthLabelTransform DepthLabels(const TTModelSection2d& section) {
  return {section.LeftAxis().LabelOffset, section.LeftAxis().LabelFactor};
}

// The part of the section now in view, in the order left, top, right, bottom. The top is the depth
// axis' minimum and the bottom its maximum, so a picture placed here by default fills the view,
// zoomed or not.
PictureRect ViewRect(const TTModelSection2d& section) {
  return {section.BottomAxis().Minimum(), section.LeftAxis().Minimum(),
          section.BottomAxis().Maximum(), section.LeftAxis().Maximum()};
}

// Point 0 is left/top and point 1 is right/bottom; Changesizes1Click, repp and the saving code
// read them back in that order. Clearing first keeps the count at exactly 2, which those methods
// test for before they use the corners.
void SetCorners(platform::LineSeries& corners, const PictureRect& r) {
  corners.Clear();
  corners.AddXY(r.left, r.top);
  corners.AddXY(r.right, r.bottom);
}

platform::PointSeries* NewCornerSeries(platform::Chart* chart) {
  auto* corners = new platform::PointSeries(chart);
  // Inactive: the corners place the picture but never widen the view to it.
  corners->Active = false;
  corners->Pointer.visible = false;
  corners->Pointer.inflateMargins = false;
  corners->ShowInLegend = false;
  // The points must stay in the order they were added: sorting by X would swap the two corners of
  // a rectangle whose left is greater than its right.
  corners->XOrder = platform::ValueOrder::None;
  return corners;
}

// The surface's relief under the model section: the drop from its highest to its
// lowest node.
double SurfaceRelief(const TTModelSection2d& section) {
  // Only nodes that have both a position and a depth count, so the shorter of the two arrays sets
  // the range.
  const int n = std::min(section.XNodes.Length(), section.SurfaceDepth.Length());
  // Without nodes, minmax_element would return end iterators, which must not be dereferenced
  // below.
  if (n == 0) return 0.0;
  const auto [lo, hi] =
      std::minmax_element(section.SurfaceDepth.begin(), section.SurfaceDepth.begin() + n);
  // Surface depths of 2, 5 and 3.5 give a relief of 3.
  return std::abs(*lo - *hi);
}

// The picture bent to the surface when asked for.
QImage WithTopography(const QImage& picture, const TTModelSection2d& section, const PictureRect& r,
                      bool insertTopography) {
  if (!insertTopography) return picture;
  // The bending works on a raster, hence the conversion there and back. The limits go in as left,
  // right, top, bottom, which is not the order of PictureRect's fields.
  return FromRaster(inserttopography(ToRaster(picture), section, r.left, r.right, r.top, r.bottom));
}

Trectfrm* RectangleDialog() {
  // The cast gives null when the window found is not a Trectfrm, so every caller tests the result.
  return qobject_cast<Trectfrm*>(ProgramWindow("Trectfrm"));
}

bool PolygonChartShown(const TPolygonChart* chart) {
  return chart && chart->isVisible();
}

// Lays the picture under the model section and, when it is shown, the polygon chart:
// the corners at the rectangle, bent to the surface when asked for.
void PlaceBackground(TMainForm& form, const QImage& picture, const PictureRect& rect,
                     bool insertTopography) {
  TTModelSection2d& section = *form.TModelSection2d1;
  // Created at the first placement and reused afterwards. Until then the pointer is null, which
  // the menu, Changesizes1Click, repp and Savebackground1Click take as nothing placed.
  if (!form.BackgroundCorners) form.BackgroundCorners = NewCornerSeries(&section);
  SetCorners(*form.BackgroundCorners, rect);
  section.PictureTool->SetSeries(form.BackgroundCorners);
  section.PictureTool->Active = true;
  // Opaque cells would hide the picture. Only a transparency of 0 is raised to 50; a setting such
  // as 30 stays as it is.
  if (section.Transparency == 0) section.Transparency = 50;
  // Bent once here, and the same result goes to both charts, so they cannot differ.
  const QImage shown = WithTopography(picture, section, rect, insertTopography);
  section.PictureTool->SetPicture(shown);
  TPolygonChart* chart = form.PolygonChart1;
  // The chart's corner series and tool are created in BindPolygonChart, so a chart without a tool
  // is left alone.
  if (PolygonChartShown(chart) && chart->BackgroundTool) {
    SetCorners(*chart->BackgroundCorners, rect);
    chart->BackgroundTool->SetSeries(chart->BackgroundCorners);
    chart->BackgroundTool->Active = true;
    chart->BackgroundTool->SetPicture(shown);
    chart->ShapeSeries->Transparency = section.Transparency;
    chart->Invalidate();
  }
}

}  // namespace

void TMainForm::AddBackgroundItems() {
  QMenu* options = BarMenu(menuBar(), "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  QMenu* background = SubMenu(importExport, "Backgroundimage1", "Background image");
  Sectionfile1 = AddItem(background, "Sectionfile1", "Load image");
  Remove1 = AddItem(background, "Remove1", "Remove background");
  background->addSeparator();
  LoadBackgrount1 = AddItem(background, "LoadBackgrount1", "Load background");
  Changesizes1 = AddItem(background, "Changesizes1", "Change sizes");
  Savebackground1 = AddItem(background, "Savebackground1", "Save background");
  // What acts on a picture under the section waits for one.
  connect(background, &QMenu::aboutToShow, this, [this] {
    // Removing a picture leaves its corners in place, so "Change sizes" stays enabled after a
    // removal while "Save background" does not.
    const bool placed = BackgroundCorners && BackgroundCorners->Count() == 2;
    // The flag also covers a picture loaded only into the polygon chart, where the section's own
    // tool may be inactive.
    Remove1->setEnabled(kept.BackgroundPictureShown || TModelSection2d1->PictureTool->Active);
    Changesizes1->setEnabled(placed);
    Savebackground1->setEnabled(placed && kept.BackgroundPictureShown);
  });
  connect(Sectionfile1, &QAction::triggered, this, [this] { Sectionfile1Click(); });
  connect(Remove1, &QAction::triggered, this, [this] { Remove1Click(); });
  connect(LoadBackgrount1, &QAction::triggered, this, [this] { LoadBackgrount1Click(); });
  connect(Changesizes1, &QAction::triggered, this, [this] { Changesizes1Click(); });
  connect(Savebackground1, &QAction::triggered, this, [this] { Savebackground1Click(); });
}

// Binding null just forgets the chart. Binding the same chart again keeps its corner series and
// tool, as each is created only when absent.
void TMainForm::BindPolygonChart(TPolygonChart* chart) {
  PolygonChart1 = chart;
  if (!chart) return;
  if (!chart->BackgroundCorners) chart->BackgroundCorners = NewCornerSeries(chart);
  if (!chart->BackgroundTool) {
    chart->BackgroundTool = new platform::ChartImageTool(chart, chart->BackgroundCorners);
    // Stays off until a picture has been given to it.
    chart->BackgroundTool->Active = false;
  }
  // The handler holds the form's pointer and paints whichever chart PolygonChart1 names at that
  // moment, so the form must exist for as long as the chart can call it.
  chart->OnBeforeDrawSeries = [this](QPainter& painter) { PaintPolygonBackground(painter); };
}

// ---- Placing a picture

namespace {

// Where a chosen file puts its picture: a section file names it and its corners; any
// other file is the picture, placed where the dialog says. Nothing for a section file
// without a usable picture or corner line.
struct ChosenPicture {
  // The picture to load: the one named inside a section file, or else the chosen file itself.
  std::string path;
  PictureRect rect;
};

std::optional<ChosenPicture> ChoosePicture(const std::string& fileName,
                                           const TTModelSection2d& section) {
  if (LowerExtension(fileName) == ".sec") {
    const std::optional<SectionFilePlacement> placement = ReadSectionFile(fileName);
    if (!placement) return std::nullopt;
    return ChosenPicture{placement->picturePath, placement->rect};
  }
  return ChosenPicture{fileName, ViewRect(section)};
}

}  // namespace

// A cancelled file dialog, a section file without a placement or an unreadable picture returns
// before PlaceBackground, so the earlier background and its stored description stay untouched.
void TMainForm::Sectionfile1Click() {
  ModelFileDialog dialog{kPictureFilter, 1, {}, false};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  TTModelSection2d& section = *TModelSection2d1;
  std::optional<ChosenPicture> chosen = ChoosePicture(dialog.fileName, section);
  if (!chosen) return;

  bool insertTopography = false;
  if (Trectfrm* rect = RectangleDialog()) {
    const DepthLabelTransform depth = DepthLabels(section);
    rect->ShowRect(chosen->rect, depth);
    // The dialog is shared with LoadBackgrount1Click: the first box is its white-as-transparent
    // choice, the second is the topography choice read below.
    rect->CheckBox1->setHidden(true);
    rect->CheckBox2->setHidden(false);
    if (ShowModalWindow) ShowModalWindow(*rect);
    chosen->rect = rect->ReadRect(depth);
    insertTopography = rect->CheckBox2->isChecked();
  }
  // Deepens the rectangle by the relief before the picture is bent into it: with a bottom of 20
  // and a relief of 3 it ends at 23.
  if (insertTopography) chosen->rect.bottom += SurfaceRelief(section);

  const std::optional<QImage> picture = LoadBackgroundPicture(chosen->path);
  if (!picture) return;
  PlaceBackground(*this, *picture, chosen->rect, insertTopography);

  kept.BackgroundPictureShown = true;
  BackgroundPicture& stored = kept.display.picture;
  stored.FileName = chosen->path;
  stored.ResolvedFile = chosen->path;
  stored.InsertTopography = insertTopography;
  // The bottom stored here already includes the relief. ShowProjectBackground passes it on
  // unchanged, and getbgim must not add the relief a second time.
  stored.Placement = {chosen->rect.left, chosen->rect.top, chosen->rect.right, chosen->rect.bottom};
  section.FitImageToTool();
  section.DrawCells();
  RefreshModelView();
}

// Places a picture from known values without the dialog and leaves the kept description alone. A
// file that cannot be found ends the call silently; one that is found but unreadable gives
// LoadBackgroundPicture's message.
void TMainForm::getbgim(const std::string& fileName, bool insertTopography, double left, double top,
                        double right, double bottom) {
  // Not where it was: beside the data or project file, then beside the file last opened
  // (never in the working folder).
  const auto beside = [&](const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    // A bare file name has no parent folder, and searching an empty one could mean the working
    // folder, so that case counts as not found.
    return folder.empty() ? std::string() : FindPictureFile(fileName, folder);
  };
  std::error_code ec;
  // A relative name is not taken as it stands, since it would be resolved against the working
  // folder. The error code overload keeps an unreachable path from throwing.
  const bool there = fs::path(fileName).is_absolute() && fs::is_regular_file(fileName, ec);
  std::string path = there ? fileName : beside(raw.DataFileName);
  if (path.empty()) path = beside(OpenDialog1.fileName);
  if (path.empty()) return;
  const std::optional<QImage> picture = LoadBackgroundPicture(path);
  if (!picture) return;
  TTModelSection2d& section = *TModelSection2d1;
  PlaceBackground(*this, *picture, PictureRect{left, top, right, bottom}, insertTopography);
  section.FitImageToTool();
  section.DrawCells();
}

void TMainForm::ShowProjectBackground() {
  const BackgroundPicture& stored = kept.display.picture;
  if (!kept.BackgroundPictureShown || stored.ResolvedFile.empty()) return;
  // The four values are left, top, right and bottom, as Sectionfile1Click and repp store them.
  const auto& p = stored.Placement;
  getbgim(stored.ResolvedFile, stored.InsertTopography, p[0], p[1], p[2], p[3]);
}

void TMainForm::Remove1Click() {
  RemoveBackgroundPicture();
  RefreshModelView();
}

// Switches the picture off without discarding it: the corners, the loaded image and the stored
// description remain. Clearing the kept flag is what stops ShowProjectBackground from bringing it
// back.
void TMainForm::RemoveBackgroundPicture() {
  TTModelSection2d& section = *TModelSection2d1;
  section.PictureTool->Active = false;
  kept.BackgroundPictureShown = false;
  PseudoSection2d3->ImageTool->Transparency = 0;
  // Back to opaque cells; the next PlaceBackground finds 0 here and raises it to 50 again.
  section.Transparency = 0;
  section.DrawCells();
  if (PolygonChartShown(PolygonChart1) && PolygonChart1->BackgroundTool) {
    PolygonChart1->BackgroundTool->Active = false;
    PolygonChart1->BackgroundTool->Transparency = 0;
    PolygonChart1->ShapeSeries->Transparency = 0;
    PolygonChart1->Invalidate();
  }
  section.Invalidate();
}

// ---- Polygon modelling

void TMainForm::LoadBackgrount1Click() {
  // This command fills the polygon chart alone, so it needs one bound by BindPolygonChart. The
  // model section and the stored project picture are not changed.
  if (!PolygonChart1 || !PolygonChart1->BackgroundTool) return;
  ModelFileDialog dialog{kPictureFilter, 1, {}, false};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  const TTModelSection2d& section = *TModelSection2d1;
  std::optional<ChosenPicture> chosen = ChoosePicture(dialog.fileName, section);
  if (!chosen) return;
  bool transparentWhite = false;
  const bool fromSectionFile = LowerExtension(dialog.fileName) == ".sec";
  Trectfrm* rect = RectangleDialog();
  // A section file brings its own corners, so the dialog is asked only for a plain picture, which
  // starts from the section's current view.
  if (!fromSectionFile && rect) {
    const DepthLabelTransform depth = DepthLabels(section);
    rect->ShowRect(chosen->rect, depth);
    rect->CheckBox1->setHidden(false);
    if (ShowModalWindow) ShowModalWindow(*rect);
    chosen->rect = rect->ReadRect(depth);
    transparentWhite = rect->CheckBox1->isChecked();
    // Hidden again because the next user of the shared dialog may have no use for this box.
    rect->CheckBox1->setHidden(true);
  }
  std::optional<QImage> picture = LoadBackgroundPicture(chosen->path);
  if (!picture) return;
  TPolygonChart& chart = *PolygonChart1;
  SetCorners(*chart.BackgroundCorners, chosen->rect);
  chart.BackgroundTool->SetSeries(chart.BackgroundCorners);
  chart.BackgroundTool->Active = true;
  // The tool keeps its colour between pictures, so an earlier choice of white has to be reset
  // first.
  chart.BackgroundTool->TransparentColor = platform::kColorNone;
  // RGB888 has no alpha channel, so after the conversion only the white key decides what is
  // see-through.
  if (transparentWhite) {
    *picture = picture->convertToFormat(QImage::Format_RGB888);
    chart.BackgroundTool->TransparentColor = platform::kWhite;
  }
  chart.BackgroundTool->SetPicture(*picture);
  // Besides enabling removal, this flag stops PaintPolygonBackground from painting its colour
  // fill.
  kept.BackgroundPictureShown = true;
  chart.Invalidate();
}

void TMainForm::Changesizes1Click() {
  if (!BackgroundCorners || BackgroundCorners->Count() != 2) return;
  Trectfrm* rect = RectangleDialog();
  if (!rect) return;
  const PictureRect r{BackgroundCorners->X(0), BackgroundCorners->Y(0), BackgroundCorners->X(1),
                      BackgroundCorners->Y(1)};
  rect->ShowRect(r, DepthLabels(*TModelSection2d1));
  // Applies the rectangle while the dialog is still open, so the picture follows the edits.
  rect->OnEnter = [this] { repp(); };
  if (ShowModalWindow) ShowModalWindow(*rect);
  // The dialog outlives this call; a handler left behind would move this picture while another
  // command uses the dialog.
  rect->OnEnter = nullptr;
  // Takes over edits that did not raise OnEnter before the dialog closed.
  repp();
}

// Copies the dialog's rectangle into the section's corners. Only the corners move: the picture is
// neither reloaded nor bent to the surface again.
void TMainForm::repp() {
  Trectfrm* rect = RectangleDialog();
  if (!rect || !BackgroundCorners || BackgroundCorners->Count() != 2) return;
  const PictureRect r = rect->ReadRect(DepthLabels(*TModelSection2d1));
  // The two points are changed in place, so the count stays 2 and their order holds.
  BackgroundCorners->SetXY(0, r.left, r.top);
  BackgroundCorners->SetXY(1, r.right, r.bottom);
  // A project saved now keeps the picture where it is shown.
  if (kept.BackgroundPictureShown)
    kept.display.picture.Placement = {r.left, r.top, r.right, r.bottom};
  TModelSection2d1->Invalidate();
  update();
}

void TMainForm::Savebackground1Click() {
  ModelFileDialog dialog{"SEC files (*.sec)", 1, {}, true};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  // Both names come from the one chosen, whatever extension was typed: "line.txt" gives "line.bmp"
  // and "line.sec".
  const std::string bitmapName = ChangeExtension(dialog.fileName, ".bmp");
  const std::string sectionName = ChangeExtension(dialog.fileName, ".sec");
  const auto save = [&](platform::ChartImageTool& tool, const platform::LineSeries& corners) {
    if (tool.Picture().isNull() || corners.Count() != 2) return;
    // The bitmap is written first, and a failure ends the save, so no section file is written for
    // a picture that was not saved.
    if (!SaveBitmapW(bitmapName, tool.Picture())) {
      platform::ShowMessage("The picture " + bitmapName + " could not be written.",
                            platform::MessageKind::Error);
      return;
    }
    const PictureRect r{corners.X(0), corners.Y(0), corners.X(1), corners.Y(1)};
    platform::WriteFileReplacing(sectionName,
                                 SectionFileText(fs::absolute(bitmapName).string(), r));
  };
  // Both calls write to the same two names. When both charts have a picture, the model section's
  // is written last and is the one that remains.
  if (PolygonChartShown(PolygonChart1) && PolygonChart1->BackgroundTool)
    save(*PolygonChart1->BackgroundTool, *PolygonChart1->BackgroundCorners);
  if ((TModelSection2d1->isVisible() || PseudoSection2d3->isVisible()) && BackgroundCorners)
    save(*TModelSection2d1->PictureTool, *BackgroundCorners);
}

void TMainForm::PaintPolygonBackground(QPainter& painter) {
  // The fill stands in for a background, so it gives way to a real picture and appears only with
  // the colour scale option on.
  if (!PolygonChart1 || !kept.display.ticks.ColorsfromColorScale1 || kept.BackgroundPictureShown)
    return;
  TPolygonChart& chart = *PolygonChart1;
  // The colour is taken from the first element of the first polygon, so both must exist.
  if (chart.Model.polygons.IsEmpty() || chart.Model.polygons[0].IsEmpty()) return;
  const TTModelSection2d& section = *TModelSection2d1;
  QPolygonF outline;
  const auto add = [&](double x, double z) {
    outline << QPointF(chart.BottomAxis().ValueToPixel(x), chart.LeftAxis().ValueToPixel(z));
  };
  // The polygon model's own topography comes first; the section's surface nodes serve only when it
  // has none.
  if (!chart.Model.topographyDepths.IsEmpty()) {
    for (const complex& p : chart.Model.topographyDepths) add(p.re, p.im);
  } else {
    const int n = std::min(section.XNodes.Length(), section.SurfaceDepth.Length());
    for (int i = 0; i < n; ++i) add(section.XNodes[i], section.SurfaceDepth[i]);
  }
  // The outline's first and last points are used next, so it must not be empty.
  if (outline.isEmpty()) return;
  const double plotBottom = chart.PlotRectF().bottom();
  // Closes the area down to the plot's bottom, last point first so that the edges do not cross. A
  // surface from pixel x 50 to 450 over a bottom at 300 gains (450, 300) and then (50, 300).
  outline << QPointF(outline.back().x(), plotBottom) << QPointF(outline.front().x(), plotBottom);
  const aaa& frame = chart.Model.polygons[0][0].params;
  // The view's parameter mode is an offset from resistivity: 0 picks resistivity itself, 1 the
  // entry after it.
  const PolygonParam& value = frame[polyparam::Resistivity + view.ParamMode];
  const double* v = std::get_if<double>(&value);
  // An entry that holds something other than a number has no colour on the scale, so nothing is
  // painted.
  if (!v) return;
  painter.save();
  // The surface may run past the visible axes when zoomed; the clip keeps the fill inside the
  // plot, and the save and restore around it keep the clip, pen and brush from affecting what is
  // drawn next.
  painter.setClipRect(chart.PlotRectF());
  painter.setPen(Qt::NoPen);
  painter.setBrush(platform::ToQColor(section.ColorOfValue(*v)));
  painter.drawPolygon(outline);
  painter.restore();
}

}  // namespace qv
