/*
 * Turns UTM coordinates into GET requests to a web map service and picks single values out of the
 * XML answers by plain text search, without an XML parser. The aerial picture needs a chain of
 * requests: bounds and zoom, imagery dates at falling zooms, then the picture, whose pixel edges
 * come from the bounds read last. Points are converted to latitude and longitude and tested before
 * a request is made. A missing number travels as NoValue and a missing answer as an empty
 * optional, which end in a message, an empty result or a shorter text. No state is kept between
 * calls.
 */
#include "dataio/map_service.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/http_client.h"

namespace qv {

namespace {

// XML answers may hold 1 MiB; the picture request passes the 32 MiB limit instead, as a PNG can be
// far larger than these short texts.
constexpr std::size_t kXmlAnswerLimit = std::size_t{1} << 20;
constexpr std::size_t kPictureAnswerLimit = std::size_t{32} << 20;

// The service's answer to a GET of `pathAndQuery`; nothing when there is no connection
// or the service refused (any status but 200).
std::optional<std::string> Get(const MapService& service, const std::string& pathAndQuery,
                               std::size_t limit = kXmlAnswerLimit) {
  platform::HttpRequest request;
  request.url = "https://" + service.host + pathAndQuery;
  request.agent = "Quarvelin";
  request.reload = false;
  request.maxBodyBytes = limit;
  platform::HttpResponse response = platform::CurrentHttpClient().Fetch(request);
  if (!response.Ok()) return std::nullopt;
  // The body is a member of a local, which a plain return would copy; the move hands its buffer to
  // the optional, which matters for a picture of several megabytes.
  return std::move(response.body);
}

std::string Key(const MapService& service) {
  // Encoded because the key stands in a query string, where a "&" inside it would start a new
  // parameter.
  return platform::UrlEncode(service.key);
}

// Latitudes and longitudes in addresses.
std::string Degrees(double value) {
  return FormatValue(value, 6, true);
}

// Drops other characters instead of treating them as separators, so "1 2" reads as 12. For
// "Zoom>17</Zoom>" the window starts at the ">" of the tag, which is dropped as well; "17" is kept
// and the "<" ends the scan.
double PickNumber(std::string_view answer, std::string_view tag, bool minus) {
  const size_t at = answer.find(tag);
  // An empty tag would be found at 0, and the window start 0 + 0 - 1 would wrap round and make
  // substr throw. With a real tag the start is the tag's last character, so it lies inside the
  // answer.
  if (tag.empty() || at == std::string_view::npos) return NoValue;
  // From the tag's closing ">" on, 21 characters.
  const std::string_view window = answer.substr(at + tag.size() - 1, 21);
  std::string kept;
  for (char c : window) {
    if (c == '<') break;
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || (minus && c == '-')) kept += c;
  }
  const arofdoubleM numbers = SplitToDoubles(kept, 0);
  return numbers.Length() == 1 ? numbers[0] : NoValue;
}

// Judges the converted position, not the easting and northing: a conversion that ends in NaN,
// infinity or a value beyond 10000 is turned away before it reaches an address.
bool IsUtmOfTheZone(const GeoPosition& g) {
  return std::isfinite(g.latitude) && std::isfinite(g.longitude) &&
         std::max(std::fabs(g.latitude), std::fabs(g.longitude)) <= 10000;
}

std::string PlaceName(std::string_view answer) {
  // The tags are searched without their "<", so "Name>" also matches a longer tag name with that
  // ending; the first match in the answer counts.
  std::string name = TagText(answer, "FormattedAddress>");
  return name.empty() ? TagText(answer, "Name>") : name;
}

std::string LocationPath(const MapService& service, double latitude, double longitude) {
  return "/REST/v1/Locations/" + Degrees(latitude) + "," + Degrees(longitude) +
         "?o=xml&key=" + Key(service);
}

struct MapBounds {
  double south = NoValue, west = NoValue, north = NoValue, east = NoValue;
  double zoom = NoValue;
};

// Without an answer all fields keep NoValue, so the caller can test the fields alone. The zoom is
// rounded because it is later cut to an int; NoValue is passed on as it is, to stay recognisable.
MapBounds ReadBounds(const std::optional<std::string>& answer) {
  MapBounds b;
  if (!answer) return b;
  b.south = TagNumber(*answer, "SouthLatitude>");
  b.west = TagNumber(*answer, "WestLongitude>");
  b.north = TagNumber(*answer, "NorthLatitude>");
  b.east = TagNumber(*answer, "EastLongitude>");
  const double zoom = TagNumber(*answer, "Zoom>");
  b.zoom = zoom == NoValue ? NoValue : std::round(zoom);
  return b;
}

bool IsPng(std::string_view data) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Keeps the comparison below from reading past the end of a short or empty answer.
  if (data.size() < sizeof kSignature) return false;
  // The cast is needed where char is signed: the byte 0x89 would then be negative and never equal
  // the unsigned value.
  return std::equal(std::begin(kSignature), std::end(kSignature), data.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

}  // namespace

std::string TagText(std::string_view answer, std::string_view tag) {
  const size_t at = answer.find(tag);
  if (tag.empty() || at == std::string_view::npos) return {};
  std::string text;
  for (size_t i = at + tag.size(); i < answer.size() && answer[i] != '<' && text.size() < 200; ++i)
    text += answer[i];
  return text;
}

double TagNumber(std::string_view answer, std::string_view tag) {
  return PickNumber(answer, tag, true);
}

double TagDigits(std::string_view answer, std::string_view tag) {
  return PickNumber(answer, tag, false);
}

std::array<int, 2> AerialRequestSize(double width, double height) {
  // A plot of 400 x 300 gives l = 600 and is asked for as 600 x 450. For 800 x 600, l is 1200, so
  // the sides become 1200 / 1200 * 1024 = 1024 and 900 / 1200 * 1024 = 768.
  const double l = std::round(std::max(1.5 * width, 1.5 * height));
  // Written as a negation so that NaN is caught along with zero and negative sizes.
  if (!(l > 0)) return {0, 0};
  if (l <= 1024)
    return {static_cast<int>(std::lround(1.5 * width)),
            static_cast<int>(std::lround(1.5 * height))};
  // Rounding down keeps the larger side within 1024 even when l itself was rounded down. A very
  // flat plot can get a side of 0 here, which GetAerialImage refuses.
  return {static_cast<int>(std::floor(1.5 * width / l * 1024)),
          static_cast<int>(std::floor(1.5 * height / l * 1024))};
}

AerialImage GetAerialImage(const MapService& service, double width, double height,
                           std::int32_t zone, double easting0, double northing0, double easting1,
                           double northing1) {
  AerialImage image;
  const auto [w, h] = AerialRequestSize(width, height);
  if (w <= 0 || h <= 0) {
    image.message = "The plot has no size for a map.";
    return image;
  }
  image.width = w;
  image.height = h;
  const GeoPosition g0 = UTMToLatLon(zone, easting0, northing0);
  const GeoPosition g1 = UTMToLatLon(zone, easting1, northing1);
  if (!IsUtmOfTheZone(g0) || !IsUtmOfTheZone(g1)) {
    image.message = "The coordinates are no UTM coordinates of zone " + std::to_string(zone) + ".";
    return image;
  }
  if (service.host.empty()) {
    image.message = kNoMapServiceText;
    return image;
  }
  // The returns above leave this false, so a caller can tell a request that could not be made from
  // one the service failed.
  image.requested = true;
  const double lat0 = g0.latitude, lon0 = g0.longitude, lat1 = g1.latitude, lon1 = g1.longitude;
  const double centreLat = (lat0 + lat1) / 2, centreLon = (lon0 + lon1) / 2;

  // The place name is an extra: without an answer it stays empty and the picture is still fetched.
  if (const auto answer = Get(service, LocationPath(service, centreLat, centreLon)))
    image.placeName = PlaceName(*answer);
  image.centre = FormatValue(centreLat, 4, true) + "," + FormatValue(centreLon, 4, true);

  // Sorted here, so the area is right whichever two opposite corners the caller passes.
  const double south = std::min(lat0, lat1), west = std::min(lon0, lon1);
  const double north = std::max(lat0, lat1), east = std::max(lon0, lon1);
  const std::string area = "/REST/v1/Imagery/Map/Aerial?mapArea=" + Degrees(south) + "," +
                           Degrees(west) + "," + Degrees(north) + "," + Degrees(east);
  const std::string size = "&mapSize=" + std::to_string(w) + "," + std::to_string(h);
  const std::string metadata = "&mapMetadata=1&o=xml&key=" + Key(service);
  const auto first = Get(service, area + size + metadata);
  if (!first) {
    image.message = kMapServiceSilentText;
    return image;
  }
  MapBounds bounds = ReadBounds(first);
  // A zoom is needed before the conversion to int below; the loop and the second request are built
  // on it.
  if (!(bounds.zoom <= 100)) {
    image.message = "The map service sent no map for this place.";
    return image;
  }

  // The highest zoom whose imagery carries a date.
  const int zoom = static_cast<int>(bounds.zoom);
  int k = zoom;
  for (;;) {
    const auto answer = Get(service, "/REST/V1/Imagery/Metadata/Aerial/" + Degrees(centreLat) +
                                         "," + Degrees(centreLon) + "?zl=" + std::to_string(k) +
                                         "&o=xml&key=" + Key(service));
    // No answer at the starting zoom ends the search and keeps the first bounds. At a lower zoom a
    // missing answer only counts as "no date" and the search goes on.
    if (!answer && k == zoom) break;
    const double date = answer ? TagDigits(*answer, "VintageStart>") : NoValue;
    // With zoom 17 and the first date at 15, three requests are made and k ends at 15. From level
    // 2 down the search stops, dated or not.
    if (date != NoValue || k <= 2) break;
    --k;
  }
  // Another zoom covers another area, so the bounds must be read again, or the pixel edges below
  // would not fit the picture. If this request fails, south is NoValue and the next test catches
  // it.
  if (k != zoom)
    bounds = ReadBounds(Get(service, area + size + "&zl=" + std::to_string(k) + metadata));

  if (bounds.south == NoValue) {
    image.message = "The map service sent no map for this place.";
    return image;
  }
  const double lonExtent = std::fabs(bounds.east - bounds.west);
  const double latExtent = std::fabs(bounds.north - bounds.south);
  // Both extents are divisors below, so a zero must not get through.
  if (bounds.west == NoValue || bounds.east == NoValue || bounds.north == NoValue ||
      !(lonExtent > 0) || !(latExtent > 0)) {
    image.message = "The map service sent a map without extent.";
    return image;
  }
  const std::string zoomText =
      bounds.zoom <= 100 ? std::to_string(static_cast<int>(bounds.zoom)) : std::string("0");
  auto picture = Get(
      service, area + size + "&zoomlevel=" + zoomText + "&fmt=png&dpi=Large&key=" + Key(service),
      kPictureAnswerLimit);
  if (!picture) {
    image.message = kMapServiceSilentText;
    return image;
  }
  // A status of 200 does not prove a picture: an error text sent with it is refused here.
  if (!IsPng(*picture)) {
    image.message = "The map service answered with no PNG picture.";
    return image;
  }
  image.png = std::move(*picture);
  // Each edge is the gap between map and rectangle as a share of the extent. With the map from
  // 36.9 to 37.3, the rectangle from 37.0 to 37.2 and w = 1000, left is 0.1 / 0.4 * 1000 = 250 and
  // right is 1000 - 250 = 750. Rows count from the north, so top uses the northern gap.
  image.left = static_cast<int>(
      std::lround(std::fabs(std::min(bounds.west, bounds.east) - west) / lonExtent * w));
  image.right = static_cast<int>(
      std::lround(w - std::fabs(std::max(bounds.west, bounds.east) - east) / lonExtent * w));
  image.top = static_cast<int>(
      std::lround(std::fabs(std::max(bounds.south, bounds.north) - north) / latExtent * h));
  image.bottom = static_cast<int>(
      std::lround(h - std::fabs(std::min(bounds.south, bounds.north) - south) / latExtent * h));
  return image;
}

std::vector<double> GetElevations(const MapService& service,
                                  const std::vector<std::array<double, 2>>& points,
                                  std::int32_t zone) {
  std::vector<double> result;
  if (points.empty() || service.host.empty()) return result;
  std::string list;
  for (size_t i = 0; i < points.size(); ++i) {
    const GeoPosition g = UTMToLatLon(zone, points[i][0], points[i][1]);
    // The first point decides for the whole list, before anything is sent.
    if (i == 0 && !IsUtmOfTheZone(g)) return result;
    if (i > 0) list += ",";
    list += Degrees(g.latitude) + "," + Degrees(g.longitude);
  }
  const auto answer = Get(service, "/REST/v1/Elevation/List?points=" + list +
                                       "&mapMetadata=1&o=xml&key=" + Key(service));
  if (!answer) return result;
  const std::string_view text = *answer;
  const size_t start = text.find("<Elevations>");
  if (start == std::string_view::npos) return result;
  result.assign(points.size(), 0.0);
  // 12 is the length of "<Elevations>".
  size_t at = start + 12;
  for (size_t slot = 0; slot < result.size();) {
    // Looks for the end of a tag whose name ends in "t", opening or closing. In "<int>150</int>"
    // the first hit yields "150"; after the closing tag the text up to the next "<" is empty and
    // takes no slot. So slots fill in order and the surplus ones stay 0.
    const size_t end = text.find("t>", at);
    if (end == std::string_view::npos) break;
    at = end + 2;
    const size_t close = text.find('<', at);
    const std::string_view value =
        text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
    const double v = value.empty() ? NoValue : StrToValue(value);
    if (v != NoValue) result[slot++] = v;
  }
  return result;
}

std::string GetLocationText(const MapService& service, std::int32_t zone, double easting,
                            double northing) {
  const GeoPosition g = UTMToLatLon(zone, easting, northing);
  if (!IsUtmOfTheZone(g)) return {};
  const std::vector<double> elevations = GetElevations(service, {{easting, northing}}, zone);
  std::string text;
  // Without a host GetElevations returns nothing either, and the text holds only the coordinates.
  if (!service.host.empty())
    if (const auto answer = Get(service, LocationPath(service, g.latitude, g.longitude)))
      text = PlaceName(*answer);
  text += " Lat/Lon: " + FormatValue(g.latitude, 2, true) + "," + FormatValue(g.longitude, 2, true);
  if (!elevations.empty()) text += " Elev: " + FormatValue(elevations[0], 1, true);
  return text;
}

}  // namespace qv
