// The 3D sections viewer's tools that change how the scene looks: the palette dialog,
// the aerial map, the axis editors and the print preview.

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "platform/chart/chart.h"
#include "platform/settings_file.h"
#include "platform/ui/gl_render.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/preview_page.h"
#include "sections/ui/palette_editor.h"
#include "state/kept_display.h"
#include "viewer3d/scene_map.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/video_window.h"
#include "viewer3d/ui/view3d_options.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/view_controls.h"

namespace qv {

namespace {

// The map button reports which mouse button pressed it.
class MapButton : public QToolButton {
 public:
  // The handler is called without a test, so it must not be empty: calling an empty std::function
  // throws.
  MapButton(QWidget* parent, std::function<void(Qt::MouseButton)> pressed)
      : QToolButton(parent), pressed_(std::move(pressed)) {}

 protected:
  // Acts on the press and for whichever button was used. The base class is not called, so a mouse
  // press gives no clicked signal; connecting to clicked would miss the mouse.
  void mousePressEvent(QMouseEvent* event) override {
    pressed_(event->button());
    event->accept();
  }

 private:
  std::function<void(Qt::MouseButton)> pressed_;
};

}  // namespace

// View3DPage and its PopupMenu1 must exist before this runs, since the video and axis entries are
// added to that menu. A second call would add the buttons and entries again.
void Tsect3dfrm::AddViewTools(QToolBar& tools) {
  SpeedButton7 = new QToolButton(this);
  SpeedButton7->setObjectName("SpeedButton7");
  SpeedButton7->setText("3D options");
  SpeedButton7->setToolTip("3D options");
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  tools.addWidget(SpeedButton7);
  SpeedButton8 = new MapButton(this, [this](Qt::MouseButton b) { SpeedButton8MouseDown(b); });
  SpeedButton8->setText("Map");
  SpeedButton8->setToolTip(
      "Load bing map from internet. Software should be allowed to get data from "
      "internet.\r\nCheck your firewall settings in case of problems.");
  tools.addWidget(SpeedButton8);
  BitBtn1 = new QToolButton(this);
  BitBtn1->setText("Palette");
  connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
  tools.addWidget(BitBtn1);
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setText("Print preview");
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { ShowPrintPreview(); });
  tools.addWidget(SpeedButton2);

  Createvideo2 =
      View3DPage->PopupMenu1->addAction("Create video", this, [this] { Createvideo2Click(); });
  // Checked each time the menu opens, because the rotation timer may have started or stopped
  // since: a video can be asked for only while the view is turning and visible.
  connect(View3DPage->PopupMenu1, &QMenu::aboutToShow, this, [this] {
    Createvideo2->setEnabled(View3DPage->Timer2.isActive() && View3DPage->isVisible());
  });
  QMenu* axes = View3DPage->PopupMenu1->addMenu("Axes settings");
  const char* names[3] = {"X-Axis", "Y-Axis", "Z-Axis"};
  // The index is captured by value, and its order X, Y, Z is the one AxisEditorClick expects.
  for (int a = 0; a < 3; ++a) axes->addAction(names[a], this, [this, a] { AxisEditorClick(a); });
}

void Tsect3dfrm::SpeedButton7Click() {
  // The menu's own show hook sets the rotation item's caption and "Create video".
  View3DPage->PopupMenu1->popup(QCursor::pos());
}

// The dialog works on the window's own Palette through a pointer and its result is not looked at.
// However it is closed, the palette as it then stands is stored in kept_ and made into the view's
// texture.
void Tsect3dfrm::BitBtn1Click() {
  Tgradfrmsetup dialog(this);
  dialog.setWindowTitle("Color palette");
  const int p = std::clamp(Scene.ActiveParam, 0, 3);
  platform::ChartAxis& axis = dialog.ValueChart->BottomAxis();
  axis.Logarithmic = Scene.ParamIsLog[p];
  // The limits go to the axis only when they span a real range and, on a logarithmic axis, start
  // above zero: 0 to 100 is taken on a linear axis and left out on a logarithmic one.
  const ColorLimit& limit = Scene.ColorLimits[p];
  if (limit.Min < limit.Max && (!axis.Logarithmic || limit.Min > 0.0))
    axis.SetMinMax(limit.Min, limit.Max);
  dialog.PaletteHistogram = arofintM::FromVector(PaletteHistogram(Scene));
  dialog.EditedPalette = &Palette;
  dialog.ShowPalette();
  // The hook takes the place of the modal exec, so a caller can work the dialog without blocking;
  // the steps after it run in both cases.
  if (ShowPaletteDialog)
    ShowPaletteDialog(dialog);
  else
    dialog.exec();
  dialog.PaletteHistogram = arofintM();
  kept_.Palette = Palette.PaletteToString();
  kept_.PaletteStepped = Palette.Stepped;
  View3DPage->BuildPaletteTexture(Palette);
}

// The left button loads the map; any other button takes it off the plan and out of the scene.
void Tsect3dfrm::SpeedButton8MouseDown(Qt::MouseButton button) {
  if (button != Qt::LeftButton) {
    if (HidePlanMap) HidePlanMap();
    View3DPage->MapBitmap = QImage();
    View3DPage->update();
    return;
  }
  if (!LoadPlanMap) return;
  QImage picture;
  PlanPoint upperLeft, lowerRight;
  // A failed load returns here and leaves the map shown so far.
  if (!LoadPlanMap(UtmZone, picture, upperLeft, lowerRight)) return;
  const SceneMapCut cut =
      CutMapToScene(upperLeft, lowerRight, picture.width(), picture.height(), Scene.Extents);
  // A cut that is not valid gives a null image, which DrawMapPicture takes as no map, so an
  // earlier map disappears too.
  View3DPage->MapBitmap =
      cut.Valid ? picture.copy(cut.Left, cut.Top, cut.Width, cut.Height) : QImage();
  // Set together with the bitmap: the corners describe the cut piece, not the whole picture, and
  // an old set would stretch the new map over the wrong ground.
  View3DPage->MapCorners = cut.MapCorners;
  View3DPage->update();
}

void Tsect3dfrm::AxisEditorClick(int axis) {
  SceneExtents& e = Scene.Extents;
  const bool wasLog = Scene.Axes.ZLog;
  // The editor changes a copy, because the new scale must go through ChangeZScale, which also
  // rebuilds the rows. Only the Z axis gets this switch; X and Y pass null.
  bool log = wasLog;
  const QString captions[3] = {"X-Axis", "Y-Axis", "Z-Axis"};
  double* ranges[3][2] = {{&e.XMin, &e.XMax}, {&e.YMin, &e.YMax}, {&e.ZMin, &e.ZMax}};
  const int a = std::clamp(axis, 0, 2);
  TAxis3DEditor editor(captions[a], *ranges[a][0], *ranges[a][1], a == 2 ? &log : nullptr, this);
  const bool ok = ShowAxisEditor ? ShowAxisEditor(editor) : editor.exec() == QDialog::Accepted;
  if (ok && a == 2 && log != wasLog) ChangeZScale(log);
  View3DPage->update();
}

// Returns the rows that were rebuilt. Without topography in any row only the flag changes and the
// view is repainted.
std::vector<int> Tsect3dfrm::ChangeZScale(bool logarithmic) {
  // Set before the rows are built, so that they are built with the new scale in force. The extents
  // follow once all these rows are done, and the slice comes last.
  Scene.Axes.ZLog = logarithmic;
  const std::vector<int> rows = RowsWithTopography(Scene);
  for (int r : rows) Scene.BuildRow(r);
  if (!rows.empty()) {
    Scene.ComputeSceneExtents();
    RebuildSlice();
  }
  View3DPage->update();
  return rows;
}

// Blocks in a nested event loop while the window records, so the view keeps turning and the user
// can still work the window. The window lives until the delete at the end, and handlers given it
// by OnVideoWindow must not keep the pointer.
void Tsect3dfrm::Createvideo2Click() {
  auto* video = new Tvidfrm(this);
  video->move(50, 50);
  video->RotationTimer = &View3DPage->Timer2;
  video->CaptureOrigin = View3DPage->mapToGlobal(QPoint(0, 0));
  // The integer division rounds down to an even size: 641 becomes 640.
  video->CaptureWidth = View3DPage->width() / 2 * 2;
  video->CaptureHeight = View3DPage->height() / 2 * 2;
  // With an OpenGL host the frame is read from its framebuffer; otherwise the page is painted into
  // a pixmap.
  video->GrabFrame = [this] {
    if (View3DPage->GLHost) return View3DPage->GLHost->grabFramebuffer();
    return View3DPage->grab().toImage();
  };
  video->show();
  View3DPage->Timer2.start();
  if (OnVideoWindow) OnVideoWindow(*video);
  if (video->RecordState == -1) {
    QEventLoop wait;
    connect(video, &Tvidfrm::Finished, &wait, &QEventLoop::quit);
    wait.exec();
  }
  // The rotation ends with the recording, also when it was already running before.
  View3DPage->Timer2.stop();
  delete video;
}

// The panel holds pointers to two local items, and its handlers capture locals by reference. They
// are valid only while this method runs, so the preview has to be over before it returns.
void Tsect3dfrm::ShowPrintPreview() {
  TChartPreview preview(this);
  preview.setWindowTitle("Print preview");
  TTeePreviewPanel& panel = *preview.TeePreviewPanel1;
  panel.AsBitmap = true;
  panel.SmoothBitmap = true;
  panel.MarginsVisible = false;
  PreviewItem scene;
  scene.ItemId = 0;
  scene.ItemKind = kItemBitmapChart;
  scene.IsPicture = true;
  scene.PrintProportional = false;
  scene.PrintResolution = -100;
  scene.PrintMargins = PageMargins{5, 20, 5, 25};
  PreviewItem table;
  table.ItemId = 2;
  table.ItemKind = kItemTable;
  table.IsPicture = true;
  table.PrintProportional = false;
  table.PrintMargins = PageMargins{1, 85, 1, 1};
  panel.Items = {&scene, &table};
  // Pictures are made afresh for the rectangle they are about to fill, so the page on the screen
  // and a saved one each get their own size.
  panel.OnBeforePictureDraw = [this, &scene](PreviewItem& item) {
    // The rectangle it is drawn in: on the screen's page or on a saved one.
    const PageRect& r = item.DrawnRect;
    const QSize size(std::max(1, r.Width()), std::max(1, r.Height()));
    if (&item == &scene) {
      // At print detail -100 the scene is drawn at twice the size and shrunk smoothly.
      item.Picture = RenderScene(View3DPage->PictureAt(size.width() * 2, size.height() * 2))
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (InformationPicture) {
      item.Picture = InformationPicture(size);
    }
  };
  panel.OnItemDoubleClick = [this, &panel](PreviewItem& item) {
    if (item.ItemKind != kItemTable || !EditInformation) return;
    EditInformation();
    panel.update();
  };
  ComboBox1->setVisible(false);
  preview.PrepareShow();
  preview.Landscape->setChecked(true);
  const std::string layout = "sectdata3d";
  {
    // Read and written under the same layout name, so the overlays left on the page come back in
    // the next preview.
    const platform::SettingsFile settings(platform::ProgramSettingsFileName());
    panel.LoadOverlays(settings, layout);
  }
  panel.update();
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  if (RunPreview)
    RunPreview(preview);
  else
    preview.exec();
  {
    platform::SettingsFile settings(platform::ProgramSettingsFileName());
    panel.SaveOverlays(settings, layout);
    settings.Save();
  }
  // The items and handlers are detached here because the locals they refer to are destroyed before
  // the preview, which was declared first.
  panel.OnBeforePictureDraw = nullptr;
  panel.OnItemDoubleClick = nullptr;
  panel.Items.clear();
}

}  // namespace qv
