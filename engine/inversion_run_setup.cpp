#include <algorithm>
#include <cmath>

#include "engine/mt_forward.h"
#include "engine/joint/tem_term.h"
#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The set-up of an inversion run: which joint terms take part, the limits, the grid,
// wavenumbers and mesh, the parameters and their operators, the first forward run and
// the starting smoothing factor.
namespace qv {
namespace {

// At most this many observed values go to the automatic IP scale.
constexpr int kScaleSampleCount = 2000;
// The upper limit of a chargeability (%) in the IP inversion.
constexpr double kLargestChargeability = 99.0;

bool FullModelStyle(std::int32_t style) {
  return style == StyleSmoothness || style == StyleOccam || style == StyleFocused ||
         style == StyleStatistic;
}

}  // namespace

bool ResForwardInvers::RefuseInversion() {
  // Nothing of an earlier run may pass for this one's: no iteration, no RMS.
  IterationNumber = 0;
  lastRMS = NoValue;
  FireAfterCalc();
  return false;
}

bool ResForwardInvers::AbandonSetUp() {
  busy = false;
  host_->ShowStatus("");
  EndWholeModel();
  return RefuseInversion();
}

bool ResForwardInvers::SetUpInversion() {
  CalcSettings& s = settings_;
  inversionFailed = false;
  iterationRejected = false;
  searchStartFactor = startFactorSearch = false;
  nonFiniteDataLeftOut = 0;
  stopNote.clear();
  stall = StallWatch();
  taskPrepared = false;
  jointTerms.ClearLayout();
  partnerRayCoverage = arofboolM();
  if (!CheckRunIndexes() || !CheckElectrodeSpacing()) return RefuseInversion();

  // Which terms take part.
  transforms.BoundedInversion = s.Limbasedinv1;
  tdemJoint = s.InvertTDEMdata1 && TDEMTerm() && TDEMTerm()->HasStations() && ipMode == 0;
  crossGradientJoint = s.Seismic2 || s.Magneticdata1 || s.Gravitydata1 || s.IPdata1;
  WholeModel = s.Wholemodelinv1 && FullModelStyle(inversionStyle) && !s.PolygonChartVisible;
  ImageGuidedJoint = s.BGimage1;
  if (ImageGuidedJoint) crossGradientJoint = false;
  FocusingThreshold = inversionStyle == StyleFocused ? 0.001 : 0.01;
  if (!ReferenceModelGrid.IsEmpty()) {
    crossGradientJoint = false;
    FocusingThreshold = 1.0;
  }
  if (s.PrepareOnly || s.QuietInversion) crossGradientJoint = false;
  UnweightedModelTerm = true;
  BackgroundVelocityOff = s.BackgroundVoff1;
  // The partner is the one the window chose from its switches (ChosenPartner).
  if (PartnerIs(PartnerKind::None)) crossGradientJoint = false;
  if (!PartnerIs(PartnerKind::None) && !PartnerIs(PartnerKind::Seismic))
    BackgroundVelocityOff = false;
  // The gravity or magnetic term counts the points of the partner's kind as its rows.
  GMTerm* gm = GravityMagneticTerm();
  if (gm && GravityMagneticPartner()) gm->SetKind(PartnerIs(PartnerKind::Magnetic) ? 1 : 0);
  // A gravity or magnetic partner needs points with data of its kind.
  if (crossGradientJoint && GravityMagneticPartner() && (!gm || gm->RowCount() == 0)) {
    platform::ShowMessage(
        PartnerIs(PartnerKind::Gravity)
            ? "\"Gravity data\" is ticked, but no gravity point has an observed value: the "
              "inversion was not started."
            : "\"Magnetic data\" is ticked, but no magnetic point has an observed value: the "
              "inversion was not started.",
        platform::MessageKind::Error);
    return RefuseInversion();
  }

  ParamScale = arofdoubleM();
  completeJacobian = s.Completejacobien1;
  if (ipMode == 1) {
    minValue = std::max(minValue, 0.0);
    maxValue = std::min(kLargestChargeability, maxValue);
  }
  // The MT stations' static shifts start from 0 here with the MT terms.
  stopRequest.store(false);

  // Grid, wavenumbers and mesh.
  const bool wasBusy = busy;
  busy = true;
  const bool gridReady = SetupWavenumbers(geometryChanged);
  busy = wasBusy;
  if (!gridReady) return AbandonSetUp();
  if (!s.PrepareOnly && !BuildMesh()) return AbandonSetUp();

  // The automatic pseudo-log scale of the chargeabilities (10 x the data's coefficient),
  // made from the data of every run while "Automatic  IP  scale" is checked, and whenever
  // the coefficient is not above 0 (the no-value mark, a linear scale, is above 0).
  auto automaticScale = [&](bool twins) {
    ipPseudoLogCoefficient = 0.0;
    arofdoubleM values;
    for (const source& rec : data) {
      const arofdoubleM& apparent = twins ? rec.appObsAlt : rec.appObs;
      for (int j = 0; j < std::min(ReceiverCount(rec), apparent.Length()); ++j)
        if (apparent[j] != NoValue && values.Length() < kScaleSampleCount)
          values.Append(std::abs(apparent[j]));
    }
    ipPseudoLogCoefficient = 10.0 * host_->PseudoLogCoefficient(values);
  };
  const bool automatic = s.Automaticethascale1 || !(ipPseudoLogCoefficient > 0.0);
  // In resistivity mode the chargeabilities wait in the twin slots: the IP partner's data,
  // and the other parameter of the focusing reference.
  const bool otherReference = inversionStyle == StyleFocused && setupChoice != 0;
  if (automatic && ipMode == 1) automaticScale(false);
  if (automatic && ipMode != 1 && (PartnerIs(PartnerKind::IP) || otherReference))
    automaticScale(true);
  if (!ConfigureTransforms()) return AbandonSetUp();

  // Parameters.
  busy = true;
  if (!AssignCellsFromPolygons()) return AbandonSetUp();
  if (parameterCount == 0) {
    platform::ShowMessage("No model cell is left to invert: the inversion was not started.",
                          platform::MessageKind::Error);
    return AbandonSetUp();
  }
  if (crossGradientJoint || ImageGuidedJoint) BuildCouplingNeighbours();
  MainParameterCount = parameterCount;
  if (crossGradientJoint) {
    partnerGrid = ararofdoubleM();
    if (PartnerIs(PartnerKind::Seismic)) SetupRefractionJoint();
    if (PartnerIs(PartnerKind::IP)) SetupIPJoint();
    const bool gravMag = GravityMagneticPartner();
    if (gravMag && !SetupGravMagJoint()) return AbandonSetUp();
    BuildPartnerModel();
    if (PartnerIs(PartnerKind::Seismic)) RunRefractionForward(true);
    if (gravMag) GravityMagneticTerm()->Forward();
    BuildPartnerData();
    MainParameterCount = parameterCount;
    parameterCount *= 2;
    // The IP partner's block is taken at the polarizability its forward ran on: taken
    // again from the partner grid, it would move by the round trip of the model variable.
    if (JointTerm* partner = CrossGradientTerm())
      jointTerms.Join({partner, DatumCount(data), MainParameterCount,
                       PartnerIs(PartnerKind::IP) ? nullptr : &partnerGrid});
  }
  firstStaticShift = parameterCount;
  if (s.PrepareOnly) {
    progressSteps = iterCount * (waveCount + 2);
    busy = false;
    taskPrepared = true;
    return false;
  }
  if (staticShiftMode != 0) BuildStaticShiftGroups();
  // The MT stations join on the resistivity model, their rows after the data rows so far.
  // A whole-model run has widened the model grid past the section the MT grid is
  // padded from, so the MT data stay out of it.
  // The TDEM block comes before the MT block.
  if (tdemJoint) SetupTDEMJoint();
  if (s.MTJoint && WholeModel) {
    platform::ShowMessage("MT data are not inverted in whole-model inversion.",
                          platform::MessageKind::Information);
    s.MTJoint = false;
  }
  if (s.MTJoint) {
    if (const MTForwardInvers2d* first = MagnetotelluricTerm()->First();
        first && !first->stations.IsEmpty() && ipMode == 0)
      SetupMTJoint();
    else
      s.MTJoint = false;
  }
  // The MT static shifts come last; a run starts from none.
  MagnetotelluricTerm()->ResetShifts();
  firstMTStaticShift = parameterCount;
  if (s.MTJoint) parameterCount += MagnetotelluricTerm()->ParameterCount();
  const int P = parameterCount;

  AverageGroups();
  BuildParameterVector();
  previousModel = modelVector.Clone();
  startModel = modelVector.Clone();
  if (startModelApriori != 2) referenceModel = modelVector.Clone();
  FindElectrodeCells();

  // Parameters on the left, right or bottom edge of the inversion grid.
  FlatnessFilter = arfilt();
  BorderCells = arofboolM(P);
  if (!WholeModel) {
    const ararofintM& map = cellMap.cellParameter;
    const int lastColumn = map.IsEmpty() ? -1 : map[0].High();
    for (int r = 0; r < map.Length(); ++r)
      for (int c = 0; c < map[r].Length(); ++c) {
        const std::int32_t p = map[r][c];
        if (p == NoParameter || p >= P) continue;
        if (c == 0 || c == lastColumn || r == map.High()) BorderCells[p] = true;
      }
  }
  if (ModelTermOn()) {
    BuildFlatnessFilter(false);
    ApplyAprioriBoundaries();
  }

  if (!CalcForward(false)) return AbandonSetUp();
  if (crossGradientJoint && PartnerIs(PartnerKind::IP) && !RunPartnerForward())
    return AbandonSetUp();
  progressSteps = iterCount * (waveCount + 2);
  rmsBeforeIteration = CalcRMS();
  shownMisfit = RelativeRMS();
  updateDirection = arofdoubleM(P);
  IterationNumber = 0;
  SetFocusingReference();
  const int count = DatumCount(data);
  normKinds = arofintM(count);
  normScales = arofdoubleM(count);

  // The starting smoothing factor, relative to the system's size unless it is found
  // automatically or searched.
  if (!lineSearch && !s.CheckBox4)
    damping = static_cast<double>(dataRowCount) * damping / parameterCount;
  workingSmoothing = damping;
  if (!lineSearch) damping = 1.0;
  IterHistory.lists[0] = ariterrec();
  IterHistory.lists[1] = ariterrec();
  return true;
}

}  // namespace qv
