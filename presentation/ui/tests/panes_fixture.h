#pragma once

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <memory>

#include "platform/chart/chart_export.h"
#include "sections/ui/multigraph.h"
#include "presentation/ui/main_panes.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv::testing {

// A small survey: five sources of three receivers on electrodes 0, 2, .., 20 (a
// dipole-dipole line: A, B, then M, N further on), with observed and calculated values.
inline void FillSurvey(MainState& st) {
  st.flags.HasData = true;
  st.flags.SurveyReady = true;
  st.display.PsZAxis = 1;
  st.lists.SpacingLevels = arofdoubleM{1.0, 2.0, 3.0};
  st.lists.CoefficientLevels = arofdoubleM{1.0, 2.0, 3.0};
  st.lists.ReceiverPairs = arofcomplexM(9);
  for (int e = 0; e <= 10; ++e) {
    elecrec el;
    el.x = 2.0 * e;
    el.zModel = 0.0;
    el.onSurface = true;
    st.data.Electrodes.Append(el);
  }
  Asource sources;
  for (int s = 0; s < 5; ++s) {
    source rec = RecordWithReceivers(3, 10.0);
    rec.aIndex = s;
    rec.bIndex = s + 1;
    for (int r = 0; r < 3; ++r) {
      rec.mIndex[r] = s + 2 + r;
      rec.nIndex[r] = s + 3 + r;
      const double rho = 100.0 + 10.0 * s - 5.0 * r;
      rec.appObs[r] = rho;
      rec.resObs[r] = rho / 10.0;
      rec.appCalc[r] = rho * 1.1;
      rec.dvCalc[r] = rho * 1.1 / 10.0;
      rec.weight[r] = 0.8;
      grpar& g = rec.receivers[r];
      g.pseudoX = 2.0 * s + 3.0 + r;
      g.secondX = g.pseudoX;
      g.spacing = 1.0 + r;
      g.spacingLevel = r;
      g.pseudoDepth = 0.5 * (r + 1);
      g.coefficientLevel = r;
      g.receiverPairIndex = s + r;
      g.arrayKind = 3;
      g.receiverDipole = 2.0;
      g.sourceDipole = 2.0;
    }
    sources.Append(rec);
  }
  st.data.Sources = sources;
}

// A model of 10 x 4 cells under a flat surface, growing to the right and downward.
inline void FillModel(TTModelSection2d& model) {
  model.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6}, {},
                100.0);
  for (int c = 0; c <= model.LastColumn; ++c)
    for (int r = 0; r <= model.LastRow; ++r) model.ValueLayers[0][c][r] = 50.0 + 20.0 * c + 5.0 * r;
}

// The four charts of the main window's panes on their own, over the small survey and
// its model.
class PanesTest : public ::testing::Test {
 protected:
  PanesTest() {
    for (platform::Chart* chart :
         std::initializer_list<platform::Chart*>{&observed, &calculated, &contour, &model}) {
      chart->resize(700, 300);
      chart->show();
    }
    obsGraphs.Chart = &observed;
    calcGraphs.Chart = &calculated;
    panes.observed = &observed;
    panes.calculated = &calculated;
    panes.contour = &contour;
    panes.model = &model;
    panes.obsGraphs = &obsGraphs;
    panes.calcGraphs = &calcGraphs;

    FillSurvey(st);
    FillModel(model);
  }

  // Keeps a picture in the build folder for a look.
  static void Keep(platform::Chart& chart, const char* name) {
    platform::RenderChartImage(chart).save(QString(QV_BINARY_DIR) + "/" + name, "PNG");
  }

  MainState st;
  TPseudoSection2d observed, calculated, contour;
  TTModelSection2d model;
  multigraph obsGraphs, calcGraphs;
  MainPanes panes;
};

}  // namespace qv::testing
