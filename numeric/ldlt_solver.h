#pragma once

#include <vector>

// Symmetric linear systems N d = g by an LDL^T factorisation without square roots, as the
// damped least-squares fits of the data smoothers solve them.

namespace qv {

// N is n x n, row-major (only its lower triangle is read); it is overwritten by the
// factors. Returns d. A zero pivot leaves that unknown 0 rather than dividing by it, so a
// singular system gives a finite, partial solution.
std::vector<double> SolveLDLT(std::vector<double>& N, const std::vector<double>& g);

}  // namespace qv
