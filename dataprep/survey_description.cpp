/*
 * Turns a loaded survey into one-line texts without changing the state. One path walks the
 * receivers of the sources, counts the usable records and flags their array kinds, then reads the
 * flags back through the name table, so the names come out in table order and not in data order.
 * The other path averages and measures the line points, asks the host for the text of their centre
 * and adds the bearing between the two end points.
 */
#include "dataprep/survey_description.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

#include "numeric/number_text.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// The array names of the description, in their order, with the kind codes they stand
// for (codes compared by absolute value).
struct ArrayName {
  std::string_view name;
  // A name is listed when either code is present; a kind with a single code repeats it.
  int code1, code2;
};
constexpr std::array<ArrayName, 6> kArrayNames{{{"undefined", 0, 0},
                                                {"dipole-dipole", 3, 4},
                                                {"pole-pole", 8, 9},
                                                {"pole-dipole", 1, 2},
                                                {"symmetric", 5, 5},
                                                {"gradient", 6, 6}}};

}  // namespace

std::string DescribeSurvey(const MainState& state) {
  int total = 0, counted = 0;
  std::array<bool, 10> present{};
  for (const source& s : state.data.Sources) {
    const int n = ReceiverCount(s);
    total += n;
    for (int r = 0; r < n; ++r) {
      // The value lists may be shorter than the receiver count, so the length is tested before the
      // index; a record without its value or weight counts in the total only.
      const bool hasValue = r < s.resObs.Length() && s.resObs[r] != NoValue;
      const bool weighted = r < s.weight.Length() && s.weight[r] > 0;
      if (r >= s.receivers.Length() || !hasValue || !weighted || !s.receivers[r].activeRes)
        continue;
      ++counted;
      // Codes -3 and 3 both set flag 3. A code of 10 or more still counts as a record but has no
      // flag, so it adds no name.
      const int kind = std::abs(s.receivers[r].arrayKind);
      if (kind < static_cast<int>(present.size())) present[static_cast<size_t>(kind)] = true;
    }
  }
  // Only a survey without receivers gives an empty text; 12 records that are all inactive still
  // read "0/12 records".
  if (total == 0) return {};

  // The borehole flag wins over a water level when both are set.
  std::string text = state.flags.BoreholeSurvey        ? "Cross-borehole survey,"
                     : state.raw.WaterLevel != NoValue ? "Water survey,"
                                                       : "Land survey,";
  text += " " + std::to_string(state.data.Electrodes.Length()) + " electrodes,";
  text += " " + std::to_string(counted) + "/" + std::to_string(total) + " records, arrays:";
  bool first = true;
  for (const ArrayName& a : kArrayNames) {
    if (!present[static_cast<size_t>(a.code1)] && !present[static_cast<size_t>(a.code2)]) continue;
    if (!first) text += ",";
    text += a.name;
    first = false;
  }
  return text;
}

// The axis directions are settled first, which keeps a zero east out of the division. The
// arctangent covers only a half circle, so the sign of east picks the base, 90 or 270. Example:
// north 1, east -1 gives 270 - (-45) = 315, named "NW".
double CompassBearing(double north, double east, std::string& name) {
  double bearing = 0.0;
  if (east == 0 && north > 0)
    bearing = 0;
  else if (east == 0 && north < 0)
    bearing = 180;
  else if (east > 0 && north == 0)
    bearing = 90;
  else if (east < 0 && north == 0)
    bearing = 270;
  else if (east > 0)
    bearing = 90 - std::atan(north / east) * kDegrees;
  else if (east < 0)
    bearing = 270 - std::atan(north / east) * kDegrees;

  struct Direction {
    const char* name;
    double angle;
  };
  // N appears twice so that bearings near 360 are named N; on a tie the earlier wins.
  static constexpr Direction kDirections[] = {{"N", 0},    {"N", 360},  {"NE", 45},
                                              {"E", 90},   {"SE", 135}, {"S", 180},
                                              {"SW", 225}, {"W", 270},  {"NW", 315}};
  const Direction* best = &kDirections[0];
  for (const Direction& d : kDirections)
    if (std::abs(bearing - d.angle) < std::abs(bearing - best->angle)) best = &d;
  name = best->name;
  return bearing;
}

std::string DescribeLineGeometry(const arofcomplexM& geoCoords, int utmZone,
                                 SurveyLocationHost& host) {
  const int n = geoCoords.Length();
  if (n < 2) return {};
  double east = 0, north = 0, length = 0;
  for (int i = 0; i < n; ++i) {
    east += geoCoords[i].re;
    north += geoCoords[i].im;
    if (i > 0)
      length +=
          std::hypot(geoCoords[i].re - geoCoords[i - 1].re, geoCoords[i].im - geoCoords[i - 1].im);
  }
  // The centre is the plain mean of the points, so closely spaced points pull it towards them.
  std::string text = host.LocationText(utmZone, east / n, north / n);
  std::string name;
  // The bearing uses the end points only, while the length follows every bend.
  const double bearing = CompassBearing(geoCoords[n - 1].im - geoCoords[0].im,
                                        geoCoords[n - 1].re - geoCoords[0].re, name);
  text += " length: " + FormatValue(length, 0, true) + " m";
  text += " azimuth: " + FormatValue(bearing, 0, true) + name + " deg";
  return text;
}

}  // namespace qv
