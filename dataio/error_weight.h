#pragma once

// The weight of a datum from its error estimate. The instrument readers turn error
// columns into data weights with it; the data displays and filters draw their error
// gates from it (mainwindow/error_weights.h).

namespace qv {

// Weight in [0, 1] of a value v with error e: e in the value's unit when `absolute`,
// else in percent of v. No error gives 1. A percent error of a zero value weighs as
// the same percent error of any other value does (the weight of a percent error does
// not depend on the value).
double ErrorWeight(bool absolute, double e, double v);

}  // namespace qv
