#pragma once

#include <string>
#include <string_view>

// The cone of influence of the TEM soundings ("TDEM cone"): its width at the top and
// at the bottom, kept as fractions of the depth or as metres. The window shows
// fractions in per cent.
namespace qv {

struct TdemCone {
  double top = 0.0;
  double bottom = 0.0;
  bool inMeters = false;
};

// A width as the window shows it: per cent (fraction times 100) or metres.
std::string ConeWidthText(double width, bool inMeters);

// The window's two texts back into the cone: only when both are numbers not above
// 10000; false (the cone unchanged) otherwise. The unit is taken in either case.
bool TakeConeWidths(std::string_view top, std::string_view bottom, bool inMeters, TdemCone& cone);

}  // namespace qv
