#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The client of the web map service: an aerial picture covering a UTM rectangle, the
// ground elevation of UTM points and the place name of a point. Every request goes over
// HTTPS through the program's HTTP client to the host of the settings, with the user's
// key; neither host nor key has a built-in value, and neither the addresses (which hold
// the key) nor the answers are logged. The answers are XML read by the tags below, the
// picture a PNG.

namespace qv {

struct MapService {
  std::string host;  // without scheme, as "dev.example.net"; empty: no service set
  std::string key;   // sent with every request, also when empty
};

// The text after the first `tag` ("Name>") up to the next "<", at most 200 characters;
// empty when the tag does not occur.
std::string TagText(std::string_view answer, std::string_view tag);
// The one number in the (at most 20) characters after the first `tag`, of digits, ",",
// "-" and "." (a comma is a decimal point); NoValue when the tag is absent or these
// characters hold no number or more than one.
double TagNumber(std::string_view answer, std::string_view tag);
// The same with digits, "," and "." only: the date 2012-05-31 reads as 20120531.
double TagDigits(std::string_view answer, std::string_view tag);

// The picture size asked of the service for a plot of width x height pixels: one and a
// half times the plot, the larger side at most 1024 pixels.
std::array<int, 2> AerialRequestSize(double width, double height);

struct AerialImage {
  // Something was asked of the service: a plot with pixels, coordinates that are UTM
  // metres of the zone, and a service set.
  bool requested = false;
  std::string png;            // the service's picture, empty when none came
  int width = 0, height = 0;  // the picture size asked for
  // The part of the picture that covers the asked rectangle, in its pixels.
  int left = 0, top = 0, right = 0, bottom = 0;
  // For the project information: the place name (empty when no answer named one) and
  // the centre "lat,lon".
  std::string placeName;
  std::string centre;
  // Why there is no picture; empty when `png` holds one.
  std::string message;
};

// The aerial picture of the UTM rectangle from corner 0 (upper left) to corner 1 (lower
// right) in `zone`, for a plot of width x height pixels. The service is asked for the
// map's bounds and zoom, the zoom is lowered until the imagery carries a date, and the
// picture is asked at that zoom. Returned bounds without extent give no picture.
AerialImage GetAerialImage(const MapService& service, double width, double height,
                           std::int32_t zone, double easting0, double northing0, double easting1,
                           double northing1);

// The ground elevation of each (easting, northing) point of `zone`: one slot per point,
// 0 where the answer carried fewer values; empty when nothing could be fetched.
std::vector<double> GetElevations(const MapService& service,
                                  const std::vector<std::array<double, 2>>& points,
                                  std::int32_t zone);

// "<place> Lat/Lon: 55.750,37.620 Elev: 150" for a UTM point; empty when the point is
// no UTM point of the zone.
std::string GetLocationText(const MapService& service, std::int32_t zone, double easting,
                            double northing);

// The messages of the map commands.
inline constexpr const char* kNoMapServiceText =
    "No map service is set: enter its host in the settings (section \"common\", key "
    "\"maphost\").";
inline constexpr const char* kMapServiceSilentText = "The map service does not answer.";

}  // namespace qv
