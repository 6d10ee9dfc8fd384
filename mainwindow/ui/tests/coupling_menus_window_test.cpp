/*
 * Triggers the items of the two coupling menus on a window without a survey file and reads the
 * effect from the kept settings, the ticks and the calculation object. The fixture only marks the
 * data of the second methods as present. Visibility and enabling are brought up to date by
 * Crossgradient1Click, so each check of those follows a call of it. Typed answers are queued with
 * InputNext before the trigger that consumes them, in the order in which the item asks.
 */
#include <QAction>
#include <QMenu>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"

// "Cross-gradient" and "Correlation CC" driven through their menu items.
namespace qv {
namespace {

class CouplingMenusWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    menus = form->CouplingMenus1;
    ASSERT_NE(menus, nullptr);
    // Every second method has its data.
    form->methods.refraction.SeismicSurvey = adatasurv(1);
    form->methods.gravityMagnetic.GravitySurvey = true;
    form->methods.gravityMagnetic.MagneticSurvey = true;
    form->raw.HasIP = true;
    // This value comes back in the first test as the upper limit of the range once "IP data" is
    // picked.
    form->startModel.maxres1 = 40.0;
  }
  // The range is a pair of limits packed in a complex: re is the lower one and im the upper one.
  complex Range() const { return form->kept.PartnerRange; }
  TCouplingMenus* menus = nullptr;
};

TEST_F(CouplingMenusWindow, OneSecondMethodAtATimeEachWithItsRange) {
  menus->Seismic2->trigger();
  EXPECT_TRUE(form->kept.menus.Seismic2);
  EXPECT_EQ(Range().re, 0.005);
  menus->Crossgradient1Click();
  EXPECT_TRUE(menus->BackgroundVoff1->isVisible());

  // Picking gravity must drop seismic both on the action and in the kept settings, and replace the
  // seismic range by -6 to 6.
  menus->Gravitydata1->trigger();
  EXPECT_TRUE(menus->Gravitydata1->isChecked());
  EXPECT_FALSE(menus->Seismic2->isChecked());
  EXPECT_FALSE(form->kept.menus.Seismic2);
  EXPECT_EQ(Range().re, -6.0);
  EXPECT_EQ(Range().im, 6.0);
  EXPECT_EQ(form->ForwardInvers->PartnerRange.im, 6.0);  // the calculation object's too
  menus->Gravitydata1->trigger();                        // unticking keeps the range
  EXPECT_FALSE(form->kept.menus.Gravitydata1);
  EXPECT_EQ(Range().im, 6.0);

  menus->BGimage1->trigger();
  menus->IPdata1->trigger();
  EXPECT_TRUE(form->kept.menus.IPdata1);
  EXPECT_TRUE(form->kept.display.ticks.BGimage1);  // "IP data" keeps the picture
  EXPECT_EQ(Range().im, 40.0);
  menus->Crossgradient1Click();
  EXPECT_FALSE(menus->MinMaxpar1->isVisible());
  menus->BGimage1->trigger();  // the picture toggles off and clears "IP data"
  EXPECT_FALSE(form->kept.display.ticks.BGimage1);
  EXPECT_FALSE(form->kept.menus.IPdata1);
  // Now "IP data" is picked while the picture is off. Switching the picture on clears it just as
  // switching it off did above, while picking "IP data" itself never touches the picture.
  menus->IPdata1->trigger();
  menus->BGimage1->trigger();
  EXPECT_TRUE(form->kept.display.ticks.BGimage1);
  EXPECT_FALSE(form->kept.menus.IPdata1);
  EXPECT_FALSE(menus->IPdata1->isChecked());

  // Both limits become NoValue, which stands for no limit and not for zero.
  menus->BackgroundVoff1->trigger();
  EXPECT_EQ(Range().re, NoValue);
  EXPECT_EQ(Range().im, NoValue);

  // Without its data a method only loses its tick.
  form->methods.gravityMagnetic.MagneticSurvey = false;
  menus->Magneticdata1->trigger();
  EXPECT_FALSE(menus->Magneticdata1->isChecked());
  menus->Crossgradient1Click();
  EXPECT_FALSE(menus->Magneticdata1->isEnabled());
  // Enabling is worked out inside the click handler, so it has to run again after the mode is
  // changed directly.
  form->view.ParamMode = 1;
  menus->Crossgradient1Click();
  EXPECT_FALSE(menus->IPdata1->isEnabled());
}

TEST_F(CouplingMenusWindow, TypedConstantsKeepTheirRulesAndGoodValues) {
  struct Case {
    const char* text;
    double pushing;
  };
  // The order counts: "abc" is no number and comes while no factor has been typed, so 1.0 is
  // expected. The comma in "0,5" is read as a decimal point, and the resulting 0.5 is the value
  // the cancelled input below has to keep.
  for (const Case& c : {Case{"abc", 1.0}, Case{"250", 250.0}, Case{"0,5", 0.5}}) {
    messages.InputNext(c.text);
    menus->Pushingfactor1->trigger();
    EXPECT_EQ(form->kept.CrossGradientPushing, c.pushing) << c.text;
  }
  form->kept.display.ticks.Alernativecriteria1 = true;
  messages.Reset();
  messages.InputNext(std::nullopt);  // cancelled: kept
  menus->Pushingfactor1->trigger();
  EXPECT_EQ(form->kept.CrossGradientPushing, 0.5);

  // "Off-layers num": above 10 ignored, -1 accepted.
  messages.InputNext("12");
  messages.InputNext("-1");
  // One trigger takes both answers: 12 is meant for CrossGradientOffLayers, which stays 2, and -1
  // goes to CrossGradientDownOffLayers.
  menus->Offlayersnum1->trigger();
  EXPECT_EQ(form->kept.CrossGradientOffLayers, 2);
  EXPECT_EQ(form->kept.display.terms.CrossGradientDownOffLayers, -1);

  // "Down Off-layers num": a text that is no whole number keeps the value, with a word.
  messages.Reset();
  messages.InputNext("1.5");
  menus->DownOfflayersnum1->trigger();
  EXPECT_EQ(form->kept.display.terms.CrossGradientDownOffLayers, -1);
  EXPECT_EQ(messages.Messages().size(), 1u);
  messages.InputNext("3");
  menus->DownOfflayersnum1->trigger();
  EXPECT_EQ(form->kept.display.terms.CrossGradientDownOffLayers, 3);

  // "MinMax range": min above max keeps the range; an empty limit is none.
  form->kept.PartnerRange = {-6.0, 6.0};
  messages.InputNext("5");
  messages.InputNext("2");
  // The limits are asked one after the other but judged as a pair: 5 and 2 are each numbers, yet 5
  // > 2 refuses both and -6 to 6 stays.
  menus->MinMaxpar1->trigger();
  EXPECT_EQ(Range().re, -6.0);
  EXPECT_EQ(Range().im, 6.0);
  messages.InputNext("");
  messages.InputNext("2");
  menus->MinMaxpar1->trigger();
  EXPECT_EQ(Range().re, NoValue);
  EXPECT_EQ(Range().im, 2.0);
}

TEST_F(CouplingMenusWindow, CorrelationItemsSetTheModeAndTickOnlyItAndTheSwitchesFollow) {
  menus->Negative1->trigger();
  EXPECT_EQ(form->kept.display.terms.CorrelationCC, 2);
  // The ticks are compared after this handler has run, as when the user opens the submenu; the
  // mode itself, 2 here and 3 for Any1, is stored by the trigger alone.
  menus->CorrelationCC1Click();
  EXPECT_TRUE(menus->Negative1->isChecked());
  EXPECT_FALSE(menus->Auto2->isChecked());
  EXPECT_FALSE(menus->Positive1->isChecked());
  menus->Any1->trigger();
  EXPECT_EQ(form->kept.display.terms.CorrelationCC, 3);
  EXPECT_FALSE(menus->Negative1->isChecked());
  menus->Alernativecriteria1->trigger();
  EXPECT_TRUE(form->kept.display.ticks.Alernativecriteria1);
  menus->Bondbypseudosection1->trigger();
  EXPECT_TRUE(form->cut.PseudosectionBounded);
  menus->Bondbypseudosection1->trigger();
  EXPECT_FALSE(form->cut.PseudosectionBounded);
}

}  // namespace
}  // namespace qv
