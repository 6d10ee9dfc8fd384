#pragma once

#include "engines64/td_state.h"

// The transforms the time-domain inversion works in: the logarithms of the Cole-Cole
// parameters (chargeability shifted by 0.001) and the signed logarithm of the data.
namespace qv::engine64::td {

// p from x, x from p and dx/dp of kind k.
double ToParamTD(int kind, double x);
double FromParamTD(int kind, double p);
double ParamSlopeTD(int kind, double x);

// T(d) of a datum with offset o and scale s: d itself for s = -1, d / |s| for a
// negative offset (a linear scale), else sign(d) log10(1 + |d / s| / o).
double DataTransformTD(double d, double offset, double scale);
// dT/dd of the same.
double DataTransformSlopeTD(double d, double offset, double scale);

// The grid of kind k.
ararofdoubleM& KindGridTD(StateTD& st, int kind);
const ararofdoubleM& KindGridTD(const StateTD& st, int kind);

// The grid value of kind k at cell t's first grid position.
double CellValueTD(const StateTD& st, int kind, int cell);

}  // namespace qv::engine64::td
