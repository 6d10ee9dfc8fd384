#pragma once

#include <cstdint>
#include <string_view>

#include "numeric/arrays.h"

// What the "Cross-gradient" and "Correlation CC" commands do to their settings, apart from
// the menu and the input boxes: which second method is ticked, the partner's parameter
// range and the term's constants as typed.
namespace qv {

// The ticks of the second method (at most one after any command, except that "IP data"
// keeps a ticked "BG image") and "Background V off".
struct SecondMethodTicks {
  bool Seismic2 = false;         // "Seismic data"
  bool Gravitydata1 = false;     // "Gravity data"
  bool Magneticdata1 = false;    // "Magnetic data"
  bool IPdata1 = false;          // "IP data"
  bool BGimage1 = false;         // "BG image"
  bool BackgroundVoff1 = false;  // "Background V off"
};

// Which second methods have their data; maxres1 is the upper polarizability limit.
struct SecondMethodData {
  bool firstArrivals = false;
  bool gravity = false;
  bool magnetics = false;
  bool ipData = false;
  bool resistivityMode = true;
  double maxres1 = 0.0;
};

enum class SecondMethod { Seismic, Gravity, Magnetic, IP, BackgroundImage, BackgroundVelocityOff };

// A click on a second-method item: toggles it (or only unticks it when its data are
// missing), unticks the others and sets the partner range (re minimum, im maximum;
// NoValue no limit) of the method now ticked.
void ClickSecondMethod(SecondMethod item, const SecondMethodData& data, SecondMethodTicks& ticks,
                       complex& partnerRange);

// "Pushing factor": the number typed, 1.0 for a text that is not one (no bounds).
double PushingFactorFromText(std::string_view text);

// "Off-layers num": each field a number of at most 10, rounded; otherwise the old value.
void TakeOffLayers(std::string_view upper, std::string_view lower, std::int32_t& topRows,
                   std::int32_t& bottomRows);

// "Down Off-layers num": a whole number into bottomRows; false, the value kept, when the
// text is not one.
bool TakeDownOffLayers(std::string_view text, std::int32_t& bottomRows);

// "MinMax range" as confirmed: a limit that is no number or lies outside +-10000000 is
// NoValue; with both numbers and min above max the previous range stays.
void TakePartnerRange(std::string_view minimum, std::string_view maximum, complex& partnerRange);

}  // namespace qv
