/*
 * Runs the layered settings dialog against a real section widget, and its inversion against a
 * synthetic profile. The fixture links window and section, builds a three-layer start model and
 * fills the table, so each of its tests starts with editable cells and a replacement count of 0.
 * Setting a cell's text or clicking a control runs the window's handlers at once, so results can
 * be checked on the next line. Pictures of the window, the section and the drawing are saved to
 * the build directory.
 */
#include "platform/tests/test_paths.h"
#include "layered/ui/layered_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "layered/tests/layered_inversion_fixture.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/tests/dxf_read_back.h"
#include "presentation/ui/tests/dxf_picture.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

// The layered model's "Settings" window driven as a user does: the grid typed into,
// "Build" pressed, and the section showing the layers it gives.
namespace qv {
namespace {

struct LabelsHost : HeadlessModelSectionHost {
  bool LayerLabelsDrawn() const override { return true; }
  bool LayerEditMode() const override { return true; }
};

struct SettingsWindow : ::testing::Test {
  SettingsWindow() {
    // The charts keep using this drawer through a global setting, which the destructor resets
    // before markup is destroyed.
    platform::SetChartTextDrawer(&markup);
    section.Host = &host;
    section.resize(720, 320);
    section.MarginTop = 24;
    section.ReferenceElevation = 110;
    arofdoubleM x;
    for (int i = 0; i <= 20; ++i) x.Append(5.0 * i);
    section.SetMesh(x, {0, 2, 4, 7, 10, 14, 19, 25, 32, 40}, {{0, 110}, {40, 104}, {100, 98}}, 100);
    section.show();
    window.Model.Section = &section;
    // Only Build and accepted cell edits call this, so the setup calls that follow leave the count
    // at 0.
    window.OnModelReplaced = [this] {
      ++replaced;
      section.LayeredMode = true;
      section.SmoothMode = true;
      section.RepaintImage();
    };
    // Entering layered mode, then "Mesh constructor".
    window.ApplyLayerMode();
    window.BuildLayers();
    // The section has to show the layers just built; the tests read typed values back through
    // section.Layers.
    window.Model.Layers = section.Layers = window.Model.Layers;
    // Creates the table items. Type needs them, as it uses the item of a cell without a null
    // check.
    window.FillLayerGrid(0);
    window.show();
  }
  ~SettingsWindow() override { platform::SetChartTextDrawer(nullptr); }

  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = window.AdvStringGrid1->item(row, column);
    return item ? item->text() : QString();
  }
  void Type(int row, int column, const char* text) {
    // setText makes the table emit cellChanged, so the validation has accepted or undone the text
    // by the time this returns.
    window.AdvStringGrid1->item(row, column)->setText(text);
  }

  // Members are destroyed in reverse order: window first, which points to section, then section,
  // which points to host. Keep this order when adding members.
  MarkupTextDrawer markup;
  LabelsHost host;
  TTModelSection2d section;
  Tkmpvset window;
  int replaced = 0;
};

TEST_F(SettingsWindow, TypedValuesReachTheSectionAndRefusedOnesAreUndone) {
  EXPECT_EQ(window.windowTitle(), "Settings");
  ASSERT_EQ(window.AdvStringGrid1->rowCount(), 3);
  ASSERT_EQ(window.AdvStringGrid1->columnCount(), 7);
  // The first layer is 4 m thick, a little more where the surface bends.
  EXPECT_TRUE(Cell(0, 4).startsWith("4")) << Cell(0, 4).toStdString();
  EXPECT_EQ(Cell(1, 4), "10");
  EXPECT_EQ(Cell(2, 4), "*");
  EXPECT_EQ(window.AdvStringGrid1->horizontalHeaderItem(4)->text(), "H");

  Type(0, 1, "30");
  Type(1, 1, "200");
  Type(2, 1, "900");
  // One call for each accepted edit. Refilling the table after an edit rewrites all its cells but
  // must not count as further edits.
  EXPECT_EQ(replaced, 3);
  EXPECT_DOUBLE_EQ(section.Layers[2].Values[0][1], 900.0);
  EXPECT_EQ(Cell(2, 3), "10000");

  Type(0, 1, "0.0009");  // below the accepted range
  // A refused value brings back the 30 typed before, not the value the model was built with, and
  // the owner is not told.
  EXPECT_EQ(Cell(0, 1), "30");
  EXPECT_EQ(replaced, 3);
  Type(2, 4, "5");  // the half-space has no boundary below
  EXPECT_EQ(Cell(2, 4), "*");

  // click() emits clicked as a user's press does; setChecked would change the box without running
  // the handler.
  window.CheckBox1->click();
  EXPECT_EQ(window.AdvStringGrid1->horizontalHeaderItem(4)->text(), "Z");
  EXPECT_EQ(Cell(1, 4).toStdString().find('-') != std::string::npos, true);  // follows the surface

  // The picture: the window beside the section with its three layers.
  section.LayeredMode = true;
  section.SmoothMode = true;
  section.RepaintImage();
  const QImage chart = platform::RenderChartImage(section);
  const QPixmap dialog = window.grab();
  QImage picture(dialog.width() + chart.width(), std::max(dialog.height(), chart.height()),
                 QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, dialog);
  painter.drawImage(dialog.width(), 0, chart);
  painter.end();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/layered_settings.png"));
  // The three layers differ in colour at mid-profile.
  const auto at = [&](double depth) {
    // Samples the rendered chart at x 50, turning a depth below the ground into the section's
    // vertical coordinate first, because the surface slopes.
    const QPointF p =
        section.ImageTool->ValueToPixel(QPointF(50, section.ZWithTopography(depth, 50)));
    return chart.pixelColor(p.toPoint());
  };
  // The boundaries lie near 4 m and 4 + 10 = 14 m, so depths 2, 8 and 30 fall into the first,
  // second and third layer.
  EXPECT_NE(at(2), at(8));
  EXPECT_NE(at(8), at(30));
}

TEST_F(SettingsWindow, BuildMakesANewModelFromTheCounts) {
  window.SpinEdit1->setValue(4);
  window.SpinEdit6->setValue(1);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(replaced, 1);
  ASSERT_EQ(section.Layers.Length(), 4);
  EXPECT_EQ(section.Layers[0].ParNodeCount, 1);
  EXPECT_EQ(window.AdvStringGrid1->rowCount(), 4);
  // A kind without data falls back to resistivity.
  window.ComboBox1->setCurrentIndex(2);
  // The window is shown, and the change handler has already put the index back when
  // setCurrentIndex(2) returns.
  EXPECT_EQ(window.ComboBox1->currentIndex(), 0);
}

TEST_F(SettingsWindow, DxfExportDrawsTheSectionsAxesAndOptionalLabels) {
  section.LayeredMode = true;
  section.RepaintImage();
  const std::string name = std::string(QV_BINARY_DIR) + "/layered_settings_test.dxf";
  // "Cancel" in "Output scales" leaves the export: no file.
  std::filesystem::remove(name);
  // The function pointer is static and so shared by all windows; it gets its modal default back at
  // the end of the test.
  Tkmpvset::ShowScalesDialog = [](QDialog& dialog) { dialog.reject(); };
  EXPECT_FALSE(window.ExportLayersDXF(name, section, false));
  EXPECT_FALSE(std::filesystem::exists(name));
  // Accepting at once uses the texts the scales dialog starts with, so these have to read as
  // positive numbers.
  Tkmpvset::ShowScalesDialog = [](QDialog& dialog) { dialog.accept(); };
  // Writes the same file again for each call and returns a text summary of what a DXF reader finds
  // in it.
  const auto drawing = [&](bool labels) {
    EXPECT_TRUE(window.ExportLayersDXF(name, section, labels));
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return testing::ReadDxfBack(text.str());
  };
  const std::string plain = drawing(false);
  EXPECT_NE(plain.find("errors 0"), std::string::npos) << plain;
  EXPECT_NE(plain.find("layers axises 0 labels"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("TEXT labels"), std::string::npos);
  // Bottom-axis labels 0 .. 100 every 10 m, each under its tick.
  EXPECT_NE(plain.find("LINE axises 000000 50.000"), std::string::npos) << plain;
  EXPECT_NE(drawing(true).find("TEXT labels"), std::string::npos);
  // The drawing as a picture, for a look.
  LayeredModelForm& m = window.Model;
  // ExportLayersDXF sets this limit for the length of the drawing and then restores it. The
  // drawing is made directly here, so the test sets it itself.
  m.Context.AxisMaximum = window.DxfAxesOf(section, true).LeftMaximum;
  const QImage picture =
      testing::PaintDxfDrawing(LayersDxfDrawing(m, window.DxfAxesOf(section, true), DxfScales{}));
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/layered_dxf.png"));
  std::filesystem::remove(name);
  Tkmpvset::ShowScalesDialog = [](QDialog& dialog) { dialog.exec(); };
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(LayeredSettingsInversion, TheTableShowsTheInvertedModel) {
  Tkmpvset window;
  // The profile works on the window's own Model and Inversion, so the data it observes are those
  // InvertLayered will fit.
  testing_support::LayeredProfile m(&window.Model, &window.Inversion);
  m.SetLayers({100, 10, 300}, {0, 0, 0}, {0.5, 1.5, 3}, {5, 15});
  m.ObserveLayers();
  // Comes after ObserveLayers: the data belong to the layers set above, and the model is then
  // replaced by a start model the inversion has to improve.
  window.BuildLayers();
  for (layer& l : window.Model.Layers) l.ParLimits[2] = {0.1, 5.0};
  m.section.Layers = CopyLayers(window.Model.Layers);
  window.FillLayerGrid(0);
  // Kept as text, since refilling the table deletes the item it came from.
  const QString before = window.AdvStringGrid1->item(1, 1)->text();
  window.Inversion.Options.InvertBoundaries = true;
  window.Inversion.Options.IterNumb = 3;
  LayeredMethods flags;
  flags.Resistivity = flags.Refraction = true;
  ASSERT_TRUE(window.InvertLayered(flags));
  // The second layer's resistivity moved from the start value towards 10 Ω·m.
  const QString after = window.AdvStringGrid1->item(1, 1)->text();
  // The test does not refill the table itself, so a changed cell shows that InvertLayered did.
  EXPECT_NE(after, before);
  EXPECT_LT(window.Model.Layers[1].Values[0][1], 50.0);
}

}  // namespace
}  // namespace qv
