#pragma once

#include "engines64/td_state.h"

// The structure constraints and regulariser forms of the time-domain inversion: the
// cross-gradient coupling of the first inverted kind with every further one (values t,
// sparse columns of C, C^T C and C^T t), the product form of the flatness filter with
// and without focusing weights, and the band preconditioner of the normal equations.
//
// Unknown b P + k is cell k of block b, the blocks being the inverted kinds in the
// order resistivity, chargeability, time constant, exponent.
namespace qv::engine64::td {

// Adds value to the entry of `key` in the column, or appends it; exactly 0 is ignored.
void AddConstraintEntry(DynArray<ConstraintEntryTD>& column, double value, int key);

// ConstraintNeighbours from CellParam: per cell the distinct cells right of and below
// its positions.
void BuildConstraintNeighbours(StateTD& st);
// t := the cross products of the finite-difference gradients of block 0 and each
// further block, (K - 1) P values; cells above ConstraintTopRow give 0.
void CrossGradientValues(const StateTD& st, arofsingleM& t, const arofsingleM& m);
// ConstraintColumns := the columns of dt/dm at m.
void BuildConstraintJacobian(StateTD& st, const arofsingleM& m);
// ConstraintNormal := the columns of C^T C.
void BuildConstraintNormal(StateTD& st);
// q := C^T t.
void ConstraintTransposeProduct(const StateTD& st, const arofsingleM& t, arofsingleM& q);
// y := y + weight (C^T C) x.
void AddConstraintNormalProduct(const StateTD& st, const arofsingleM& x, double weight,
                                arofsingleM& y);

// FlatnessFilter := -(sum over the link levels 1 .. 3 of D_L D_L^T + 0.01 I) of the
// current filter (each row led by its diagonal). Only with SmoothnessOn.
void BuildProductFilterTD(StateTD& st);
// The same from SavedFilter with the focusing weights of ModelVector (InversionStyle 4).
void RebuildFocusingFilterTD(StateTD& st);

// BandMatrix of the regulariser on one block, factorised. Only with SmoothnessOn.
void BuildBandPreconditionerTD(StateTD& st, const arofsingleM& m);
// z := the preconditioned r / x, block by block of the inverted kinds.
void ApplyPreconditionerTD(const StateTD& st, const arofsingleM& r, arofsingleM& z, double x);

}  // namespace qv::engine64::td
