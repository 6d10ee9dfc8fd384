#pragma once

#include "engine/calc_settings.h"

// How the main window hands its working state to the calculation object before a
// forward run or an inversion: the settings by copy, the data set and electrode list
// shared (the calculated values the engine writes are at once the window's), and the
// model of the model section copied (an inversion hands its result back through
// SectionGrid, which shares the section's grid).
namespace qv {

struct MainState;
namespace tem {
class TEMPool;
}
class ModelSectionData;
class ResForwardInvers;
class MTForwardInvers2d;

// The window-side switches that are no field of the state yet.
struct CalcRunOptions {
  bool PolygonChartVisible = false;  // polygon modelling: the polygon chart is shown
  bool ModelSectionVisible = true;
  bool PseudoSectionVisible = false;
  // Set up the task of the console engine only; redraw nothing during or after a run.
  bool PrepareOnly = false;
  bool QuietRun = false;
  // The background picture shown under the model section ("BG image").
  BackgroundPlacement BackgroundImage;
};

// The settings of the next run from the state and the section.
CalcSettings EngineSettings(const MainState& state, const ModelSectionData& section,
                            const CalcRunOptions& options);

// 1 / start value in resistivity mode; (1 - start polarizability / 100) / start
// resistivity in polarizability mode; 0 where a start resistivity is not positive.
double BackgroundConductivity(const MainState& state, const ModelSectionData& section);

// The water settings, and every electrode's working surface flag from its stored one.
void SettingsToEngine(const MainState& state, ResForwardInvers& calc);

// What every run hands over: the settings, ParamMode, (with IP) the stored grid of the
// other parameter, the source electrodes, the electrode positions, the electrode list and
// the data set (shared), GeometryChanged and the potential scheme.
void HandOverSurvey(const MainState& state, const ModelSectionData& section,
                    const CalcRunOptions& options, ResForwardInvers& calc);

// The model of the section: a copy of the grid, the x and depth nodes, the surface, the
// background conductivity and the water settings; with a water level the water rows
// (invertWater: left free for the inversion). False when the section has no model.
bool HandOverModel(const MainState& state, const ModelSectionData& section, ResForwardInvers& calc,
                   bool forInversion);

// The forward calculation of the section's model (the mesh built anew when the model
// or the geometry changed, or when there is none). On success ModelChanged is cleared
// and HasModel set. False when there is no model or the run failed (its message shown).
bool RunForwardCalculation(MainState& state, const ModelSectionData& section,
                           const CalcRunOptions& options, ResForwardInvers& calc);

// The whole inversion task in its fixed order (cell groups, setup values, smoothing,
// stop tests, limits, style, cell limits and fixed cells, the model), the section's grid
// shared as the result grid. The cell groups are rebuilt (and "Cells grouping" switched
// on) unless the state holds one entry per model layer. Without IP the focusing-filter
// choice is 0. False when the section has no model.
bool HandOverInversion(MainState& state, const ModelSectionData& section,
                       const CalcRunOptions& options, ResForwardInvers& calc);

// The MT store's stations and angular frequencies to both MT objects of the calculation
// object (shared, not copied); nothing for an object that is not there.
void HandOverMTStations(const MainState& state, ResForwardInvers& calc);

// The window's two MT objects (which outlive calc) as the MT term of calc.jointTerms.
void HandOverMTObjects(ResForwardInvers& calc, MTForwardInvers2d* first, MTForwardInvers2d* second);

// The gravity and magnetic store's points (with the data of the partner's kind: gravity,
// or magnetics with "Magnetic data") and observation settings, and the section's
// surface, into the gravity and magnetic term of calc.jointTerms.
void HandOverGravityMagnetics(const MainState& state, const ModelSectionData& section,
                              ResForwardInvers& calc);

// The TDEM store's soundings as the TDEM term of calc.jointTerms (none without stations);
// pool: the TDEM window's workers, if it is open.
void HandOverTEMStations(MainState& state, ResForwardInvers& calc, tem::TEMPool* pool = nullptr);

}  // namespace qv
