#pragma once

// Reverse, shift and scale of the whole profile: every horizontal position of the data
// set, the topography, the boreholes and the model section moves by one transform, and
// the model grids are mirrored when the line is reversed, so data and model stay
// together.

namespace qv {

struct MainState;
class DataEditHost;

// reverse: x -> b + (x0 + xN - x), x0 and xN the end nodes of the model section;
// otherwise x -> a (x + b). Nothing happens without a model section or its x nodes. A
// factor that is not a positive number, or a shift that is not finite, is refused with
// a message and changes nothing. With a != 1 the data set geometry is rebuilt.
void Revshiftd(MainState& state, DataEditHost& host, bool reverse, double b, double a);

}  // namespace qv
