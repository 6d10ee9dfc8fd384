/*
 * Gives the hooks around PrepareData empty bodies, so a call returns at once and hands the next
 * step exactly the state it received. The parameters are unnamed because none is read, which also
 * leaves arguments such as the polygon flag and the elevation pass without effect here. The order
 * of the steps is set by the callers, not by these definitions.
 */
#include "dataprep/prep_hooks.h"

// Stubs of the steps that are not written yet: each does nothing.

namespace qv {

void LeaveSpecialModes(MainState&, PrepareHost&, bool) {}
void ResetCalculationState(MainState&, PrepareHost&) {}
void ResetModelState(MainState&, PrepareHost&, bool) {}
void SetDisplayDecimation(MainState&, PrepareHost&) {}
void RotateSteepTopography(MainState&, PrepareHost&) {}
void PresetSmoothingOptions(MainState&, PrepareHost&) {}
void ProjectPlanCoordinates(MainState&, PrepareHost&) {}
void RoundPositionsOrEstimateSpacing(MainState&, PrepareHost&) {}

void ReconcileTopography(MainState&, PrepareHost&) {}
void ComputeElectrodeElevations(MainState&, PrepareHost&, ElevationPass) {}
void MakeDepthsPositive(MainState&, PrepareHost&) {}
void RegulariseSurfaceSpacing(MainState&, PrepareHost&) {}
void StrikeTransform(MainState&, PrepareHost&) {}

void StartModelAndLimits(MainState&, PrepareHost&) {}
void CheckFixedMeshPositions(MainState&, PrepareHost&) {}
void Fa(MainState&, PrepareHost&) {}
void AskBoreholeSurvey(MainState&, PrepareHost&) {}
void SetGroundElevations(MainState&, PrepareHost&) {}

void ShowSecondParameter(MainState&, PrepareHost&) {}
void ArrangeWindowAfterPreparation(MainState&, PrepareHost&) {}

}  // namespace qv
