/*
 * Runs one or two MT forward objects as a term that shares the main model and has only static
 * shifts as columns of its own. Setup puts the objects on the grid, numbers the data and fills the
 * shared record rows_. Later runs refresh the values there through UpdateRows, and Data,
 * RowWeights, Residuals and Misfit read that record instead of the objects. Calculated values stay
 * without the shift there, so the readers of resistivity rows apply it themselves. TakeModel has
 * to come before Setup and before a run on a changed model, SaveResponses before a trial step.
 */
#include "engine/joint/mt_term.h"

#include <algorithm>
#include <utility>

#include "engine/mt_forward.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

namespace qv {
namespace {

// The transformed observed and calculated values of one kind of datum per frequency.
MTDatumValues ValuesOf(const MTForwardInvers2d& mt, int kind, int mode, int station) {
  const int nf = mt.omegas.Length();
  MTDatumValues v{arofdoubleM(nf), arofdoubleM(nf)};
  for (int f = 0; f < nf; ++f) {
    // The second argument picks the side, false for observed and true for calculated. UpdateRows
    // passes kind 0 for resistivity, 1 for phase, 2 and 3 for the real and imaginary tipper.
    v.observed[f] = mt.DatumValue(kind, false, true, f, mode, station);
    v.calculated[f] = mt.DatumValue(kind, true, true, f, mode, station);
  }
  return v;
}

}  // namespace

MTTerm::MTTerm(JointDataRows& rows, MTForwardInvers2d* first, MTForwardInvers2d* second)
    : rows_(rows), first_(first), second_(second) {}

// To be called before Setup, which hands the callbacks to the forward objects; a later change
// reaches them only with the next Setup.
void MTTerm::SetCallbacks(std::function<bool()> stopRequested, std::function<void()> whileWaiting) {
  stopRequested_ = std::move(stopRequested);
  whileWaiting_ = std::move(whileWaiting);
}

bool MTTerm::SecondInUse() const {
  // With a single plain mode the second object may exist but is neither meshed nor run.
  return second_ && (modes_.effective || bothModes_);
}

void MTTerm::TakeModel(ararofdoubleM& model) {
  model_ = model;
}

bool MTTerm::Setup(const PartnerGrid& grid, CalcHost&) {
  if (!first_) return false;
  MTForwardInvers2d& first = *first_;
  // Cleared first because Setup can run again with other switches: without static shifts the term
  // must end up with no shift columns left from the run before.
  bothModes_ = false;
  shiftBlocks_ = 0;
  shiftStations_ = 0;
  if (modes_.tm && modes_.te) {
    first.mode = kMTModeTM;
    if (second_) second_->mode = kMTModeTE;
    // The effective impedance joins both modes into one datum, so although both objects run, the
    // data are not numbered per mode.
    bothModes_ = !modes_.effective;
  } else if (modes_.effective) {
    first.mode = kMTModeTM;
    if (second_) second_->mode = kMTModeTE;
  } else if (modes_.tm) {
    first.mode = kMTModeTM;
  } else if (modes_.te) {
    first.mode = kMTModeTE;
  }
  if (grid.x.IsEmpty()) return false;

  auto onModelGrid = [&](MTForwardInvers2d& mt) {
    mt.resistivity = CopyDoubleMatrix(model_);
    mt.topoStretch = grid.topoFlattening;
    mt.modelX = grid.x.Clone();
    mt.modelDepths = grid.depth.Clone();
    mt.modelSurface = grid.topo.Clone();
    mt.effectiveImpedance = modes_.effective;
    mt.berdImpedance = modes_.berd;
    mt.stopRequested = stopRequested_;
    mt.whileWaiting = whileWaiting_;
  };
  auto padded = [&](MTForwardInvers2d& mt) {
    mt.cellParameter = grid.cellParameter;
    mt.parameterCount = grid.parameterCount;
    mt.jacobian.parameterCells = grid.parameterCells;
    mt.SetupStations();
    mt.BuildMesh();
  };
  onModelGrid(first);
  padded(first);
  // A plain TM run leaves the tipper out even when it is switched on; it takes the TE mode, alone
  // or beside TM, or the effective impedance.
  first.tipperWanted = modes_.tipper && (modes_.effective || first.mode == kMTModeTE || bothModes_);
  if (second_) {
    MTForwardInvers2d& second = *second_;
    // The first object must be fully set up by now, since its station list is the one handed on.
    second.stations = first.stations;  // one station list for both objects
    second.omegas = first.omegas;
    onModelGrid(second);
    if (SecondInUse()) {
      second.mode = kMTModeTE;
      second.tipperWanted = first.tipperWanted;
      padded(second);
    }
  }
  // Periods the grid cannot model are not fitted with a wrong response.
  const std::string refused = first.RefusedPeriodsText();
  // Only a warning: the set-up goes on with the periods that remain.
  if (!refused.empty()) platform::ShowMessage(refused, platform::MessageKind::Warning);

  rowCount_ = first.NumberData(bothModes_);
  if (modes_.staticShifts) {
    // The shift columns lie in blocks of one column per station, the first object's mode first and
    // the other mode second. With 5 stations and both modes there are 10 columns.
    shiftBlocks_ = bothModes_ ? 2 : 1;
    shiftStations_ = first.stations.Length();
  }

  // What the weights, residuals and goal function read of the block.
  rows_.mtMode = first.mode;
  rows_.mtStations = DynArray<MTStationRows>(first.stations.Length());
  for (int i = 0; i < first.stations.Length(); ++i) {
    const tstation& st = first.stations[i];
    MTStationRows& rows = rows_.mtStations[i];
    for (int m = 0; m < 2; ++m) {
      rows.frequencyCount[m] = first.omegas.Length();
      rows.resistivityIndex[m] = st.rhoIndex[m];
      rows.phaseIndex[m] = st.phaseIndex[m];
      rows.staticShift[m] = st.staticShift[m];
      rows.resistivityWeight[m] = st.rhoWeights[m];
      rows.phaseWeight[m] = st.phaseWeights[m];
    }
    rows.tipperRealIndex = st.tipperRealIndex;
    rows.tipperImagIndex = st.tipperImagIndex;
    rows.tipperWeight = st.tipperWeights;
  }
  // Fills in the transformed values too, so the record is complete before the first forward run.
  UpdateRows();
  return true;
}

void MTTerm::UpdateRows() const {
  if (!first_) return;
  const MTForwardInvers2d& first = *first_;
  // The two lists can differ in length when the stations changed after the last Setup; only the
  // common part is updated.
  const int n = std::min(first.stations.Length(), rows_.mtStations.Length());
  for (int i = 0; i < n; ++i) {
    MTStationRows& rows = rows_.mtStations[i];
    for (int m = 0; m < 2; ++m) {
      rows.resistivity[m] = ValuesOf(first, 0, m, i);
      rows.phase[m] = ValuesOf(first, 1, m, i);
    }
    // The tipper is asked for with mode 1, the TE index, whichever mode the first object runs.
    rows.tipperReal = ValuesOf(first, 2, 1, i);
    rows.tipperImag = ValuesOf(first, 3, 1, i);
  }
  ShiftsToRows();
}

void MTTerm::ShiftsToRows() const {
  if (!first_) return;
  const int n = std::min(first_->stations.Length(), rows_.mtStations.Length());
  for (int i = 0; i < n; ++i)
    for (int m = 0; m < 2; ++m)
      rows_.mtStations[i].staticShift[m] = first_->stations[i].staticShift[m];
}

tstation* MTTerm::ShiftStation(int k) const {
  // The range check has to precede the modulo below, because shiftStations_ is 0 without static
  // shifts.
  if (!first_ || k < 0 || k >= ParameterCount()) return nullptr;
  const int s = k % shiftStations_;
  return s < first_->stations.Length() ? &first_->stations[s] : nullptr;
}

int MTTerm::ShiftMode(int k) const {
  const int m = first_ && first_->mode == kMTModeTE ? 1 : 0;
  // Index 0 stands for TM and 1 for TE. The second block of columns takes the mode the first
  // object does not run: with 5 stations and a TM first object, k = 7 is station 2 in block 1, so
  // mode 1.
  return shiftStations_ > 0 && k / shiftStations_ == 1 ? 1 - m : m;
}

double MTTerm::Shift(int k) const {
  const tstation* st = ShiftStation(k);
  return st ? st->staticShift[ShiftMode(k)] : 0.0;
}

void MTTerm::SetShift(int k, double value) {
  tstation* st = ShiftStation(k);
  if (!st) return;
  st->staticShift[ShiftMode(k)] = value;
  ShiftsToRows();
}

void MTTerm::StepShift(int k, double delta) {
  const tstation* st = ShiftStation(k);
  if (!st) return;
  // The step starts from the saved shift, not the current one, so repeated trials do not add up:
  // from a saved 0.2, a step of 0.1 gives 0.3, and a shortened retry of 0.05 gives 0.25, not 0.35.
  // The result is clamped to the bound on either side.
  const double moved = st->savedStaticShift[ShiftMode(k)] + delta;
  SetShift(k, std::clamp(moved, -kMTStaticShiftBound, kMTStaticShiftBound));
}

void MTTerm::ResetShifts() {
  if (!first_) return;
  // The saved shifts are zeroed as well, otherwise the next StepShift or RestoreResponses would
  // bring the old values back.
  for (tstation& st : first_->stations)
    for (int m = 0; m < 2; ++m) st.staticShift[m] = st.savedStaticShift[m] = 0.0;
  ShiftsToRows();
}

void MTTerm::SaveResponses() {
  if (ParameterCount() > 0)
    for (tstation& st : first_->stations)
      for (int m = 0; m < 2; ++m) st.savedStaticShift[m] = st.staticShift[m];
  saved_.clear();
  for (const MTForwardInvers2d* mt : {first_, second_}) {
    // A missing object still gets its empty entry, so saved_ has two entries in the order first,
    // second, which RestoreResponses relies on.
    std::vector<StationResponses>& kept = saved_.emplace_back();
    if (!mt) continue;
    for (const tstation& st : mt->stations)
      kept.push_back({{st.rhoCalculated[0].Clone(), st.rhoCalculated[1].Clone()},
                      {st.phaseCalculated[0].Clone(), st.phaseCalculated[1].Clone()},
                      st.tipperCalculated.Clone()});
  }
}

void MTTerm::RestoreResponses() {
  if (ParameterCount() > 0)
    for (tstation& st : first_->stations)
      for (int m = 0; m < 2; ++m) st.staticShift[m] = st.savedStaticShift[m];
  // Without an earlier SaveResponses there are no responses to put back; the shifts alone go to
  // the rows.
  if (saved_.size() != 2) {
    ShiftsToRows();
    return;
  }
  int k = 0;
  for (MTForwardInvers2d* mt : {first_, second_}) {
    // The counter moves on before the checks below, so a skipped object does not shift the
    // pairing. saved_ itself is not cleared, and the same state can be restored after a further
    // trial step.
    const std::vector<StationResponses>& kept = saved_[static_cast<std::size_t>(k++)];
    if (!mt || kept.size() != static_cast<std::size_t>(mt->stations.Length())) continue;
    for (int i = 0; i < mt->stations.Length(); ++i) {
      tstation& st = mt->stations[i];
      const StationResponses& r = kept[static_cast<std::size_t>(i)];
      for (int m = 0; m < 2; ++m) {
        st.rhoCalculated[m] = r.rho[m].Clone();
        st.phaseCalculated[m] = r.phase[m].Clone();
      }
      st.tipperCalculated = r.tipper.Clone();
    }
  }
  // The record holds transformed values read from the stations, so it must be refreshed after they
  // change, or the misfit would still be that of the rejected step.
  UpdateRows();
}

void MTTerm::RunObjects(bool withSensitivities) const {
  std::vector<MTForwardInvers2d*> objects{first_};
  if (SecondInUse()) objects.push_back(second_);
  // The TM object first: with the effective impedance its rows are the TE object's input.
  for (MTForwardInvers2d* mt : objects) {
    // The model is handed over anew for each run, as TakeModel changes only model_.
    mt->resistivity = CopyDoubleMatrix(model_);
    mt->CalcForward(withSensitivities);
  }
  // Called once, after the last object, so that the rows do not mix responses of the new model
  // with those of the one before.
  UpdateRows();
}

bool MTTerm::Forward() {
  if (first_) RunObjects(false);
  return true;
}

bool MTTerm::AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const {
  if (!first_) return true;
  // Two separate blocks are checked: the main parameters from column 0 and the shifts from col0.
  // Both checks come before the first write, so a refusal leaves the columns untouched.
  if (!JointBlockFits(columns, row0, 0, first_->datumCount, first_->parameterCount, Name()) ||
      !JointBlockFits(columns, row0, col0, rowCount_, ParameterCount(), Name()))
    return false;
  // d rho / d(model variable) per main parameter at its first cell's resistivity, as the
  // main rows take it.
  const arPoints& groups = first_->jacobian.parameterCells;
  // A parameter without cells, or whose first cell lies outside the model, keeps the factor 0. In
  // a cell, x is the column and y the row, as in model_[column][row].
  arofdoubleM factors(first_->parameterCount, 0.0);
  for (int p = 0; p < std::min(factors.Length(), groups.Length()); ++p) {
    if (groups[p].IsEmpty()) continue;
    const IntPoint c = groups[p][0];
    if (c.x >= 0 && c.x < model_.Length() && c.y >= 0 && c.y < model_[c.x].Length())
      factors[p] = derivative_(model_[c.x][c.y]);
  }
  first_->PrepareJointFactors(factors);
  // The objects write main parameter p's rows into column p.
  first_->jacobian.columns = columns;
  first_->jacobian.rowOffset = row0;
  // Copies the whole jacobian member, so the columns and the row offset must be set before this
  // line for the second object to write into the same block.
  if (SecondInUse()) second_->jacobian = first_->jacobian;
  RunObjects(true);
  // A shift adds to ln rho_a of its station and mode: 1 in those rows, 0 elsewhere.
  for (int k = 0; k < ParameterCount(); ++k) {
    if (k % shiftStations_ >= rows_.mtStations.Length()) continue;
    TSSEVector& column = *columns[col0 + k];
    // Index -1 marks a frequency without a datum and is passed over. With row0 = 100 and q = 3 the
    // 1 goes to row 103.
    for (const int q : rows_.mtStations[k % shiftStations_].resistivityIndex[ShiftMode(k)])
      if (q >= 0 && q < rowCount_) column.SetValue(row0 + q, 1.0f);
  }
  return true;
}

void MTTerm::Data(arofdoubleM& observed, arofdoubleM& calculated) const {
  // Rows that no index list names stay 0 on both sides and so give a zero residual.
  observed = arofdoubleM(rowCount_, 0.0);
  calculated = arofdoubleM(rowCount_, 0.0);
  auto put = [&](const arofintM& index, const MTDatumValues& values, double shift) {
    for (int f = 0; f < index.Length(); ++f) {
      const int q = index[f];
      if (q < 0 || q >= rowCount_ || f >= values.observed.Length()) continue;
      observed[q] = values.observed[f];
      const double c = values.calculated[f];
      // NoValue passes through unshifted, since adding a shift would turn the marker into an
      // ordinary number.
      calculated[q] = c != NoValue ? c + shift : c;
    }
  };
  for (const MTStationRows& st : rows_.mtStations) {
    for (int m = 0; m < 2; ++m) {
      put(st.resistivityIndex[m], st.resistivity[m], st.staticShift[m]);
      put(st.phaseIndex[m], st.phase[m], 0.0);
    }
    put(st.tipperRealIndex, st.tipperReal, 0.0);
    put(st.tipperImagIndex, st.tipperImag, 0.0);
  }
}

bool MTTerm::RowWeights(std::vector<JointRow>& rows) const {
  const int m = rows_.mtMode == 1 ? 1 : 0, other = OtherMode();
  const double resistivity = weight_ * resistivityWeight_;
  const bool effective = modes_.effective;
  std::vector<IndexedJointRow> listed;
  // One block: every station in order, every frequency of its mode-m list that has a
  // datum in the block's index list.
  auto block = [&](auto indexList, auto weightOf, std::int32_t kind) {
    for (const MTStationRows& station : rows_.mtStations) {
      const arofintM& index = indexList(station);
      for (int f = 0; f < station.frequencyCount[m]; ++f) {
        // A frequency past the end of the index list counts as having no datum, like -1. Other
        // negative indexes are listed and make RowsInIndexOrder stop the run.
        const int q = f < index.Length() ? index[f] : -1;
        if (q != -1) listed.push_back({q, {weightOf(station, f), kind}});
      }
    }
  };
  // A station weighs each of its modes by frequency, and a row is one frequency: the row
  // of frequency f takes the mode's weight at f, the one that let the datum be numbered.
  // With the effective impedance both modes make the datum, so it takes the mean of
  // their weights at f.
  auto at = [](const arofdoubleM& w, int f) { return f < w.Length() ? w[f] : 1.0; };
  auto modeWeight = [&](const arofdoubleM(&w)[2], int mode, int f) {
    // Weights of 1.0 for one mode and 0.5 for the other give 0.75 with the effective impedance. A
    // frequency past the end of a weight list counts with 1.
    return effective ? 0.5 * (at(w[0], f) + at(w[1], f)) : at(w[mode], f);
  };
  auto tipperWeight = [&](const MTStationRows& station, int f) {
    const double w = f < station.tipperWeight.Length() ? station.tipperWeight[f] : NoValue;
    // An unset tipper weight falls back to the term's weight alone, as if the station's were 1.
    return w == NoValue ? weight_ : w * weight_;
  };
  for (const int mode : {m, other})
    block([mode](const MTStationRows& st) -> const arofintM& { return st.resistivityIndex[mode]; },
          [&, mode](const MTStationRows& st, int f) {
            return modeWeight(st.resistivityWeight, mode, f) * resistivity;
          },
          MTResistivityDatum);
  for (const int mode : {m, other})
    block([mode](const MTStationRows& st) -> const arofintM& { return st.phaseIndex[mode]; },
          [&, mode](const MTStationRows& st, int f) {
            return modeWeight(st.phaseWeight, mode, f) * weight_;
          },
          MTPhaseDatum);
  block([](const MTStationRows& st) -> const arofintM& { return st.tipperRealIndex; }, tipperWeight,
        MTTipperDatum);
  block([](const MTStationRows& st) -> const arofintM& { return st.tipperImagIndex; }, tipperWeight,
        MTTipperDatum);
  // The listing order above does not affect the result, because the rows are sorted by index here.
  // Two blocks claiming the same index end in a message and false.
  return RowsInIndexOrder(listed, rows, "MT");
}

// Nothing is sent to the window from here; the latest values are already in rows_, where
// UpdateRows put them.
void MTTerm::WriteBack(CalcHost&, const ararofdoubleM&) const {}

void MTTerm::Residuals(arofdoubleM& residuals, int row0) const {
  auto valueAt = [](const arofdoubleM& values, int f) {
    return f < values.Length() ? values[f] : 0.0;
  };
  auto block = [&](const arofintM& index, const MTDatumValues& values, double shift) {
    for (int f = 0; f < index.Length(); ++f) {
      const int row = index[f] >= 0 ? row0 + index[f] : -1;
      // The shift belongs to the calculated side and is therefore subtracted: observed 4.6,
      // calculated 4.4 and shift 0.1 leave 0.1. This matches the +1 that AddJacobianBlock writes
      // for a shift.
      if (row >= 0 && row < residuals.Length())
        residuals[row] = valueAt(values.observed, f) - valueAt(values.calculated, f) - shift;
    }
  };
  for (const MTStationRows& st : rows_.mtStations)
    for (int mode = 0; mode < 2; ++mode) {
      block(st.resistivityIndex[mode], st.resistivity[mode], st.staticShift[mode]);
      block(st.phaseIndex[mode], st.phase[mode], 0.0);
    }
  for (const MTStationRows& st : rows_.mtStations) {
    block(st.tipperRealIndex, st.tipperReal, 0.0);
    block(st.tipperImagIndex, st.tipperImag, 0.0);
  }
}

double MTTerm::Misfit(const std::function<double(int)>& weight, int row0) const {
  auto valueAt = [](const arofdoubleM& values, int f) {
    return f < values.Length() ? values[f] : 0.0;
  };
  const int m = rows_.mtMode == 1 ? 1 : 0;
  double part = 0.0;
  // Each kind of datum and mode is a block with its own mean, and the means are added, so a block
  // of 2 rows weighs as much as one of 200. A block without numbered data adds 0. The difference
  // is calculated minus observed here, the reverse of Residuals, which the squaring makes
  // irrelevant.
  auto block = [&](auto indexOf, auto valuesOf, auto shiftOf) {
    MisfitBlock sum;
    for (const MTStationRows& st : rows_.mtStations) {
      const arofintM& index = indexOf(st);
      const MTDatumValues& values = valuesOf(st);
      for (int f = 0; f < index.Length(); ++f)
        if (index[f] >= 0)
          sum.Add(valueAt(values.calculated, f) + shiftOf(st) - valueAt(values.observed, f),
                  weight(row0 + index[f]));
    }
    part += sum.Mean();
  };
  auto noShift = [](const MTStationRows&) { return 0.0; };
  for (const int mode : {m, 1 - m})
    block([&](const MTStationRows& st) -> const arofintM& { return st.resistivityIndex[mode]; },
          [&](const MTStationRows& st) -> const MTDatumValues& { return st.resistivity[mode]; },
          [&](const MTStationRows& st) { return st.staticShift[mode]; });
  for (const int mode : {m, 1 - m})
    block([&](const MTStationRows& st) -> const arofintM& { return st.phaseIndex[mode]; },
          [&](const MTStationRows& st) -> const MTDatumValues& { return st.phase[mode]; }, noShift);
  block([](const MTStationRows& st) -> const arofintM& { return st.tipperRealIndex; },
        [](const MTStationRows& st) -> const MTDatumValues& { return st.tipperReal; }, noShift);
  block([](const MTStationRows& st) -> const arofintM& { return st.tipperImagIndex; },
        [](const MTStationRows& st) -> const MTDatumValues& { return st.tipperImag; }, noShift);
  return part;
}

}  // namespace qv
