#pragma once

// The strike of the line: the crossline tables of the calculation object follow the
// geoelectric strike angle (StrikeTransform, in prep_hooks.h, at every rebuild).

namespace qv {

struct MainState;
class PrepareHost;

// "Strike": the tables for the state's Strike angle, then the geometry and the model
// count as changed.
void SetStryke(MainState& state, PrepareHost& host);

}  // namespace qv
