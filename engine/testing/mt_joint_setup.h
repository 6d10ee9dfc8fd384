#pragma once

#include <memory>

#include "engine/joint/mt_term.h"
#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"

// The MT joint set-up as the window meets it: a calculation object on a small flat grid
// (x 0 .. 150 m in three columns, four rows to 150 m, 100 ohm m, one parameter per cell,
// seven data rows before the MT block) with the two MT objects of its MT term. The
// stations and frequencies go into the first object; Setup runs
// ResForwardInvers::SetupMTJoint with the run's switches and weights.
namespace qv::fixtures {

struct MTJointSetup {
  ResForwardInvers calc{1};
  MTForwardInvers2d first{nullptr}, second{nullptr};

  MTJointSetup() {
    calc.gridX = arofdoubleM{0, 50, 100, 150};
    calc.gridDepth = arofdoubleM{0, 10, 30, 70, 150};
    calc.gridTopo = arofdoubleM(4, 0.0);
    calc.model = ararofdoubleM(3);
    for (arofdoubleM& c : calc.model) c = arofdoubleM(4, 100.0);
    calc.cellMap.cellParameter = ararofintM(4);
    calc.cellMap.parameterCells = arPoints(12);
    for (int r = 0; r < 4; ++r) {
      calc.cellMap.cellParameter[r] = arofintM(3);
      for (int c = 0; c < 3; ++c) {
        calc.cellMap.cellParameter[r][c] = r * 3 + c;
        calc.cellMap.parameterCells[r * 3 + c] = Points{IntPoint{c, r}};
      }
    }
    calc.dataRowCount = 7;
    calc.jointTerms.Put(std::make_unique<MTTerm>(calc.jointRows, &first, &second));
  }

  void Setup(const CalcSettings& settings) {
    calc.ApplySettings(settings);
    calc.SetupMTJoint();
  }

  // The rows of the MT block as the data weights take them.
  bool Rows(std::vector<JointRow>& rows) const {
    return calc.MagnetotelluricTerm()->RowWeights(rows);
  }
};

}  // namespace qv::fixtures
