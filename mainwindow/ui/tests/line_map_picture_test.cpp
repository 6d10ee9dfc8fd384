#include "platform/tests/test_paths.h"
#include "mainwindow/ui/line_map_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/fake_map_client.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/utm.h"
#include "platform/http_client.h"
#include "presentation/ui/preview_page.h"
#include "state/main_state.h"

namespace qv {
namespace {

// The print preview's location map: the aerial picture around the line with the line in
// red, of the asked size; none without a map service or without two map points.
TEST(LineMapPicture, TheAerialPictureWithTheLineInRed) {
  FakeMapClient client{QSize(600, 400), QColor(120, 120, 120)};
  platform::HttpClient* previous = platform::InstallHttpClient(&client);
  MainState st;
  st.kept.UtmZone = 37;
  const UtmPosition c = LatLonToUTM(37.62, 55.75);
  st.raw.GeoCoords = {{c.easting - 300, c.northing - 50}, {c.easting + 300, c.northing + 80}};
  EXPECT_FALSE(LineMapPictureProvider(st));  // no map service set
  st.services.MapServiceHost = "maps.test";
  const auto provider = LineMapPictureProvider(st);
  ASSERT_TRUE(provider);
  const QImage map = provider(300, 200);
  ASSERT_EQ(map.size(), QSize(300, 200));
  EXPECT_GT(client.requests, 0);
  int red = 0, grey = 0;
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      const QColor q = map.pixelColor(x, y);
      red += q.red() > 200 && q.green() < 60 && q.blue() < 60;
      grey += std::abs(q.red() - 120) < 10 && std::abs(q.green() - 120) < 10;
    }
  EXPECT_GT(red, 150);
  EXPECT_GT(grey, 30000);
  // The line runs from lower left to upper right across the middle of the picture.
  const QColor middle = map.pixelColor(150, 100);
  EXPECT_GT(middle.red(), 200);
  EXPECT_LT(middle.green(), 80);
  st.raw.GeoCoords = {{c.easting, c.northing}};
  EXPECT_FALSE(LineMapPictureProvider(st));
  platform::InstallHttpClient(previous);
}

// The main window's "Print preview" offers the map to the preview's placeholders while
// "maphost" names a service, and nothing without one.
class MainPreviewMap : public testing::MainFormTest {};

struct PreviewMapSeen {
  int previews = 0;
  std::function<QImage(int, int)> provider;
};
PreviewMapSeen previewMapSeen;

TEST_F(MainPreviewMap, PrintPreviewOffersTheLineMapOnlyWithAMapService) {
  FakeMapClient client{QSize(600, 400), QColor(120, 120, 120)};
  testing::ScopedHttpClient network(client);
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  ASSERT_TRUE(form->flags.HasModel);
  const UtmPosition c = LatLonToUTM(37.62, 55.75);
  form->kept.UtmZone = 37;
  form->raw.GeoCoords = {{c.easting - 300, c.northing - 50}, {c.easting + 300, c.northing + 80}};
  auto* previous = TMainForm::RunSectionsPreview;
  TMainForm::RunSectionsPreview = [](TMainForm&, const std::vector<platform::Chart*>&) {
    ++previewMapSeen.previews;
    previewMapSeen.provider = PreviewSettings().MapPictureProvider;
  };
  previewMapSeen = {};
  form->services.MapServiceHost.clear();
  form->Printpreview1->trigger();
  EXPECT_EQ(previewMapSeen.previews, 1);
  EXPECT_FALSE(previewMapSeen.provider);
  EXPECT_EQ(client.requests, 0);

  form->services.MapServiceHost = "maps.test";
  form->Printpreview1->trigger();
  EXPECT_EQ(previewMapSeen.previews, 2);
  ASSERT_TRUE(previewMapSeen.provider);
  const QImage map = previewMapSeen.provider(400, 250);
  ASSERT_EQ(map.size(), QSize(400, 250));
  EXPECT_TRUE(map.save(QString(QV_BINARY_DIR) + "/print_preview_line_map.png", "PNG"));
  EXPECT_GT(client.requests, 0);
  EXPECT_TRUE(messages.Messages().empty());
  PreviewSettings().MapPictureProvider = nullptr;
  previewMapSeen = {};
  TMainForm::RunSectionsPreview = previous;
}

}  // namespace
}  // namespace qv
