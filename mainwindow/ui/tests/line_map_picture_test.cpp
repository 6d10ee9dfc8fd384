#include "mainwindow/ui/line_map_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <charconv>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/utm.h"
#include "platform/http_client.h"
#include "presentation/ui/preview_page.h"
#include "state/main_state.h"

namespace qv {
namespace {

// A map service in memory: bounds a quarter of the asked extent wider on every side and
// a grey picture.
class GreyMapClient : public platform::HttpClient {
 public:
  platform::HttpResponse Fetch(const platform::HttpRequest& request) override {
    platform::HttpResponse r;
    r.outcome = platform::HttpOutcome::Answered;
    r.status = 200;
    const std::string& u = request.url;
    if (u.find("fmt=png") != std::string::npos) {
      QImage picture(600, 400, QImage::Format_RGB32);
      picture.fill(QColor(120, 120, 120));
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "PNG");
      r.body = bytes.toStdString();
    } else if (u.find("mapArea=") != std::string::npos) {
      double b[4] = {};
      const char* at = u.c_str() + u.find("mapArea=") + 8;
      const char* end = u.c_str() + u.size();
      for (double& v : b) at = std::from_chars(at, end, v).ptr + 1;
      const double dy = (b[2] - b[0]) / 4, dx = (b[3] - b[1]) / 4;
      auto text = [](double v) {
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
      };
      r.body = "<M><SouthLatitude>" + text(b[0] - dy) + "</SouthLatitude><WestLongitude>" +
               text(b[1] - dx) + "</WestLongitude><NorthLatitude>" + text(b[2] + dy) +
               "</NorthLatitude><EastLongitude>" + text(b[3] + dx) +
               "</EastLongitude><Zoom>15</Zoom></M>";
    } else if (u.find("Metadata/Aerial") != std::string::npos) {
      r.body = "<V><VintageStart>2015-01-01</VintageStart></V>";
    } else {
      r.body = "<R><Name>Test place</Name></R>";
    }
    ++requests;
    return r;
  }
  int requests = 0;
};

// The print preview's location map: the aerial picture around the line with the line in
// red, of the asked size; none without a map service or without two map points.
TEST(LineMapPicture, TheAerialPictureWithTheLineInRed) {
  GreyMapClient client;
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
  GreyMapClient client;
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
