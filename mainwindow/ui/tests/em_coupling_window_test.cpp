// "EM coupling removal" from the Extra menu on the bundled dipole-dipole survey.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/ui/tests/main_form_fixture.h"

namespace qv {
namespace {

class EMCouplingWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasData);
  }
  std::vector<double> Resistances() const {
    std::vector<double> out;
    for (const source& s : form->data.Sources)
      for (double r : s.resObs) out.push_back(r);
    return out;
  }
};

TEST_F(EMCouplingWindow, TextThatIsNoNumberChangesNothingAndAFrequencyConverts) {
  ASSERT_NE(form->EMcouplingremoval1, nullptr);
  EXPECT_EQ(form->EMcouplingremoval1->text(), "EM coupling removal");
  const std::vector<double> before = Resistances();
  for (const char* answer : {"abc", "0", "-50"}) {
    messages.InputNext(std::string(answer));
    form->EMcouplingremoval1->trigger();
    EXPECT_EQ(Resistances(), before) << answer;
  }
  messages.InputNext(std::string("1000"));
  form->EMcouplingremoval1->trigger();
  const std::vector<double> after = Resistances();
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    ++changed;
    // Removing the coupling moves a reading a little, never across zero.
    EXPECT_GT(after[i] * before[i], 0.0) << i;
    EXPECT_LT(std::abs(after[i] / before[i] - 1.0), 0.5) << i;
  }
  EXPECT_GT(changed, 0);
}

// The bundled Wenner line read as if measured at 10 kHz: its deepest readings are below
// the |Z| of every half-space with more galvanic signal than coupling there. They stay
// as they are (not milliohm-metre ground) and the message counts them.
class EMCouplingWennerWindow : public EMCouplingWindow {
 protected:
  void SetUp() override {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasData);
  }
};

TEST_F(EMCouplingWennerWindow, ReadingsNoHalfSpaceExplainsStayAndAreCounted) {
  const std::vector<double> before = Resistances();
  messages.Reset();
  messages.InputNext(std::string("10000"));
  form->EMcouplingremoval1->trigger();
  const std::vector<double> after = Resistances();
  ASSERT_EQ(after.size(), before.size());
  int kept = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) {
      ++kept;
      continue;
    }
    EXPECT_LT(std::abs(after[i] / before[i] - 1.0), 0.5) << i;
  }
  ASSERT_GT(kept, 0);
  const std::string counted = std::to_string(kept) + " readings are left as measured";
  int shown = 0;
  for (const std::string& m : messages.Messages()) shown += m.rfind(counted, 0) == 0 ? 1 : 0;
  EXPECT_EQ(shown, 1) << counted;
}

}  // namespace
}  // namespace qv
