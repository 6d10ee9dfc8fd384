#include "platform/tests/test_paths.h"
#include "survey/ui/projection_window.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <charconv>
#include <filesystem>

#include "numeric/utm.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "survey/ui/map_background.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {
namespace {

// A map service in memory: bounds a quarter of the asked extent wider on every side,
// imagery dated at every zoom, and `picture` for the picture request.
class FakeMapClient : public platform::HttpClient {
 public:
  // Sent back as it is, so a test can also supply a body that is no picture.
  std::string picture;
  std::vector<std::string> urls;
  // The first match decides: a URL that holds both "fmt=png" and "mapArea=" gets the picture, not
  // the bounds. Whatever matches none of the three gets the place name.
  platform::HttpResponse Fetch(const platform::HttpRequest& request) override {
    urls.push_back(request.url);
    platform::HttpResponse r;
    r.outcome = platform::HttpOutcome::Answered;
    r.status = 200;
    const std::string& u = request.url;
    if (u.find("fmt=png") != std::string::npos) {
      r.body = picture;
    } else if (u.find("mapArea=") != std::string::npos) {
      // Numbers as a server writes them, whatever the test's locale.
      double bounds[4] = {};
      // The 8 skips the length of "mapArea=" itself.
      const char* at = u.c_str() + u.find("mapArea=") + 8;
      const char* end = u.c_str() + u.size();
      // from_chars stops at the character after the number and the + 1 steps over it, so the four
      // numbers must be split by single characters.
      for (double& b : bounds) at = std::from_chars(at, end, b).ptr + 1;
      const auto [s, w, n, e] = bounds;
      // Asked for latitudes 10 to 14, dy is 1 and the answer spans 9 to 15. That is 1.5 times the
      // asked range, which therefore fills the middle two thirds of the picture.
      const double dy = (n - s) / 4, dx = (e - w) / 4;
      auto text = [](double v) {
        char buffer[32];
        // to_chars writes no terminating zero, so the string is built from the start and end
        // pointers.
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
      };
      r.body = "<M><SouthLatitude>" + text(s - dy) + "</SouthLatitude><WestLongitude>" +
               text(w - dx) + "</WestLongitude><NorthLatitude>" + text(n + dy) +
               "</NorthLatitude><EastLongitude>" + text(e + dx) +
               "</EastLongitude><Zoom>15</Zoom></M>";
    } else if (u.find("Metadata/Aerial") != std::string::npos) {
      r.body = "<V><VintageStart>2015-01-01</VintageStart></V>";
    } else {
      r.body = "<R><Name>Test place</Name></R>";
    }
    return r;
  }
};

class RecordingMessages : public platform::MessageHandler {
 public:
  std::vector<std::string> texts;
  void Show(std::string_view text, platform::MessageKind) override { texts.emplace_back(text); }
  platform::Answer Ask(std::string_view, bool, platform::Answer answer) override { return answer; }
  std::optional<std::string> Input(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

std::string PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// An aerial picture: a frame of fields and a road across, 1.5 times the plot.
QImage FieldsPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(120, 150, 90));
  QPainter p(&image);
  for (int i = 0; i < w; i += 40) p.fillRect(i, 0, 18, h, QColor(150, 170, 100));
  p.setPen(QPen(QColor(200, 200, 190), 8));
  p.drawLine(0, h, w, 0);
  return image;
}

TEST(ProjectionWindow, PointsGoOntoTheProfileAndApplyCloses) {
  Tprfrm1 window;
  // Two legs of 100 with a right angle at (100, 0); positions count along the profile, so the
  // second leg runs from 100 to 200.
  window.GeoCoords = {{0, 0}, {100, 0}, {100, 100}};
  window.Points = {{50, 10}, {-20, 5}, {110, -10}, {90, 50}};
  ASSERT_TRUE(window.CanProject());
  window.ApplyProjection();
  // The first point drops straight onto the first leg. The second lies before the start and gets a
  // negative position on the leg's extension. The third lies outside the corner, past the end of
  // one leg and before the start of the other, and is held at 100. The fourth is 10 from the
  // second leg but 50 from the first, so it gets 100 + 50.
  EXPECT_EQ(window.Points[0].foot.position, 50);
  EXPECT_EQ(window.Points[1].foot.position, -20);
  EXPECT_EQ(window.Points[2].foot.position, 100);
  EXPECT_NEAR(window.Points[3].foot.position, 150, 1e-9);
  window.DrawProjection();
  EXPECT_EQ(window.ProfileSeries->Count(), 3);
  EXPECT_EQ(window.InputSeries->Count(), 4);
  ASSERT_EQ(window.ProjectedSeries->Count(), 4);
  EXPECT_EQ(window.ProjectedSeries->X(3), 100);
  EXPECT_EQ(window.ProjectedSeries->Y(3), 50);
  const PlanPoint mid = window.ProfilePointAtDistance(0, -50, 50);
  EXPECT_NEAR(mid.x, 100, 1e-9);
  EXPECT_NEAR(mid.y, 0, 1e-9);

  window.open();
  window.ApplyButton->trigger();
  EXPECT_EQ(window.result(), Tprfrm1::kApplied);
}

TEST(ProjectionWindow, AerialMapBehindThePlan) {
  FakeMapClient client;
  platform::HttpClient* previous = platform::InstallHttpClient(&client);
  RecordingMessages messages;
  platform::MessageHandler* previousSink = platform::InstallMessageHandler(&messages);
  auto previousAsk = MapBackground::AskZone;
  MapBackground::AskZone = [](Tutmfrm& dialog) { dialog.SetZone(37); };

  Tprfrm1 window;
  Tutmfrm zones;
  std::int32_t utmZone = 30;
  window.ZoneDialog = &zones;
  window.UtmZone = &utmZone;
  window.Service = {"maps.test", "key-1"};
  const UtmPosition c = LatLonToUTM(37.62, 55.75);
  window.GeoCoords = {{c.easting - 400, c.northing - 100}, {c.easting + 400, c.northing + 150}};
  // Nine points 100 apart in easting, whose northings cycle through 60 below, level with and 60
  // above the centre.
  for (int i = 0; i <= 8; ++i)
    window.Points.push_back({c.easting - 400 + 100 * i, c.northing + (i % 3 - 1) * 60.0});
  window.ApplyProjection();
  window.DrawProjection();
  window.resize(640, 480);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // No PNG in the answer: a message, nothing behind the plan.
  client.picture = "<html>quota exceeded</html>";
  // The zone answer reaches the caller's variable through UtmZone even though the picture then
  // fails.
  window.MapButtonClicked(true);
  EXPECT_EQ(utmZone, 37);
  ASSERT_EQ(messages.texts.size(), 1u);
  // The message text must not give away the service key.
  EXPECT_EQ(messages.texts[0].find("key-1"), std::string::npos);

  // The plot rectangle has to be current here, because the picture's size is derived from it and
  // the cropping checks below use that same size.
  window.Chart1->UpdateLayout();
  const QRectF plot = window.Chart1->PlotRectF();
  const auto size = AerialRequestSize(plot.width(), plot.height());
  client.picture = PngOf(FieldsPicture(size[0], size[1]));
  window.MapButtonClicked(true);
  EXPECT_EQ(messages.texts.size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const std::string& url : client.urls) EXPECT_EQ(url.rfind("https://maps.test/", 0), 0u);
  // The middle two thirds of the answer cover the plot.
  const platform::ChartImageTool* tool = nullptr;
  // The assignment inside the condition leaves the pointer null when no tool is an image tool, and
  // the assertion after the loop catches that.
  for (auto* t : window.Chart1->Tools())
    if ((tool = dynamic_cast<const platform::ChartImageTool*>(t))) break;
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->Active);
  // A picture 900 pixels wide would be cut to 600; the tolerance allows for rounding to whole
  // pixels at the edges.
  EXPECT_NEAR(tool->Picture().width(), size[0] * 2.0 / 3, 1.5);
  EXPECT_NEAR(tool->Picture().height(), size[1] * 2.0 / 3, 1.5);
  QCoreApplication::processEvents();
  const auto file = std::filesystem::path(QV_BINARY_DIR) / "data-projection.png";
  EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string())));

  window.MapButtonClicked(false);
  // Switching the map off only deactivates the tool; the picture stays in it.
  EXPECT_FALSE(tool->Active);
  EXPECT_FALSE(tool->Picture().isNull());

  MapBackground::AskZone = previousAsk;
  platform::InstallMessageHandler(previousSink);
  platform::InstallHttpClient(previous);
}

}  // namespace
}  // namespace qv
