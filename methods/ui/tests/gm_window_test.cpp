/*
 * Checks the settings window with its magnetic field query, and the window that plots gravity and
 * magnetic curves. Everything outside them is replaced: a fixed HTTP answer instead of a network,
 * a lambda instead of a modal dialog, and a host that counts its calls. The tests call the
 * handlers directly and then compare widgets, store and counters.
 */
#include "methods/ui/gm_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "methods/ui/gm_settings_window.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/http_client.h"

namespace qv {
namespace {

// The calculated values start as NoValue, so a point has none until a test sets them.
obs Point(double pos, double grav, double mag) {
  obs p;
  p.Pos = pos;
  p.GravObs = grav;
  p.MagObs = mag;
  p.GravCalc = p.MagCalc = NoValue;
  return p;
}

TEST(ObservationSettingsWindow, GradientTypeClearsTheIncidentFieldBox) {
  survey s;
  s.MagneticSurvey = true;
  // There are magnetic readings but no gravity, so only the magnetic group is expected to be
  // enabled.
  s.GMPoints = DynArray<obs>{Point(0, NoValue, 10), Point(5, NoValue, 20)};
  TFMsetup w;
  w.Store = &s;
  w.LoadSettings();
  EXPECT_TRUE(w.GroupBox1->isEnabled());
  EXPECT_FALSE(w.GroupBox2->isEnabled());
  EXPECT_TRUE(w.CheckBox3->isChecked());
  w.ComboBox1->setCurrentIndex(1);  // "GrZ"
  // The handler is called by hand after the index is changed, so the check does not depend on a
  // signal being connected.
  w.ComboBox1Change();
  EXPECT_FALSE(w.CheckBox3->isChecked());
  w.CheckBox3->setChecked(true);  // ticking it again is allowed
  w.ApplySettings();
  // The box ticked again must survive ApplySettings, and the combo index 1 must reach every point,
  // not just the first.
  EXPECT_EQ(s.GMFieldSettings[gmsetting::AddField], 1);
  for (const obs& p : s.GMPoints) EXPECT_EQ(p.MagComponent, 1);
}

// Answers every request from the query window with one fixed answer.
class FixedAnswer : public platform::HttpClient {
 public:
  platform::HttpResponse Fetch(const platform::HttpRequest& request) override {
    // The address is kept so that the test can inspect the query that was sent.
    url = request.url;
    platform::HttpResponse r;
    r.outcome = platform::HttpOutcome::Answered;
    r.status = 200;
    r.body = "<declination units=\"degree\">-3.5</declination>";
    return r;
  }
  std::string url;
};

TEST(ObservationSettingsWindow, QueryWindowOpensAtTheLinesMiddleAndRefreshesTheField) {
  survey s;
  s.MagneticSurvey = true;
  s.GMPoints = DynArray<obs>{Point(0, NoValue, 10)};
  TFMsetup w;
  Tmagfrm mag;
  FixedAnswer answer;
  std::vector<std::string> told;
  mag.Client = &answer;
  mag.Service = [] { return GeomagService{"field.example", "k"}; };
  mag.ShowMessage = [&](const std::string& m) { told.push_back(m); };
  w.Store = &s;
  w.MagWindow = &mag;
  int shown = 0;
  // Takes the place of the modal loop: it presses the query button while the window would be open
  // and returns 1, the value of QDialog::Accepted. Values the settings window enters beforehand
  // are therefore used by the query.
  w.ShowModal = [&](QDialog& dialog) {
    ++shown;
    EXPECT_EQ(&dialog, &mag);
    mag.BitBtn1Click();
    return 1;
  };
  w.LoadSettings();

  // Without geographic coordinates: 0, 0 and this year.
  w.SpeedButton1Click();
  // These fields still hold what the settings window entered before showing the query.
  EXPECT_EQ(mag.Edit1->text(), "0");
  EXPECT_EQ(mag.Edit2->text(), "0");
  EXPECT_EQ(mag.SpinEdit1->value(), QDate::currentDate().year());
  EXPECT_EQ(w.Edit1->text().toDouble(), -3.5);  // the declination the answer gave
  EXPECT_TRUE(told.empty());

  // With them: the middle of the first and last point, from UTM.
  w.GeoCoords = arofcomplexM{{500000, 6100000}, {500400, 6100300}, {502000, 6102000}};
  w.UtmZone = 33;
  w.SpeedButton1Click();
  const GeoPosition g = UTMToLatLon(33, 501000, 6101000);
  // The tolerance is about a metre on the ground and leaves room for the rounding of the text in
  // the field.
  EXPECT_NEAR(mag.Edit1->text().toDouble(), g.latitude, 1e-5);
  EXPECT_NEAR(mag.Edit2->text().toDouble(), g.longitude, 1e-5);
  EXPECT_EQ(shown, 2);
  // The closing "&" ties the match to the whole number, so a latitude sent with more than three
  // decimals would not pass.
  EXPECT_NE(answer.url.find("lat1=" + FormatValue(g.latitude, 3, true) + "&"), std::string::npos);
}

// Counts the calls the window makes and lets a test switch the mode. By default it is in polygon
// mode, outside mesh mode.
struct Host : GMWindowHost {
  bool mesh = false, polygon = true;
  int computed = 0, layered = 0, drawn = 0, scaled = 0;
  bool MeshMode() const override { return mesh; }
  bool PolygonMode() const override { return polygon; }
  void ComputeGMResponse() override { ++computed; }
  void CalcLayeredGravMag() override { ++layered; }
  void DrawGMData() override { ++drawn; }
  void SameScale(TPseudoSection2d&) override { ++scaled; }
};

TEST(GMWindow, DoubleClickRecomputesOutsideMeshModeOnly) {
  Host host;
  Tgmfrm w;
  w.Host = &host;
  host.mesh = true;
  w.Chart1DblClick();
  // The counters only go up, so a sum of zero shows that none of the three was called.
  EXPECT_EQ(host.computed + host.layered + host.drawn, 0);
  host.mesh = false;
  w.Chart1DblClick();
  EXPECT_EQ(host.computed, 1);
  EXPECT_EQ(host.drawn, 1);
  host.polygon = false;  // layered mode
  w.Chart1DblClick();
  EXPECT_EQ(host.layered, 1);
  // The counters run on through the test: the second drawing brings the count to 2.
  EXPECT_EQ(host.drawn, 2);

  w.PseudoSection2d1MouseUp(Qt::NoModifier);
  EXPECT_EQ(host.scaled, 0);
  // Releasing the mouse matches the scales only while Ctrl is held.
  w.PseudoSection2d1MouseUp(Qt::ControlModifier);
  EXPECT_EQ(host.scaled, 1);
}

TEST(GMWindow, CurvesWithoutPointsLeaveTheLegend) {
  survey s;
  s.GMPoints = DynArray<obs>{Point(0, 1.5, NoValue), Point(10, 2.5, NoValue)};
  // Only the second point gets a calculated gravity value, so that curve must hold one point
  // against two observed ones.
  s.GMPoints[1].GravCalc = 2.0;
  GravMagModule m(s);
  Tgmfrm w;
  // The module draws into the window's curves, so the link has to be set before DrawGMData.
  m.Curves = &w;
  m.DrawGMData();
  EXPECT_EQ(w.Curves[gmcurve::GravObserved]->Count(), 2);
  EXPECT_EQ(w.Curves[gmcurve::GravCalculated]->Count(), 1);
  EXPECT_TRUE(w.Curves[gmcurve::GravObserved]->ShowInLegend);
  EXPECT_FALSE(w.Curves[gmcurve::MagObserved]->ShowInLegend);
  EXPECT_FALSE(w.Curves[gmcurve::MagCalculated]->ShowInLegend);
  // The magnetic curve belongs to the right axis even while it has no points and is missing from
  // the legend.
  EXPECT_EQ(w.Curves[gmcurve::MagObserved]->VertAxis, platform::AxisPosition::Right);
  EXPECT_EQ(w.Curves[gmcurve::GravObserved]->Title, "<font name=arial>G<font name=arial size=-2>o");
}

}  // namespace
}  // namespace qv
