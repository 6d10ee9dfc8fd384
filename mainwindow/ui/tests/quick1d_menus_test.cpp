/*
 * Runs the 1D inversion button on a synthetic Wenner line and reads the result from the model
 * section's cells. The fixture puts the line's electrodes and sources straight into the form and
 * lays a mesh of a different value, so a written model can be told from an untouched one.
 */
#include <gtest/gtest.h>

#include <QToolButton>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/quick1d_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "methods/tests/wenner_line.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

class Quick1DMenus : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    const MainState line = testing::WennerLine(24, 50.0);
    form->data.Electrodes = line.data.Electrodes;
    form->data.Sources = line.data.Sources;
    arofdoubleM x, z{0.0, 0.5, 1.5, 3.0, 5.0};
    // Nodes 0 to 23 bound 23 columns and the five depths bound 4 rows, the limits of the cell
    // loops below.
    for (int i = 0; i <= 23; ++i) x.Append(i);
    form->TModelSection2d1->SetMesh(x, z, {}, 100.0);
  }
  double Cell(int c, int r) const { return form->TModelSection2d1->ValueLayers[0][c][r]; }
};

TEST_F(Quick1DMenus, TheButtonWritesTheSoundingsModelInResistivityModeOnly) {
  QToolButton* button = form->Quick1DMenus1->SpeedButton20;
  EXPECT_EQ(button->toolTip().toStdString(), "1D inversion, use right click for options");
  // In polarizability mode the button says what it needs and leaves the model.
  form->view.ParamMode = 1;
  button->click();
  EXPECT_EQ(Cell(5, 1), 100.0);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("resistivity mode"), std::string::npos);
  messages.Reset();

  form->view.ParamMode = 0;
  button->click();
  EXPECT_TRUE(messages.Messages().empty());
  // Every cell must come within 1 % of the line's 50, so between 49.5 and 50.5; the 100 of the
  // mesh would fail.
  for (int c = 0; c < 23; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(Cell(c, r) / 50.0, 1.0, 0.01) << c << " " << r;

  // Nothing to invert: a message, the model as it was.
  form->data.Sources = Asource();
  button->click();
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_NEAR(Cell(5, 1) / 50.0, 1.0, 0.01);
}

}  // namespace
}  // namespace qv
