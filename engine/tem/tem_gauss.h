#pragma once

// Gauss-Legendre rules on [0, 1] for n = 1 .. 7 points, to seven decimals (the source
// segments, receiver lines and loops, time gates and ramps all integrate with them).
namespace qv::tem {

// Abscissa and weight i (0-based) of the n-point rule; 0 for any other n or i.
double GaussPoint01(int n, int i);
double GaussWeight01(int n, int i);

}  // namespace qv::tem
