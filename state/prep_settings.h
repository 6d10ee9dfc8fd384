#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The settings and menu switches that the data set construction and the record
// geometry read. The main window mirrors each menu item's check mark in the field named
// after it (the comment gives the caption) and binds the two both ways.

namespace qv {

// "Data X (4-electrodes)": where a four-electrode record is plotted and how it is told
// apart from the other four-electrode arrays.
namespace dataxmode {
inline constexpr std::int32_t Auto = 0;   // "Auto"
inline constexpr std::int32_t MON = 1;    // "M-O-N": not symmetric means gradient
inline constexpr std::int32_t ABOMN = 2;  // "AB-O-MN": not symmetric means dipole-dipole
}  // namespace dataxmode

// "Reassign array(4) to": the kind every four-electrode record is given.
namespace arrayreassign {
inline constexpr std::int32_t Automatic = 0;  // "Undefined": classify by geometry
inline constexpr std::int32_t DipoleDipole = 1;
inline constexpr std::int32_t Symmetric = 2;
inline constexpr std::int32_t Gradient = 3;
}  // namespace arrayreassign

struct PrepSettings {
  // ---- Duplicate readings (same twelve coordinates)
  bool RemoveDuplicates = false;   // "Remove duplicates": keep the first
  bool AverageDuplicates = false;  // "Average duplicates": keep their mean

  // ---- Electrode positions
  // "Round electrodes positions": snap the raw positions to RoundingStep.
  bool RoundElectrodePositions = false;
  // "Round for sources(float)": move each record as a whole, by the rounding of its
  // first current electrode.
  bool RoundForSources = false;
  // The step of "Round positions to "; NoValue until the user sets one.
  double RoundingStep = NoValue;

  // ---- Record geometry; DataXMode, ArrayReassign and RecordFilterIndex are saved
  // with the project.
  std::int32_t DataXMode = dataxmode::Auto;
  std::int32_t ArrayReassign = arrayreassign::Automatic;
  // Array kind shown by the displays (compared with the absolute kind); -1 all.
  std::int32_t RecordFilterIndex = -1;
  // "Data X (3 - electrodes)": exactly one of the three is checked.
  bool AM21 = false;                 // "(A+M)/2"
  bool MN21 = true;                  // "(M+N)/2"
  bool SmartDataX = false;           // "Smart"
  bool Perpendiculararray1 = false;  // "Perpendicular array": classify by crossline y
  // Settings key "correct": with signed resistances, exchange M and N of a negative
  // reading.
  bool CorrectPolarity = false;
  bool ABMNNorming = false;  // "V/AB/MN norming"

  // ---- Raised by callers around one PrepareData call, normally false.
  // Electrodes, topography or water moved but not the readings: keep the data set and
  // recompute only the derived geometry.
  bool RefreshGeometryOnly = false;
  // The array change runs: keep the modelling modes and the view scales.
  bool ArrayChangeInProgress = false;
  // The model-file loader: the model frame starts at the highest point of the whole
  // topography, not only of the electrode span.
  bool WholeTopographyShift = false;

  // ---- Raised by PrepareData itself from building the records out of the raw table to
  // its end. Such records hold the values as the file gave them, in the resistivity
  // layout of the slots whatever ParamMode says, and only they hold apparent
  // resistivities given for flat ground ("%"): converting them again on a later pass (a
  // refresh, a change of the array rules) would scale the readings anew each time.
  bool FreshRecords = false;
};

}  // namespace qv
