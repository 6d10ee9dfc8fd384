#pragma once

// The weight of a reading from its measurement error, as the readers of instrument
// files give it to the inversion.

namespace qv {

// Between 0 and 1: 1 for an error of 0; otherwise with e the error itself
// (absoluteError) or |value * error / 100| (error in percent), d = 2|e| and c = |value|:
// (1 - d/c)/2 + 0.5 when c >= d, else c/d/2. An error that makes d 0 gives 1; a value or
// error that is not finite gives 1 too (nothing is known about the reading).
double ErrorWeight(bool absoluteError, double value, double error);

}  // namespace qv
