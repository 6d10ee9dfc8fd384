#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "engine/inversion_steps.h"
#include "engine/refraction_solver.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "numeric/grid_shape.h"

// What an inversion hands to the window: the model after every iteration with its
// history entry and events, and the end of the run.
namespace qv {

namespace {

// A grid of the calculation as the window's section holds it: without the padding, and
// without the water rows when there is water.
ararofdoubleM SectionShaped(const ResForwardInvers& calc, const ararofdoubleM& grid) {
  ararofdoubleM cropped;
  calc.CropModelGrid(grid, cropped);
  if (calc.waterLevel == NoValue) return cropped;
  ararofdoubleM dry;
  calc.DropWaterRows(cropped, dry);
  return dry;
}

// The cross-gradient partner's model as the window shows it, into the grid the window
// reads: the seismic velocities (with "Background V off" also their change from the
// background's), the density or susceptibility of the gravity or magnetic term (its model
// and points first following the partner grid as it stands: a step not taken has put the
// grid back), or the polarizability of the IP partner.
const ararofdoubleM& PartnerModelForWindow(ResForwardInvers& calc) {
  switch (calc.CrossGradientPartner()) {
    case PartnerKind::Seismic: {
      ararofdoubleM grid = SectionShaped(calc, calc.partnerGrid);
      // The partner holds slowness relative to the background, or ln of the slowness.
      const bool relative = calc.BackgroundVelocityOff;
      for (arofdoubleM& column : grid)
        for (double& y : column) y = relative ? 1.0 / y : 1.0 / std::exp(y);
      calc.VelocityGrid = grid;
      calc.AnomalousVelocityGrid = ararofdoubleM();
      if (relative && SameShape(calc.partnerBackground, calc.partnerGrid)) {
        const ararofdoubleM background = SectionShaped(calc, calc.partnerBackground);
        if (SameShape(background, grid)) {
          calc.AnomalousVelocityGrid = CopyDoubleMatrix(grid);
          for (int c = 0; c < grid.Length(); ++c)
            for (int r = 0; r < grid[c].Length(); ++r)
              calc.AnomalousVelocityGrid[c][r] -= 1.0 / background[c][r];
        }
      }
      return calc.VelocityGrid;
    }
    case PartnerKind::Gravity:
    case PartnerKind::Magnetic: {
      GMTerm& term = *calc.GravityMagneticTerm();
      term.TakeModel(calc.partnerGrid);
      term.Forward();
      calc.GMPartnerGrid = SectionShaped(calc, term.Model());
      return calc.GMPartnerGrid;
    }
    case PartnerKind::IP:
    case PartnerKind::None:
      break;
  }
  ararofdoubleM grid = SectionShaped(calc, calc.partnerGrid);
  for (arofdoubleM& column : grid)
    for (double& y : column) y = std::max(calc.ModelToIP(y), 0.0);
  RestoreGrid(grid, calc.SectionPolarizabilityGrid);
  return calc.SectionPolarizabilityGrid;
}

}  // namespace

void ResForwardInvers::WriteModelToSection() {
  RestoreGrid(SectionShaped(*this, model), SectionGrid);
}

void ResForwardInvers::WritePartnerToWindow(bool withHistory) {
  JointTerm* term = CrossGradientTerm();
  if (!term) return;
  const ararofdoubleM& shown = PartnerModelForWindow(*this);
  if (withHistory && !settings_.PolygonChartVisible)
    IterHistory.lists[1].Append(
        {CopyDoubleMatrix(shown), PartnerMisfitPercent(), iterationRejected});
  term->WriteBack(*host_, shown);
}

void ResForwardInvers::PublishIteration() {
  const CalcSettings& s = settings_;
  const bool bound = static_cast<bool>(OnRefreshModel);
  if (bound) {
    WriteModelToSection();
    if (s.PolygonChartVisible) host_->PolygonValuesFromMesh();
  }
  // The exit test reads the RMS whether or not a window follows the run.
  lastRMS = CalcRMS();
  shownMisfit = RelativeRMS();
  if (bound) {
    if (!s.PolygonChartVisible)
      IterHistory.lists[0].Append({CopyDoubleMatrix(SectionGrid), lastRMS, iterationRejected});
    if (tdemJoint) host_->DrawTDEMData();
    if (crossGradientJoint) WritePartnerToWindow(true);
  }
  ShowIterationStatus("Done... Iter ");
  if (!s.QuietInversion) FireRefreshModel();
  host_->ProcessMessages();
  if (bound && !s.QuietInversion) host_->SaveHistoryState();
}

void ResForwardInvers::FinishInversion() {
  const CalcSettings& s = settings_;
  // The RMS of the model and data the window is left with (a stop may end a run between
  // iterations, or within a step search on one of its trials).
  lastRMS = CalcRMS();
  FireAfterCalc();
  IterHistory.paramMode = ipMode;
  IterHistory.partner = crossGradientJoint ? static_cast<std::int32_t>(CrossGradientPartner()) : -1;
  std::this_thread::yield();
  WriteModelToSection();
  if (!s.QuietInversion) FireRefreshModel();
  std::this_thread::yield();
  if (crossGradientJoint && !partnerGrid.IsEmpty()) WritePartnerToWindow(false);
  busy = false;
  host_->ShowStatus("");

  // The run's work memory.
  updateDirection = arofdoubleM();
  savedModel = ararofdoubleM();
  savedResults.clear();
  JacobianColumns = arTSSEVector();
  SeismicTerm()->ReleaseSolver();
  ThreadVectors = arTSSEVector();
  if (weightVector) {
    gradient.reset();
    rightHandSide.reset();
    weightVector.reset();
    weightedResidual.reset();
    for (TSSEVector* v : {&solverWork.r, &solverWork.rHat, &solverWork.x, &solverWork.xBest,
                          &solverWork.v, &solverWork.t, &solverWork.p})
      v->SetSize(0);
  }
  EndWholeModel();
  std::string note;
  auto add = [&note](const std::string& part) {
    if (part.empty()) return;
    if (!note.empty()) note += ". ";
    note += part;
  };
  if (ParametersClamped) {
    add(kParametersOutOfRangeNote);
    ParametersClamped = false;
  }
  if (nonFiniteDataLeftOut > 0)
    add(nonFiniteDataLeftOut == 1 ? "1 reading that is not a finite number was left out"
                                  : std::to_string(nonFiniteDataLeftOut) +
                                        " readings that are not finite numbers were left out");
  add(stopNote);
  if (!note.empty()) host_->ShowStatus(note);
}

}  // namespace qv
