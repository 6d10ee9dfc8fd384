/*
 * Triggers menu actions on a loaded example survey and compares what their readers hold before and
 * after. Calculation settings and mesh survey are fetched anew for each check, while the spline
 * option rewrites the model's surface in place, so its test first keeps a copy. The last test
 * swaps the loaded window for an empty one.
 */
#include "platform/tests/test_paths.h"
#include <QAction>

#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/ui/mesh_constructor_form.h"
#include "numeric/interpolation.h"
#include "sections/ui/model_section.h"

// The option ticks of the menus reach what reads them: the calculation's settings, the
// mesh constructor, the model section's surface.
namespace qv {
namespace {

class MenuTicks : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    form->OpenDialog1.filterIndex = 1;
    // A negative result means the file did not load; the fatal assertion in SetUp then keeps the
    // test body from running.
    ASSERT_GE(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"),
              0);
  }
};

TEST_F(MenuTicks, FullOptimisationAndExtendedNodesReachTheirReaders) {
  ASSERT_NE(form->InversionMenus1, nullptr);
  EXPECT_FALSE(EngineSettings(*form, *form->TModelSection2d1, {}).Fulloptimization1);
  form->InversionMenus1->Fulloptimization1->trigger();
  EXPECT_TRUE(form->InversionMenus1->Fulloptimization1->isChecked());
  EXPECT_TRUE(EngineSettings(*form, *form->TModelSection2d1, {}).Fulloptimization1);
  form->InversionMenus1->Fulloptimization1->trigger();
  EXPECT_FALSE(EngineSettings(*form, *form->TModelSection2d1, {}).Fulloptimization1);

  EXPECT_FALSE(form->MeshSurvey().IncludeExtendedNodes);
  form->Extendednodes1->trigger();
  EXPECT_TRUE(form->Extendednodes1->isChecked());
  EXPECT_TRUE(form->MeshSurvey().IncludeExtendedNodes);
}

TEST_F(MenuTicks, SplinedIntermediateBendsTheSurfaceAndTheElectrodesFollow) {
  TTModelSection2d& model = *form->TModelSection2d1;
  // Needs several points, since a spline through only two would be the same straight line.
  ASSERT_GT(form->raw.TopoPoints.Length(), 3);
  const arofdoubleM linear = model.SurfaceDepth.Clone();
  // Cleared first, so that finding it set afterwards proves the trigger did it.
  form->flags.ModelChanged = false;

  form->DataEditMenus1->Smoothtopo1->trigger();
  EXPECT_TRUE(form->kept.menus.Smoothtopo1);
  EXPECT_TRUE(form->flags.ModelChanged);
  ASSERT_EQ(model.SurfaceDepth.Length(), linear.Length());
  double largest = 0.0;
  // Looks for the largest shift because nodes may stay where they were; one node moved by more
  // than 1e-6 is enough.
  for (int i = 0; i < linear.Length(); ++i)
    largest = std::max(largest, std::abs(model.SurfaceDepth[i] - linear[i]));
  EXPECT_GT(largest, 1e-6);  // a spline, not the straight segments
  // Electrodes below the surface are passed over. The others must lie on the new surface,
  // interpolated at their x between the model's nodes.
  for (const elecrec& e : form->data.Electrodes)
    if (e.onSurface)
      EXPECT_DOUBLE_EQ(e.zModel, InterpolateXY(model.XNodes, model.SurfaceDepth, e.x));

  // Off again: the straight segments come back.
  form->DataEditMenus1->Smoothtopo1->trigger();
  EXPECT_FALSE(form->kept.menus.Smoothtopo1);
  // The tolerance is a thousand times finer than the 1e-6 above, so a remaining bend of that size
  // would fail.
  for (int i = 0; i < linear.Length(); ++i) EXPECT_NEAR(model.SurfaceDepth[i], linear[i], 1e-9);
}

// With no electrodes to move, the trigger must still store the choice.
TEST_F(MenuTicks, SplinedIntermediateBeforeAnyDataChangesOnlyTheTick) {
  Open();  // a new window, nothing loaded
  form->DataEditMenus1->Smoothtopo1->trigger();
  EXPECT_TRUE(form->kept.menus.Smoothtopo1);
  EXPECT_TRUE(form->data.Electrodes.IsEmpty());
}

}  // namespace
}  // namespace qv
