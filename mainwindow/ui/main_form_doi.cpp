// The depth-of-investigation index of the main window: the "DOI index" view of the
// model pane and the two reference inversions behind it.

#include <QAction>
#include <exception>
#include <utility>

#include "engine/doi_index.h"
#include "engine/res_forward_invers.h"
#include "engine/sensitivity_section.h"
#include "mainwindow/ui/main_form.h"
#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Passes of the final smoothing of the index and the deviation grids.
constexpr int kIndexPasses = 3;
constexpr int kDeviationPasses = 2;
// Smoothing of the model before it serves as start model and as base of both references.
constexpr int kModelPasses = 2;
// Iteration count of each of the two inversions, set through IterNumb with UseIterNumb on.
constexpr int kDOIIterations = 5;
// The cell grid of the summed deviation in the calculation object's record.
constexpr int kDOIDeviationMode = 4;

// Everything getdoiindexes changes for its two inversions, taken on construction and
// put back on destruction: on the normal path, after a stop, after a refused run and
// while an exception passes.
class DOIRunScope {
 public:
  // The initialisers save each setting before the body changes it, so a setting newly changed here
  // needs a member, an initialiser and a line in the destructor.
  explicit DOIRunScope(TMainForm& form)
      : form_(form),
        calc_(*form.ForwardInvers),
        resolution_(form.inversionMenus.ResolutionLevel),
        alfa_(form.inversion.alfa),
        wholeModel_(form.inversionMenus.Wholemodelinv1),
        iterations_(form.inversion.IterNumb),
        useIterations_(form.inversion.UseIterNumb),
        bounded_(form.cut.PseudosectionBounded),
        angle_(form.cut.CuttingAngle),
        style_(form.inversion.InversionStyle),
        facdec_(calc_.facdec),
        lineSearch_(calc_.lineSearch),
        damping_(form.inversion.DampingFac),
        apriori_(form.inversion.StartModelAsApriori),
        refreshed_(std::move(calc_.OnRefreshModel)),
        switchBack_(form.view.ParamMode == 1) {
    // Cleared explicitly, because a moved-from std::function is not guaranteed to be empty. No
    // refresh event fires during the runs.
    calc_.OnRefreshModel = nullptr;
    form.inversionMenus.ResolutionLevel = 0;
    form.inversion.alfa = 0.0;
    form.inversionMenus.Wholemodelinv1 = true;
    form.inversion.IterNumb = kDOIIterations;
    form.inversion.UseIterNumb = true;
    form.cut.PseudosectionBounded = false;
    form.cut.CuttingAngle = 0.0;
    form.inversion.InversionStyle = 1;
    calc_.facdec = 1.0;
    calc_.lineSearch = false;
    form.inversion.DampingFac = 1.0;
    // The automatic initial smoothing factor stays off afterwards.
    form.setup.CheckBox4 = false;
    // Must come before the copies below: model and observed values are taken in parameter mode 0,
    // the mode the inversions run in.
    if (switchBack_) form.SwitchParameter(0, false);
    TTModelSection2d& section = *form.TModelSection2d1;
    // The layers are merged first, so that the copy of layer 0 holds the whole model.
    section.MergeValueLayers();
    model_ = CopyDoubleMatrix(section.ValueLayers[0]);
    for (const source& s : form.data.Sources) observed_.Append(CopyDoubles(s.resObs));
    calc_.stopRequest = false;
  }

  // Undoes the run in an order that matters: data and model go back while mode 0 is still active,
  // as they were copied in it, then the parameter is switched back, and the settings follow before
  // the closing forward run.
  ~DOIRunScope() {
    TMainForm& f = form_;
    for (int i = 0; i < f.data.Sources.Length() && i < observed_.Length(); ++i)
      f.data.Sources[i].resObs = CopyDoubles(observed_[i]);
    // Emptied, so that a later inversion does not meet the last reference of this run.
    calc_.ReferenceModelGrid = ararofdoubleM();
    f.TModelSection2d1->ValueLayers[0] = CopyDoubleMatrix(model_);
    if (switchBack_) f.SwitchParameter(1, false);
    calc_.OnRefreshModel = std::move(refreshed_);
    f.inversionMenus.ResolutionLevel = resolution_;
    f.inversion.alfa = alfa_;
    f.inversionMenus.Wholemodelinv1 = wholeModel_;
    f.inversion.IterNumb = iterations_;
    f.inversion.UseIterNumb = useIterations_;
    f.cut.PseudosectionBounded = bounded_;
    f.cut.CuttingAngle = angle_;
    f.inversion.InversionStyle = style_;
    calc_.facdec = facdec_;
    calc_.lineSearch = lineSearch_;
    f.inversion.DampingFac = damping_;
    f.inversion.StartModelAsApriori = apriori_;
    // These two are switched on, not restored to a saved value.
    f.kept.menus.Diagonalflatnessfilter1 = true;
    f.inversion.NaturalSmoothness = true;
    f.flags.ModelChanged = true;
    // The calculated values of the restored model; no run while an exception passes.
    if (std::uncaught_exceptions() == 0) {
      // A stop during the inversions would otherwise still be pending and cut this run short.
      calc_.stopRequest = false;
      f.RunForward(false);
    }
  }

  // A copy would restore everything a second time and repeat the forward run.
  DOIRunScope(const DOIRunScope&) = delete;
  DOIRunScope& operator=(const DOIRunScope&) = delete;

  // The model as it was before the runs; it stays the same while the inversions overwrite layer 0.
  const ararofdoubleM& Model() const { return model_; }

 private:
  TMainForm& form_;
  ResForwardInvers& calc_;
  std::int32_t resolution_;
  double alfa_;
  bool wholeModel_;
  std::int32_t iterations_;
  bool useIterations_;
  bool bounded_;
  double angle_;
  std::int32_t style_;
  double facdec_;
  bool lineSearch_;
  double damping_;
  std::int32_t apriori_;
  ResForwardInvers::CalcEvent refreshed_;
  bool switchBack_;
  ararofdoubleM model_;
  ararofdoubleM observed_;
};

}  // namespace

void TMainForm::DOIindex1Click() {
  // The index is already on view, so a second click does not start the inversions again.
  if (display.ParameterType == 1 && view.ModelQuantityKind == 2) return;
  PseudoSection2d3->FixedLevels = false;
  ShowDerivedQuantity(2);
}

// Finds how far the data, rather than the reference, decide each cell: the model's own calculated
// data are inverted twice with different reference models, and DOIGrids compares the results. On a
// stop or a failed forward run it returns early and the grids stored before stay.
void TMainForm::getdoiindexes() {
  TTModelSection2d& section = *TModelSection2d1;
  if (section.LastColumn < 0 || section.LastRow < 0 || section.ValueLayers.IsEmpty()) return;
  ResForwardInvers& calc = *ForwardInvers;
  ararofdoubleM index, deviation;
  {
    // The block ends the scope before the grids are stored, so the forward run in its destructor
    // comes first. Index and deviation are declared outside to outlive it.
    DOIRunScope scope(*this);
    const ararofdoubleM smoothed = FivePointAverage(scope.Model(), kModelPasses, true);

    // The model's own noise-free data.
    flags.ModelChanged = true;
    if (!RunForward(false) || calc.stopRequest) return;
    // The calculated values stand in for the readings; those marked NoValue stay unused. The
    // scope's destructor brings the measured ones back.
    for (source& s : data.Sources)
      for (int j = 0; j < s.resObs.Length() && j < s.dvCalc.Length(); ++j)
        if (s.resObs[j] != NoValue) s.resObs[j] = s.dvCalc[j];

    // Set after the scope has saved the old value, which its destructor restores.
    inversion.StartModelAsApriori = 2;
    // The references lie on either side of the model by the same factor: for a factor f, a cell of
    // 50 gives 50f and 50/f.
    const ararofdoubleM r1 = ScaledGrid(smoothed, kDOIReferenceFactor);
    const ararofdoubleM r2 = ScaledGrid(smoothed, 1.0 / kDOIReferenceFactor);
    ararofdoubleM results[2];
    const ararofdoubleM* references[2] = {&r1, &r2};
    for (int k = 0; k < 2; ++k) {
      // Both inversions start from the same model; without this the second would start from the
      // result of the first, and the results would differ by more than their references.
      section.ValueLayers[0] = CopyDoubleMatrix(smoothed);
      calc.ReferenceModelGrid = CopyDoubleMatrix(*references[k]);
      flags.ModelChanged = true;
      RunInversion(true);
      // One finished inversion is not enough for an index, so a stop in either discards both.
      if (calc.stopRequest) return;
      results[k] = CopyDoubleMatrix(section.ValueLayers[0]);
    }
    DOIGrids(results[0], results[1], r1, r2, section.XNodes, section.ZNodes, index, deviation);
  }
  calc.sensRecord.cellGrids[kDOIMode] = FivePointAverage(index, kIndexPasses, false);
  calc.sensRecord.cellGrids[kDOIDeviationMode] =
      FivePointAverage(deviation, kDeviationPasses, false);
  // Needs the smoothed grids stored just above.
  CalcDOIIndexes(calc, kDOIMode, nullptr);
}

}  // namespace qv
