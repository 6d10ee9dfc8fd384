/*
 * Checks the settings side of the gravity and magnetic data: reading angles and tagged numbers,
 * the line's azimuth, defaults derived from the data, the settings form, the export text and the
 * query for the Earth's field. The form is tested as a round trip, loaded from a survey, edited
 * and applied, so that untouched entries can be seen to leave the points alone. The query tests
 * run against a local HTTPS server and compare the request sent, the message returned (empty on
 * success) and the stored settings.
 */
#include "methods/gm_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "methods/gravimag.h"
#include "platform/testing/tls_test_server.h"

namespace qv {
namespace {

// X and Y differ from the position so that the export test can tell the columns apart, and the
// calculated values start as not computed.
obs Point(double pos, double grav, double mag) {
  obs p;
  p.Pos = pos;
  p.X = 1000 + pos;
  p.Y = 2000;
  p.GravObs = grav;
  p.MagObs = mag;
  p.GravCalc = p.MagCalc = NoValue;
  return p;
}

// 55:45:30 is 55 + 0.75 + 0.00833 = 55.75833, and -33:30 gives -32.5. Text without a number gives
// NoValue and not 0, which is a valid angle.
TEST(GMSettings, AnglesAreReadAsDegreesMinutesAndSeconds) {
  const struct {
    const char* text;
    double degrees;
  } cases[] = {{"55:45:30", 55 + 45 / 60.0 + 30 / 3600.0},
               {"55 45", 55.75},
               {"55.7583", 55.7583},
               {"-33:30", -33 + 30 / 60.0},  // the minutes are added as typed
               {"", NoValue},
               {"north", NoValue}};
  for (const auto& c : cases) EXPECT_NEAR(DegreesFromText(c.text), c.degrees, 1e-9) << c.text;
}

// The number is looked for right behind the tag, with blanks allowed in front of it and a comma
// accepted as the decimal sign.
TEST(GMSettings, NumberAfterTagKeepsTheSignAndWantsOneNumber) {
  const std::string tag = "<declination units=\"degree\">";
  const struct {
    std::string text;
    double value;
  } cases[] = {{"<r>" + tag + "-7.25</declination>", -7.25},
               {tag + " 12,5 </declination>", 12.5},
               {tag + "3.5<x>9</x>", 3.5},                      // stops at the next tag
               {tag + "                        4.0", NoValue},  // beyond 20 characters
               {tag + "1.5 2.5", NoValue},  // the digits join into no single number
               {"<inclination units=\"degree\">60", NoValue},
               {tag + "west", NoValue}};
  for (const auto& c : cases) EXPECT_EQ(NumberAfterTag(c.text, tag), c.value) << c.text;
}

TEST(GMSettings, AzimuthIsTheBearingOfTheLineFromNorth) {
  // Due south gives 180 and not -180, and a line without length gives 0.
  EXPECT_EQ(ProfileAzimuth(0 - 0, 0 - 1000), 180);
  EXPECT_EQ(ProfileAzimuth(0 - 1000, 0 - 0), -90);
  EXPECT_NEAR(ProfileAzimuth(1000, 1000), 45, 1e-12);
  EXPECT_EQ(ProfileAzimuth(0, 0), 0);
  // Every direction agrees with atan2(dx, dy) and lies in (-180, 180].
  for (int k = 0; k < 72; ++k) {
    // Steps of 5 degrees go once round the circle. The offset of 0.01 rad keeps the directions off
    // the axes and so away from the jump between 180 and -180, where rounding could flip the sign.
    const double a = k * std::numbers::pi / 36 + 0.01;
    const double dx = 300 * std::sin(a), dy = 300 * std::cos(a);
    const double expected = std::atan2(dx, dy) * 180 / std::numbers::pi;
    EXPECT_NEAR(ProfileAzimuth(dx, dy), expected, 1e-9) << k;
  }
}

TEST(GMSettings, DefaultsFromTheDataOnlyWhileUnset) {
  survey s;
  s.GMPoints = DynArray<obs>{Point(0, NoValue, 50100), Point(10, 1, 49900), Point(20, 2, NoValue)};
  // The azimuth runs from the first point of the line to the last, here (0, -1000) and so 180; the
  // bend at (5, 500) has no effect. The magnetic mean is (50100 + 49900) / 2 = 50000, which counts
  // as a total field.
  DeriveGMFieldDefaults(s, arofcomplexM{{0, 1000}, {5, 500}, {0, 0}});
  ASSERT_EQ(s.GMFieldSettings.Length(), gmsetting::Count);
  EXPECT_EQ(s.GMFieldSettings[gmsetting::Azimuth], 180);
  EXPECT_EQ(s.GMFieldSettings[gmsetting::AddField], 0);  // total fields: nothing to add

  // The user's choices survive.
  s.GMFieldSettings[gmsetting::Azimuth] = 12;
  s.GMFieldSettings[gmsetting::AddField] = 1;
  DeriveGMFieldDefaults(s, arofcomplexM{{0, 0}, {1000, 1000}});
  EXPECT_EQ(s.GMFieldSettings[gmsetting::Azimuth], 12);
  EXPECT_EQ(s.GMFieldSettings[gmsetting::AddField], 1);

  // Anomalies (the mean of the present values only) leave the flag unset; one point of
  // geographic coordinates gives no azimuth.
  survey a;
  // The mean is (9000 + 11000) / 2 = 10000, which is not above the limit of 10000. Counting the
  // missing value as a number would change the result.
  a.GMPoints = DynArray<obs>{Point(0, 1, 9000), Point(10, 1, NoValue), Point(20, 1, 11000)};
  DeriveGMFieldDefaults(a, arofcomplexM{{0, 0}});
  EXPECT_EQ(a.GMFieldSettings[gmsetting::AddField], NoValue);
  EXPECT_EQ(a.GMFieldSettings[gmsetting::Azimuth], NoValue);
  // (9000 + 40000 + 11000) / 3 = 20000.
  a.GMPoints[1].MagObs = 40000;  // now the mean of three is above 10000
  DeriveGMFieldDefaults(a, {});
  EXPECT_EQ(a.GMFieldSettings[gmsetting::AddField], 0);
}

TEST(GMSettings, LoadShowsMeansAndApplyWritesOnlyWhatChanged) {
  survey s;
  s.GravitySurvey = s.MagneticSurvey = true;
  // Two gravity points and one magnetic point: each mean on the form is taken over the points that
  // have a value of that kind.
  s.GMPoints = DynArray<obs>{Point(0, 1, NoValue), Point(10, 2, NoValue), Point(20, NoValue, 5)};
  s.GMPoints[0].GravHeight = 1.44;
  s.GMPoints[1].GravHeight = 1.44;
  s.GMPoints[2].GravHeight = 30;  // a magnetic point: not in the gravity mean
  s.GMPoints[0].GravComponent = 0;
  s.GMPoints[1].GravComponent = 1;  // both gravity types
  s.GMPoints[2].MagHeight = 2;
  s.GMPoints[2].MagComponent = 1;
  s.GMPoints[0].MagBase = 0.5;

  ObservationSettingsForm f = LoadObservationSettings(s);
  // The mean 1.44 is shown with one decimal, so writing the shown text back would change the
  // heights to 1.4.
  EXPECT_EQ(f.gravHeight, "1.4");
  EXPECT_EQ(f.magHeight, "2");
  // Points of different types cannot be shown as one choice, so the gravity choice is disabled,
  // while the single magnetic type is shown.
  EXPECT_FALSE(f.gravTypeEnabled);
  EXPECT_TRUE(f.magTypeEnabled);
  EXPECT_EQ(f.magType, 1);
  EXPECT_TRUE(f.addField);  // unset shows ticked
  EXPECT_EQ(f.field, "50000");
  EXPECT_EQ(f.inclination, "0");
  // Loading also writes to the survey: the default field shown on the form is stored at once.
  EXPECT_EQ(s.GMFieldSettings[gmsetting::Field], 50000);

  // Unchanged texts leave the points as they are (no rounding to what was shown), and
  // the gravity types stay mixed.
  f.declination = "-7.5";
  f.addField = false;
  ApplyObservationSettings(s, f);
  EXPECT_EQ(s.GMPoints[0].GravHeight, 1.44);
  EXPECT_EQ(s.GMPoints[0].GravComponent, 0);
  EXPECT_EQ(s.GMPoints[1].GravComponent, 1);
  EXPECT_EQ(s.GMPoints[0].MagBase, 0.5);
  EXPECT_EQ(s.GMFieldSettings[gmsetting::Declination], -7.5);
  EXPECT_EQ(s.GMFieldSettings[gmsetting::AddField], 0);

  // A changed height reaches every point, also the magnetic one; a base is not rounded.
  f = LoadObservationSettings(s);
  f.gravHeight = "-0.5";
  f.gravBase = "0.25";
  f.field = "abc";  // no number: the forward asks again
  ApplyObservationSettings(s, f);
  for (const obs& p : s.GMPoints) {
    EXPECT_EQ(p.GravHeight, -0.5);
    // A negative height keeps its sign and also sets the below-surface flag.
    EXPECT_TRUE(p.GravBelowSurface);
    EXPECT_EQ(p.GravBase, 0.25);
  }
  // Unlike a height, a field text that is no number clears the stored value.
  EXPECT_EQ(s.GMFieldSettings[gmsetting::Field], NoValue);

  // A height that is no number leaves the heights alone.
  f = LoadObservationSettings(s);
  f.magHeight = "high";
  ApplyObservationSettings(s, f);
  EXPECT_EQ(s.GMPoints[2].MagHeight, 2);
}

TEST(GMSettings, ExportWritesBothBlocksInTheDefaultRealFormat) {
  survey s;
  s.GMPoints = DynArray<obs>{Point(1.5, 0.25, NoValue), Point(3, -2, NoValue)};
  s.GMPoints[0].GravCalc = -0.125;
  const std::string text = GMExportText(s);
  // No point has a magnetic value, so the first block is just its heading. Each number has 14
  // decimals and a four-digit exponent, with a blank in place of a plus sign, and the last column
  // of the second row shows how NoValue is written.
  EXPECT_EQ(text,
            "distance west nord magO magC\n"
            "distance west nord gravO gravC\n"
            " 1.50000000000000E+0000  1.00150000000000E+0003  2.00000000000000E+0003 "
            " 2.50000000000000E-0001 -1.25000000000000E-0001\n"
            " 3.00000000000000E+0000  1.00300000000000E+0003  2.00000000000000E+0003 "
            "-2.00000000000000E+0000  1.23456789000000E+0008\n");
  EXPECT_EQ(GMExportFileName("/data/line 1.dat"), "/data/line 1.txt");
  // The dot in the directory name is not taken for the start of an extension.
  EXPECT_EQ(GMExportFileName("/data/v1.2/line"), "/data/v1.2/line.txt");
}

TEST(GMSettings, WeightTextThatIsNoNumberKeepsTheWeight) {
  double w = 2;
  TakeWeightText(w, "abc");
  EXPECT_EQ(w, 2);
  TakeWeightText(w, "0.5");
  EXPECT_EQ(w, 0.5);
}

// The field calculator on a local HTTPS server.
class GeomagQuery : public ::testing::Test {
 protected:
  // The client trusts the certificate of this server alone. The service takes a host without the
  // scheme, the key contains an ampersand to test its escaping, and the field starts at 48000 so
  // that a kept value can be told from a replaced one.
  void SetUp() override {
    server = std::make_unique<platform::testing::TlsTestServer>(certificate);
    client = std::make_unique<platform::CurlHttpClient>(platform::testing::TrustOnly(certificate));
    service.host = server->BaseUrl().substr(std::string("https://").size());
    service.key = "s3cr&t";
    store.GMFieldSettings = arofdoubleM(gmsetting::Count, NoValue);
    store.GMFieldSettings[gmsetting::Field] = 48000;
  }
  void Answer(int status, std::string body) {
    server->Route(kGeomagPath, platform::testing::TestResponse{status, {}, std::move(body)});
  }
  std::string Query() {
    return QueryGeomagField(*client, service, "55:45:30", "-3.5", 2024, store);
  }

  platform::testing::TestCertificate certificate;
  std::unique_ptr<platform::testing::TlsTestServer> server;
  std::unique_ptr<platform::CurlHttpClient> client;
  GeomagService service;
  survey store;
};

constexpr const char* kFullAnswer =
    "<?xml version=\"1.0\"?><maggridresult><result><date>2024.0</date>"
    "<declination units=\"degree\">-7.25</declination>"
    "<inclination units=\"degree\">70.125</inclination>"
    "<totalintensity units=\"nanotesla (nt)\">50321.5</totalintensity></result></maggridresult>";

TEST_F(GeomagQuery, AskedInOrderAndAnsweredIntoTheSettings) {
  Answer(200, kFullAnswer);
  EXPECT_EQ(Query(), "");
  const auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Angles go out as decimal degrees with four places, so 55:45:30 becomes 55.7583. The ampersand
  // of the key is sent as %26; unescaped it would end the key parameter early.
  EXPECT_EQ(requests[0].target,
            "/geomag-web/calculators/calculateIgrfwmm?lat1=55.7583&lon1=-3.5000&model=WMM"
            "&startYear=2024&endYear=2024&key=s3cr%26t&resultFormat=xml");
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Declination], -7.25);
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Inclination], 70.125);
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Field], 50321.5);
}

// Declination and inclination are enough for success; a missing intensity is not an error and
// leaves 48000 in place.
TEST_F(GeomagQuery, AnAnswerWithoutTheIntensityKeepsTheField) {
  Answer(200,
         "<declination units=\"degree\">2.5</declination>"
         "<inclination units=\"degree\">-41</inclination>");
  EXPECT_EQ(Query(), "");
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Declination], 2.5);
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Inclination], -41);
  EXPECT_EQ(store.GMFieldSettings[gmsetting::Field], 48000);
}

TEST_F(GeomagQuery, FailuresAreToldAndChangeNothing) {
  const arofdoubleM before = store.GMFieldSettings.Clone();
  auto unchanged = [&] {
    for (int i = 0; i < gmsetting::Count; ++i) EXPECT_EQ(store.GMFieldSettings[i], before[i]) << i;
  };
  auto told = [&](const std::string& message) {
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find(service.key), std::string::npos) << message;
    // The first part of the key is searched for as well, since the escaped form s3cr%26t would
    // pass the check for the plain key.
    EXPECT_EQ(message.find("s3cr"), std::string::npos) << message;
    unchanged();
  };
  // The body is a complete answer, so the status alone must make the query fail.
  Answer(500, kFullAnswer);
  told(Query());
  Answer(200, "<html>busy</html>");
  told(Query());
  // The latitude is no angle, so the query ends with a message and the settings stay as they are.
  EXPECT_NE(QueryGeomagField(*client, service, "north", "3", 2024, store), "");
  unchanged();
  // A service that was never filled in, with neither host nor key set here, must also end in a
  // message.
  GeomagService none;
  told(QueryGeomagField(*client, none, "55", "3", 2024, store));
  server.reset();  // nobody listens any more
  told(Query());
}

}  // namespace
}  // namespace qv
