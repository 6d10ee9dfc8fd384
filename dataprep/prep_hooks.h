#pragma once

// The steps of PrepareData that belong to the topography and elevations, the position
// rounding and spacing estimates, the plan projection and steep-topography rotation,
// the start model and window state, and the crossline distance tables, in the order
// PrepareData calls them. Each is defined in the file of its job:
//   window_state.cpp         the resets around a rebuild, the second parameter, layout
//   start_model.cpp          decimation, smoothing presets, start model, fixed mesh
//   steep_topography.cpp     RotateSteepTopography
//   plan_projection.cpp      ProjectPlanCoordinates
//   position_rounding.cpp    RoundPositionsOrEstimateSpacing, RegulariseSurfaceSpacing
//   topography_frame.cpp     ReconcileTopography
//   electrode_elevations.cpp elevations, depth signs, borehole question, ground
//   strike_transform.cpp     StrikeTransform
//   cutting_angle.cpp        Fa

namespace qv {

struct MainState;
class PrepareHost;

// ---- Before the data set is built

// Leaves polygon modelling (with clearPolygonModel) and layered mode and resets the
// view scales; skipped while ArrayChangeInProgress is raised.
void LeaveSpecialModes(MainState& state, PrepareHost& host, bool clearPolygonModel);
// Resets the calculation object's cached state, the model-quantity selector, the save
// and export commands and the other methods' windows and filter tables.
void ResetCalculationState(MainState& state, PrepareHost& host);
// Resets the model and the other methods' data; re-applies the data filter when asked.
void ResetModelState(MainState& state, PrepareHost& host, bool clearPolygonModel);
// The display decimation step from the row count of the raw table.
void SetDisplayDecimation(MainState& state, PrepareHost& host);
// Rotates topography and electrode positions onto the topography trend (the file's
// topography line carried the steep-topography mark).
void RotateSteepTopography(MainState& state, PrepareHost& host);
// Presets the smoothing options of the program setup (no model in the file).
void PresetSmoothingOptions(MainState& state, PrepareHost& host);
// Projects the plan coordinates of the electrodes onto the profile line (the rows carry
// y values and the file had no model).
void ProjectPlanCoordinates(MainState& state, PrepareHost& host);
// Rounds the raw electrode positions to the chosen step (then cleans the raw table
// again with CleanRawRows), or estimates the receiver spacing for the mesh constructor.
void RoundPositionsOrEstimateSpacing(MainState& state, PrepareHost& host);

// ---- Electrode positions, elevations and water

// Brings the electrode positions and the topography into one frame (horizontal x and
// along-surface position of every electrode).
void ReconcileTopography(MainState& state, PrepareHost& host);

enum class ElevationPass {
  DataSetConstruction,  // right after the electrode list was built
  DerivedGeometry,      // in the derived geometry of a full run
  Refresh,              // in the derived geometry of a geometry refresh
};
// The topography shift, axis label offsets, water surface, the electrodes' model and
// image vertical coordinates and surface flags. The electrode position list is not part
// of it (BuildElectrodePositionList).
void ComputeElectrodeElevations(MainState& state, PrepareHost& host, ElevationPass pass);
// Without a water level, every electrode depth beyond 0.1 becomes positive.
void MakeDepthsPositive(MainState& state, PrepareHost& host);
// Snaps the along-surface positions of the surface electrodes to a regular step (the
// calculation object models no water).
void RegulariseSurfaceSpacing(MainState& state, PrepareHost& host);
// The crossline offsets and pair distance tables of the calculation object.
void StrikeTransform(MainState& state, PrepareHost& host);

// ---- After the data set is built

// Start model and inversion limits (no model in the file).
void StartModelAndLimits(MainState& state, PrepareHost& host);
// Whether every electrode lies on a mesh node of the model read with the file.
void CheckFixedMeshPositions(MainState& state, PrepareHost& host);
// The cut slopes from the topography between the outermost electrodes.
void Fa(MainState& state, PrepareHost& host);
// Asks whether the survey is a borehole survey.
void AskBoreholeSurvey(MainState& state, PrepareHost& host);
// The ground elevation of every electrode.
void SetGroundElevations(MainState& state, PrepareHost& host);

// ---- Tail (runs in every call)

// The model section's second parameter for IP data.
void ShowSecondParameter(MainState& state, PrepareHost& host);
// Clears the electrode markers and lays the window out for a surface or a borehole
// survey.
void ArrangeWindowAfterPreparation(MainState& state, PrepareHost& host);

}  // namespace qv
