/*
 * Overwrites the inversion settings in the state with fixed values and, only when data is loaded,
 * switches on cell grouping for the given number of layers.
 */
#include "mainwindow/inversion_defaults.h"

#include "mainwindow/layer_groups.h"
#include "state/main_state.h"

namespace qv {

void ResetInversionSettings(MainState& st, int modelLayers) {
  InversionSettings& inv = st.inversion;
  inv.es = 0.01;
  inv.esOther = 0.01;
  inv.alfa = 0.0;
  // minRMS and RMSred get values although their switches go off; of the three switches only
  // UseIterNumb is on, with 10 iterations.
  inv.minRMS = 0.1;
  inv.useRms = false;
  inv.RMSred = 1.0;
  inv.UseRMSred = false;
  inv.IterNumb = 10;
  inv.FlatnessFilterSource = 0;
  inv.UseIterNumb = true;
  inv.StartModelAsApriori = 0;
  st.prep.CorrectPolarity = true;
  inv.InversionStyle = 1;
  st.inversionMenus.l2smooth1 = 2;
  inv.DampingFac = 0.1;
  inv.SecondaryPotential = true;
  inv.FlatnessRatio = 0.5;
  inv.StoredSwitch = false;
  if (st.meshConstructor.Exists) st.meshConstructor.RegularHorizontal = true;
  // Without data the grouping keeps its earlier contents and modelLayers is not used.
  if (st.flags.HasData) {
    inv.GroupCells = true;
    inv.LayerGroups = DefaultLayerGroups(modelLayers);
  }
}

}  // namespace qv
