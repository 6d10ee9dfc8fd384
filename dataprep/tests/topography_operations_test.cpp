#include "dataprep/topography_operations.h"

#include <gtest/gtest.h>

#include "dataprep/tests/data_edit_test_support.h"
#include "dataprep/topography_smoothing.h"
#include "numeric/interpolation.h"
#include "platform/messages.h"
#include "sections/triangle_raster.h"

namespace qv::testing {
namespace {

// Wenner readings on flat ground; electrodes every `spacing` metres.
class TopographyTest : public DataEditTest {
 protected:
  void Survey(int electrodes, double spacing, double meshStep) {
    for (int i = 0; i + 3 < electrodes; ++i)
      Add(i * spacing, (i + 3) * spacing, (i + 1) * spacing, (i + 2) * spacing, 100);
    PrepareWithMesh(0, (electrodes - 1) * spacing, meshStep);
  }
  // The editor answers OK with these elevations typed.
  void TypeElevations(std::vector<std::string> z) {
    edit.tableAnswer = true;
    edit.editTable = [z](TopographyTable& t) {
      for (std::size_t i = 0; i < z.size() && i < t.Rows.size(); ++i) t.Rows[i][2] = z[i];
    };
  }
  std::vector<double> X() const {
    std::vector<double> x;
    for (const elecrec& e : st.data.Electrodes) x.push_back(e.x);
    return x;
  }
  std::vector<double> Elevations() const {
    std::vector<double> z;
    for (const elecrec& e : st.data.Electrodes) z.push_back(e.topoAtX);
    return z;
  }
  static void ExpectNear(const std::vector<double>& a, const std::vector<double>& b,
                         double tolerance = 1e-9) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << i;
  }
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(TopographyTest, ClimbingRowsShortenTheHorizontalStep) {
  Survey(4, 10, 5);
  TypeElevations({"0", "6", "12", "12"});
  EditTopography(st, edit);
  ExpectNear(X(), {0, 8, 16, 26});
  ExpectNear(Elevations(), {0, 6, 12, 12});
  EXPECT_DOUBLE_EQ(InterpolatePairs(st.raw.TopoPoints, 8), 6);
  ASSERT_EQ(st.kept.TopoAsLoaded.Length(), st.raw.TopoPoints.Length());
  // The mesh follows the electrodes: the node half-way between the second and the third
  // electrode stays half-way.
  EXPECT_DOUBLE_EQ(section.XNodes[3], 12);
  EXPECT_EQ(section.ValueLayers[0][2][1], 202);
  EXPECT_TRUE(section.HasTopography);
  EXPECT_TRUE(st.flags.GeometryChanged);
  EXPECT_EQ(edit.Count("RefreshModelView"), 1);
  EXPECT_EQ(edit.Count("RemoveAllPolygons"), 1);
}

TEST_F(TopographyTest, AClimbSteeperThanTheGroundDistanceChangesNothing) {
  Survey(4, 5, 5);
  TypeElevations({"0", "6", "6", "6"});
  EditTopography(st, edit);
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"Incorrect topography point - 2"});
  ExpectNear(X(), {0, 5, 10, 15});
  EXPECT_TRUE(st.raw.TopoPoints.IsEmpty());
  EXPECT_EQ(edit.Count("DrawData 1"), 0);

  // Text that is no number gives no elevation, even with "Fixed X" on.
  edit.topoTools.FixedX = true;
  TypeElevations({"0", "1", "abc", "1"});
  EditTopography(st, edit);
  EXPECT_EQ(messages.Count("Incorrect topography point - 3"), 1);
  EXPECT_TRUE(st.raw.TopoPoints.IsEmpty());
}

TEST_F(TopographyTest, RemoveThenRestoreIsARoundTrip) {
  Survey(4, 10, 5);
  TypeElevations({"0", "6", "12", "12"});
  EditTopography(st, edit);
  const std::vector<double> x = X();
  const arofcomplexM topo = st.raw.TopoPoints.Clone();

  ApplyTopography(st, edit, topomode::Remove);
  ExpectNear(X(), {0, 10, 20, 30});
  for (const complex& p : st.raw.TopoPoints) EXPECT_EQ(p.im, 0);
  ExpectNear(Elevations(), {0, 6, 12, 12});  // kept for the restore

  ApplyTopography(st, edit, topomode::Restore);
  ExpectNear(X(), x);
  ASSERT_EQ(st.raw.TopoPoints.Length(), topo.Length());
  for (int i = 0; i < topo.Length(); ++i) {
    EXPECT_NEAR(st.raw.TopoPoints[i].re, topo[i].re, 1e-9);
    EXPECT_NEAR(st.raw.TopoPoints[i].im, topo[i].im, 1e-9);
  }
}

TEST_F(TopographyTest, FixedXChangesOnlyElevations) {
  Survey(4, 10, 5);
  edit.topoTools.FixedX = true;
  TypeElevations({"0", "6", "12", "12"});
  EditTopography(st, edit);
  ExpectNear(X(), {0, 10, 20, 30});
  ExpectNear(Elevations(), {0, 6, 12, 12});
  EXPECT_DOUBLE_EQ(section.XNodes[3], 15);
}

TEST_F(TopographyTest, ACancelledEditorChangesNothingButRedraws) {
  Survey(4, 10, 5);
  edit.tableAnswer = false;
  EditTopography(st, edit);
  ExpectNear(X(), {0, 10, 20, 30});
  EXPECT_EQ(edit.Count("DrawData 1"), 1);
  EXPECT_EQ(edit.Count("RefreshModelView"), 0);
  // Import and the graphic editor have no window of their own yet: they end the same way.
  ApplyTopography(st, edit, topomode::Import);
  ApplyTopography(st, edit, topomode::Graphic);
  EXPECT_EQ(edit.Count("DrawData 1"), 3);
  EXPECT_TRUE(st.raw.TopoPoints.IsEmpty());
}

TEST_F(TopographyTest, ImportGivesEachElectrodeTheRowOfItsOwnPosition) {
  Survey(4, 10, 5);
  // A fifth electrode shares the second one's position (one row per position).
  elecrec shared = st.data.Electrodes[1];
  st.data.Electrodes.Append(shared);
  edit.topographyFile = "line.txt";
  std::size_t rowsAsked = 0;
  edit.importRows = [&](std::vector<TopographyImportRow>& rows, arofcomplexM&) {
    rowsAsked = rows.size();
    const double z[] = {0, 6, 12, 12};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Elevation = z[i];
  };
  ApplyTopography(st, edit, topomode::Import);
  EXPECT_EQ(rowsAsked, 4u);
  ExpectNear(X(), {0, 8, 16, 26, 8});

  // A profile list delivered by the form replaces the topography.
  edit.importRows = [](std::vector<TopographyImportRow>& rows, arofcomplexM& profile) {
    for (TopographyImportRow& r : rows) r.Elevation = 0;
    profile = arofcomplexM{{-5, 1}, {40, 2}};
  };
  ApplyTopography(st, edit, topomode::Import);
  ASSERT_EQ(st.raw.TopoPoints.Length(), 2);
  EXPECT_EQ(st.raw.TopoPoints[0].re, -5);
}

// The "Coordinates" window may give the rows new positions (from a "Distance" or "X"
// column of the file): each electrode still takes the row that was made for it.
TEST_F(TopographyTest, ImportedRowsGivenNewPositionsStayWithTheirElectrodes) {
  Survey(4, 10, 5);
  edit.topographyFile = "line.txt";
  edit.topoTools.FixedX = true;
  edit.importRows = [](std::vector<TopographyImportRow>& rows, arofcomplexM&) {
    for (TopographyImportRow& r : rows) {
      r.Position += 3;
      r.Elevation = 100 + 0.1 * r.Position;
    }
  };
  ApplyTopography(st, edit, topomode::Import);
  ExpectNear(X(), {3, 13, 23, 33});
  ExpectNear(Elevations(), {100.3, 101.3, 102.3, 103.3});
}

TEST_F(TopographyTest, SmoothingElevenElectrodesTakesThreeThreePointPasses) {
  Survey(11, 10, 10);
  edit.topoTools.FixedX = true;
  for (elecrec& e : st.data.Electrodes) e.topoAtX = 0;
  st.data.Electrodes[5].topoAtX = 9;
  ApplyTopography(st, edit, topomode::Smooth);
  ExpectNear(Elevations(), {0, 0, 1.0 / 3, 1, 2, 7.0 / 3, 2, 1, 1.0 / 3, 0, 0});
}

TEST_F(TopographyTest, SmoothingTwelveElectrodesTakesTheRobustSmoother) {
  Survey(12, 10, 10);
  edit.topoTools.FixedX = true;
  arofdoubleM x(12), z(12);
  for (int i = 0; i < 12; ++i) {
    x[i] = st.data.Electrodes[i].x;
    z[i] = st.data.Electrodes[i].topoAtX = i == 5 ? 9.0 : 0.5 * i;
  }
  const arofdoubleM robust = SmoothProfileRobust(x, z, 10, false);
  ApplyTopography(st, edit, topomode::Smooth);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(st.data.Electrodes[i].topoAtX, robust[i], 1e-9) << i;
  // The spike is taken out; the slope around it stays.
  EXPECT_LT(robust[5], 4.0);
  EXPECT_NEAR(robust[9], 4.5, 0.5);
}

TEST(SmoothProfileRobust, KeepsAStraightSlopeAndClampsToTheRange) {
  arofdoubleM x(20), z(20);
  for (int i = 0; i < 20; ++i) {
    x[i] = 5.0 * i;
    z[i] = 100 + 0.3 * x[i];
  }
  const arofdoubleM line = SmoothProfileRobust(x, z, 10, false);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(line[i], z[i], 1e-6) << i;

  z[10] = 200;  // a spike far above the slope
  const arofdoubleM smooth = SmoothProfileRobust(x, z, 10, false);
  EXPECT_LT(smooth[10] - (100 + 0.3 * x[10]), 0.25 * (200 - 115));
  for (double v : smooth) EXPECT_LE(v, 200 + 0.2 * (200 - 100));
}

TEST_F(TopographyTest, AMouseDrawnLineBecomesTheEditorsHeights) {
  Survey(4, 10, 5);
  edit.topoTools.MouseTopographyMode = true;
  FinishTopographyByMouse(st, edit, arofcomplexM{{0, 2}, {30, 2}});
  EXPECT_FALSE(edit.topoTools.MouseTopographyMode);  // the next line is a boundary again
  EXPECT_TRUE(st.raw.TopoPoints.IsEmpty());

  edit.topoTools.MouseTopographyMode = true;
  std::vector<std::string> shown;
  edit.tableAnswer = true;
  edit.editTable = [&](TopographyTable& t) {
    for (const auto& row : t.Rows) shown.push_back(row[2]);
  };
  // z grows downward in the model frame: the drawn heights are zmax - z.
  FinishTopographyByMouse(st, edit, arofcomplexM{{30, 0}, {0, 4}, {15, 2}});
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1.33", "2.67", "4"}));
  EXPECT_TRUE(edit.topoTools.FixedX);
  EXPECT_FALSE(edit.topoTools.EditorFromDrawing);
  ExpectNear(X(), {0, 10, 20, 30});
  EXPECT_NEAR(st.data.Electrodes[3].topoAtX, 4, 1e-9);
}

TEST_F(TopographyTest, GeographicColumnsRebuildTheLineEnds) {
  Survey(4, 10, 5);
  edit.topoTools.GeoColumnsShown = true;
  edit.tableAnswer = false;
  edit.editTable = [](TopographyTable& t) {
    t.Rows.front()[3] = "500000";
    t.Rows.front()[4] = "6000000";
    t.Rows.back()[3] = "500030";
    t.Rows.back()[4] = "6000000";
  };
  EditTopography(st, edit);  // also when the editor was closed without OK
  ASSERT_EQ(st.raw.GeoCoords.Length(), 2);
  EXPECT_EQ(st.raw.GeoCoords[1].re, 500030);
}

TEST(InsertTopography, PictureColumnsDropWithTheSurface) {
  ModelSectionData section;
  section.SetMesh(arofdoubleM{0, 10}, arofdoubleM{0, 5}, {}, 1.0);
  section.SurfaceDepth = arofdoubleM{0, 2};
  RasterImage picture;
  picture.Reset(4, 10, 0x0000FF);
  picture.Rgb[0] = 0;      // pixel (0, 0) is black
  picture.Rgb[3 * 3] = 0;  // so is pixel (3, 0)

  const RasterImage bent = inserttopography(picture, section, 0, 10, 0, 12);
  ASSERT_EQ(bent.Width, 4);
  ASSERT_EQ(bent.Height, 12);
  // Column 3 lies at x 7.5 where the surface dropped 1.5: two rows of white first.
  EXPECT_EQ(bent.Pixel(3, 0), 0xFFFFFF);
  EXPECT_EQ(bent.Pixel(3, 1), 0xFFFFFF);
  EXPECT_EQ(bent.Pixel(3, 2), 0);
  EXPECT_EQ(bent.Pixel(3, 3), 0x0000FF);
  EXPECT_EQ(bent.Pixel(0, 0), 0);
  EXPECT_EQ(bent.Pixel(1, 11), 0xFFFFFF);

  // A placement without height, or a nearly flat one, leaves the picture as it is.
  for (double z1 : {2.0, 2.0 + 1e-9}) {
    const RasterImage same = inserttopography(picture, section, 0, 10, 0, z1);
    EXPECT_EQ(same.Height, 10) << z1;
  }
}

}  // namespace
}  // namespace qv::testing
