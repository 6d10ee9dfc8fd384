#pragma once

// The derived geometry of the data set: the electrode position lists, the current
// electrode list, the record geometry of every receiver with the lists of distinct
// spacings, dipole lengths and receiver positions, and the simplified geometric
// coefficients with their levels. The data set construction ends with it; a geometry
// refresh (electrodes, topography or water moved, readings unchanged) is only this.

namespace qv {

struct MainState;
struct PrepSettings;
struct SurveyData;
class PrepareHost;

// MeshElectrodePositions: the x of the ordinary electrodes and, with
// includeExtraPositions, the extra electrode positions, without repeats (0.00001),
// ascending; ElectrodeXPositions a copy. ElectrodeSpacing is the trimmed mean of the
// gaps; with a single position (a borehole) the trimmed mean of the gaps between the
// distinct electrode depths; 1.0 when there is no gap either. Returns whether there is
// a position.
bool BuildElectrodePositionList(MainState& state, bool includeExtraPositions);

// The whole derived geometry. refreshMode: the readings did not change (the elevation
// step then also updates the water surface).
void UpdateDerivedGeometry(MainState& state, PrepareHost& host, bool refreshMode);

// The magnitude of the simplified geometric coefficient of one receiver,
// |1 / (n (1/AM - 1/AN - 1/BM + 1/BN))| with along-surface distances (lengthened by the
// crossline offsets when M and N lie at the same distance from A) and n the
// "V/AB/MN norming" factor; a degenerate record uses the unset mark 1.2345678 for the
// bracket.
double SimplifiedCoefficient(const SurveyData& data, const PrepSettings& prep, int source,
                             int receiver);

// Stores every receiver's simplified coefficient and its index into CoefficientLevels,
// the distinct coefficients ordered by magnitude.
void UpdateCoefficientLevels(MainState& state);

// The same list from the records as they are, leaving each receiver's stored level
// index alone: a project keeps the indexes but not the list the graphs count.
void RebuildCoefficientLevelList(MainState& state);

}  // namespace qv
