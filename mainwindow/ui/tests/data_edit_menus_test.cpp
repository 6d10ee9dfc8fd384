/*
 * Runs the data editing commands on an opened example through their actions, which are looked up
 * by object name, and checks the electrode positions and menu texts they leave. OpenExample must
 * come first, as it creates the window and waits until the survey is loaded.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// The data editing commands as the menus run them on an opened survey.
class DataEditMenus : public testing::MainFormTest {
 protected:
  void OpenExample() {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(20000));
    ASSERT_TRUE(form->flags.HasData);
  }
  QAction* Item(const char* name) { return form->findChild<QAction*>(name); }
  std::vector<double> ElectrodeX() const {
    std::vector<double> x;
    for (const elecrec& e : form->data.Electrodes) x.push_back(e.x);
    return x;
  }
};

TEST_F(DataEditMenus, TopographyAndArrayConvertingItemsRunTheirOperations) {
  OpenExample();
  auto* converting = form->menuBar()->findChild<QMenu*>("Arrayconverting1");
  ASSERT_NE(converting, nullptr);
  EXPECT_TRUE(converting->actions().contains(Item("Remotetoinfinite1")));
  EXPECT_TRUE(converting->actions().contains(Item("Editremoteposition1")));
  ASSERT_NE(Item("Showdatafilter1"), nullptr);
  EXPECT_TRUE(Item("Showdatafilter1")->isCheckable());

  const std::vector<double> x = ElectrodeX();
  const double first = form->TModelSection2d1->XNodes[0];
  const double last = form->TModelSection2d1->XNodes[form->TModelSection2d1->XNodes.High()];
  Item("Reverseline1")->trigger();
  // Reversing mirrors x between the ends of the model's nodes: with nodes from 0 to 150 an
  // electrode at 10 goes to 140. The electrode keeps its index, so front() is compared with its
  // own mirror.
  EXPECT_NEAR(ElectrodeX().front(), first + last - x.front(), 1e-9);

  // A text that is no number must leave the mirrored positions unscaled.
  messages.InputNext("abc");
  Item("Xfactor1")->trigger();
  EXPECT_NEAR(ElectrodeX().front(), first + last - x.front(), 1e-9);

  auto* topography = form->menuBar()->findChild<QMenu*>("opography1");
  ASSERT_NE(topography, nullptr);
  form->frame.Strike = 12;
  // The strike is written into the item's text when the menu is about to open, so the signal
  // stands in for opening it.
  emit topography->aboutToShow();
  EXPECT_EQ(Item("Strike1")->text(), "Strike 12");
}

}  // namespace
}  // namespace qv
