/*
 * Runs the map service client against a local TLS server that plays the service, after checking
 * the tag and size helpers on plain values. For a picture the client asks for the bounds, looks
 * for the highest zoom with dated imagery, asks for the bounds again at that zoom and then fetches
 * the PNG. The fixture answers each step by the form of the request target, and the tests read the
 * recorded requests as well as the result. Two members, the picture bytes and the flat bounds
 * switch, let a test spoil an answer.
 */
#include "dataio/map_service.h"

#include <gtest/gtest.h>

#include <regex>

#include "numeric/arrays.h"
#include "numeric/utm.h"
#include "platform/testing/tls_test_server.h"

namespace qv {
namespace {

using platform::testing::RecordedRequest;
using platform::testing::TestResponse;

// Tag names are passed with their closing bracket. TagNumber needs one whole number and keeps its
// sign, while TagDigits drops the hyphens: -33.91 gives 33.91 and 2012-05-31 gives 20120531. Text
// is cut at 200 characters.
TEST(MapServiceTags, NumbersAndTextsOfAnAnswer) {
  const std::string answer =
      "<Response><Zoom>17</Zoom><SouthLatitude>-33.91</SouthLatitude>"
      "<Two>1-2</Two><VintageStart>2012-05-31</VintageStart><Name>Red Square</Name></Response>";
  EXPECT_EQ(TagNumber(answer, "Zoom>"), 17);
  EXPECT_EQ(TagNumber(answer, "Absent>"), NoValue);
  EXPECT_EQ(TagNumber(answer, "SouthLatitude>"), -33.91);
  EXPECT_EQ(TagDigits(answer, "SouthLatitude>"), 33.91);
  EXPECT_EQ(TagDigits(answer, "VintageStart>"), 20120531);
  EXPECT_EQ(TagNumber(answer, "Two>"), NoValue);  // no one number
  EXPECT_EQ(TagText(answer, "Name>"), "Red Square");
  EXPECT_EQ(TagText(answer, "Absent>"), "");
  EXPECT_EQ(TagText("<Name>" + std::string(300, 'a'), "Name>").size(), 200u);
}

// The shape is kept: 400 x 300 grows by 1.5, 800 x 600 by only 1.28. An empty size stays empty.
TEST(MapServiceTags, PictureSize) {
  EXPECT_EQ(AerialRequestSize(800, 600), (std::array<int, 2>{1024, 768}));
  EXPECT_EQ(AerialRequestSize(400, 300), (std::array<int, 2>{600, 450}));
  EXPECT_EQ(AerialRequestSize(0, 0), (std::array<int, 2>{0, 0}));
}

// A map service on the test server: imagery dated only from zoom 12 down, bounds a
// quarter of the asked extent wider on every side.
class MapServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = std::make_unique<platform::CurlHttpClient>(platform::testing::TrustOnly(cert_));
    previous_ = platform::InstallHttpClient(client_.get());
    server_.Handler([this](const RecordedRequest& r) { return Answer(r); });
    service_.host = server_.BaseUrl().substr(8);
    service_.key = "Ab~c_1";
  }
  // Must happen before the fixture is destroyed, or the installed pointer would outlive `client_`.
  void TearDown() override { platform::InstallHttpClient(previous_); }

  // The first matching branch answers, and a target that fits none gets no response. The bounds
  // and picture requests both carry a mapArea, so the picture format is tested first inside that
  // branch.
  std::optional<TestResponse> Answer(const RecordedRequest& r) {
    const std::string& t = r.target;
    std::smatch m;
    if (t.rfind("/REST/v1/Locations/", 0) == 0)
      return TestResponse{200,
                          {},
                          "<R><Name>Moscow</Name><FormattedAddress>Red Square, Moscow"
                          "</FormattedAddress></R>"};
    if (t.rfind("/REST/v1/Elevation/List", 0) == 0)
      return TestResponse{200,
                          {},
                          "<R><Elevations>\n<int>150</int><int>x</int><int>160</int>"
                          "</Elevations></R>"};
    if (std::regex_search(t, m, std::regex("Metadata/Aerial/.*zl=(\\d+)"))) {
      const bool dated = std::stoi(m[1]) <= 12;
      return TestResponse{
          200, {}, dated ? "<V><VintageStart>2012-05-31</VintageStart></V>" : "<V/>"};
    }
    if (std::regex_search(t, m,
                          std::regex("mapArea=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)"))) {
      if (t.find("fmt=png") != std::string::npos) return TestResponse{200, {}, picture_};
      const double s = std::stod(m[1]), w = std::stod(m[2]), n = std::stod(m[3]),
                   e = std::stod(m[4]);
      // A quarter more on each side makes the bounds 1.5 times the asked extent.
      const double dy = (n - s) / 4, dx = (e - w) / 4;
      // The first bounds answer reports zoom 19, where the search for dated imagery starts; the
      // repeated request at zoom 12 reports 12.
      const bool again = t.find("&zl=12&") != std::string::npos;
      auto f = [](double v) { return std::to_string(v); };
      return TestResponse{200,
                          {},
                          "<M><SouthLatitude>" + f(s - dy) + "</SouthLatitude><WestLongitude>" +
                              f(w - dx) + "</WestLongitude><NorthLatitude>" +
                              f(flat_ ? s - dy : n + dy) + "</NorthLatitude><EastLongitude>" +
                              f(e + dx) + "</EastLongitude><Zoom>" + (again ? "12" : "19") +
                              "</Zoom></M>"};
    }
    return std::nullopt;
  }

  AerialImage Moscow() {
    // Longitude comes first in this call. The points are the north-west and south-east corners,
    // and both lie in UTM zone 37, so the zone of one serves for both.
    const UtmPosition a = LatLonToUTM(37.60, 55.76), b = LatLonToUTM(37.64, 55.74);
    return GetAerialImage(service_, 400, 300, a.zone, a.easting, a.northing, b.easting, b.northing);
  }

  platform::testing::TestCertificate cert_;
  platform::testing::TlsTestServer server_{cert_};
  std::unique_ptr<platform::CurlHttpClient> client_;
  platform::HttpClient* previous_ = nullptr;
  MapService service_;
  // The eight-byte PNG signature followed by plain text: the client accepts it, so it does not
  // decode the picture.
  std::string picture_ = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  bool flat_ = false;
};

TEST_F(MapServiceTest, AerialPictureAtTheHighestDatedZoomCropped) {
  const AerialImage image = Moscow();
  ASSERT_EQ(image.message, "");
  EXPECT_EQ(image.png, picture_);
  EXPECT_EQ(image.placeName, "Red Square, Moscow");
  EXPECT_EQ(image.centre, "55.75000,37.62000");
  // The bounds are 1.5 times the asked extent: the asked part is the middle two thirds.
  EXPECT_EQ(image.width, 600);
  EXPECT_EQ(image.height, 450);
  // The margin is a sixth of the picture on each side: 600 / 6 = 100 and 450 / 6 = 75.
  EXPECT_EQ(image.left, 100);
  EXPECT_EQ(image.right, 500);
  EXPECT_EQ(image.top, 75);
  EXPECT_EQ(image.bottom, 375);

  std::vector<int> zooms;
  std::string again, png;
  for (const RecordedRequest& r : server_.Requests()) {
    EXPECT_NE(r.target.find("key=Ab~c_1"), std::string::npos) << r.target;
    std::smatch m;
    if (std::regex_search(r.target, m, std::regex("Metadata/Aerial/.*zl=(\\d+)")))
      zooms.push_back(std::stoi(m[1]));
    if (r.target.find("&zl=") != std::string::npos) again = r.target;
    if (r.target.find("fmt=png") != std::string::npos) png = r.target;
  }
  // One step down at a time from the reported 19, ending at the first dated zoom.
  EXPECT_EQ(zooms, (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 12}));
  EXPECT_NE(again.find("&mapSize=600,450&zl=12&mapMetadata=1&o=xml&key="), std::string::npos);
  EXPECT_NE(png.find("&mapSize=600,450&zoomlevel=12&fmt=png&dpi=Large&key="), std::string::npos);
}

TEST_F(MapServiceTest, UnusableAnswersGiveNoPicture) {
  // North equals south in the answer, so there is no height to scale the crop by.
  flat_ = true;  // bounds without extent
  AerialImage image = Moscow();
  EXPECT_TRUE(image.png.empty());
  EXPECT_NE(image.message, "");
  flat_ = false;
  picture_ = "<html>not a picture</html>";
  image = Moscow();
  EXPECT_TRUE(image.png.empty());
  EXPECT_NE(image.message.find("PNG"), std::string::npos);
}

TEST_F(MapServiceTest, NoServiceOrOneThatDoesNotAnswer) {
  service_.host.clear();
  AerialImage image = Moscow();
  // With no host set, `requested` stays false, which tells this case from a service that was asked
  // and stayed silent.
  EXPECT_FALSE(image.requested);
  EXPECT_EQ(image.message, kNoMapServiceText);
  // A port nobody listens on.
  service_.host = "127.0.0.1:1";
  image = Moscow();
  EXPECT_TRUE(image.png.empty());
  EXPECT_EQ(image.message, kMapServiceSilentText);
  // The message may be shown to the user, so the key must not appear in it.
  EXPECT_EQ(image.message.find(service_.key), std::string::npos);
  // No UTM metres of the zone: nothing asked.
  service_.host = server_.BaseUrl().substr(8);
  const size_t before = server_.Requests().size();
  image = GetAerialImage(service_, 400, 300, 37, 1e12, 1e12, 2e12, 2e12);
  EXPECT_FALSE(image.requested);
  EXPECT_EQ(server_.Requests().size(), before);
}

TEST_F(MapServiceTest, ElevationsAndLocationText) {
  const UtmPosition p = LatLonToUTM(37.62, 55.75);
  const std::vector<double> heights = GetElevations(
      service_,
      {{p.easting, p.northing}, {p.easting + 10, p.northing}, {p.easting + 20, p.northing}},
      p.zone);
  // Three points but only two readable heights: the "x" is skipped, 160 moves up and the missing
  // last one becomes 0.
  EXPECT_EQ(heights, (std::vector<double>{150, 160, 0}));
  const std::string text = GetLocationText(service_, p.zone, p.easting, p.northing);
  // Uses the formatted address, not the shorter name, then latitude before longitude to three
  // decimals, and the first height of the answer.
  EXPECT_EQ(text, "Red Square, Moscow Lat/Lon: 55.750,37.620 Elev: 150");
}

}  // namespace
}  // namespace qv
