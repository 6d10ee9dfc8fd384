#pragma once

#include "engine/survey_records.h"

// The four observed values of a receiver record belong together: the resistance R
// (V/I), the apparent resistivity rho_a, the apparent chargeability eta (percent) and
// the IP-corrected resistance R_eta = R / (1 - eta / 100). The parameter switch
// exchanges the working and the stored slots of the records, so the code that fills one
// value from the others finds each value by its role.

namespace qv {

struct MainState;

// Pointers to the slots of one receiver by role; nullptr where the record has no such
// array (without IP the stored twins are empty).
struct RecordValues {
  double* R = nullptr;
  double* Rho = nullptr;
  double* Eta = nullptr;
  double* REta = nullptr;
};

// ParamMode 1 (polarisability) works on (R_eta, eta) and stores (R, rho_a); any other
// mode works on (R, rho_a) and stores (R_eta, eta).
RecordValues RecordValueSlots(source& s, int receiver, int paramMode);

// The mode whose layout the records' slots have: ParamMode, except for records that
// PrepareData has just built from the raw table (PrepSettings::FreshRecords), which
// hold the resistivity layout.
int SlotLayoutMode(const MainState& state);

// R / (1 - eta / 100); NoValue for eta = 100, where the correction has no value.
double IpCorrectedResistance(double resistance, double eta);

// Fills in the values of one record that are missing, from the present ones through the
// record's geometric factor K; never overwrites a present value. Does nothing without
// data or in a parameter mode other than 0 and 1. In polarisability mode R is never
// derived from rho_a.
void reprocessp(MainState& state, int source, int receiver);

}  // namespace qv
