/*
 * Carries the gravity and magnetic observation settings between a survey and a form, fills unset
 * ones from defaults, from the data or from a web query, and exports observed and calculated
 * values as text. The shared state is the survey: GMFieldSettings, indexed by gmsetting, and the
 * values in GMPoints. Functions that use GMFieldSettings call EnsureGMFieldSettings first. The
 * form shows means over points, and applying it recomputes the same texts to tell an edited entry
 * from an untouched one, so loading and applying must share their helpers.
 */
#include "methods/gm_settings.h"

#include <cmath>
#include <numbers>

#include "methods/gravimag.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/http_client.h"

namespace qv {

namespace {

constexpr double kDefaultField = 50000.0;         // nT, shown for an unset field
constexpr double kTotalFieldThreshold = 10000.0;  // nT: larger means are total fields
constexpr std::size_t kTagLookahead = 20;

bool Present(double v) {
  return v != NoValue;
}

// The mean of a type code is rounded to the nearest list index: types 0, 1 and 1 give 0.67 and so
// 1. With no valid value the index is 0.
int RoundedIndex(double mean) {
  return Present(mean) ? static_cast<int>(std::lround(mean)) : 0;
}

// A field of every point, or of the points with an observed value of one kind.
enum class Over { All, Gravity, Magnetic };

// Filtering by the observed value keeps a point measured only for gravity from bringing its
// magnetic height or type into the magnetic mean, and the reverse.
template <class Field>
arofdoubleM Collect(const survey& store, Over over, Field field) {
  arofdoubleM values;
  for (const obs& p : store.GMPoints) {
    if (over == Over::Gravity && !Present(p.GravObs)) continue;
    if (over == Over::Magnetic && !Present(p.MagObs)) continue;
    values.Append(field(p));
  }
  return values;
}

std::string ShownMean(const arofdoubleM& values) {
  return FormatValue(MeanValid(values), 0, true);
}

std::string GravHeightText(const survey& s) {
  return ShownMean(Collect(s, Over::Gravity, [](const obs& p) { return p.GravHeight; }));
}
std::string MagHeightText(const survey& s) {
  return ShownMean(Collect(s, Over::Magnetic, [](const obs& p) { return p.MagHeight; }));
}
std::string GravBaseText(const survey& s) {
  return ShownMean(Collect(s, Over::All, [](const obs& p) { return p.GravBase; }));
}
std::string MagBaseText(const survey& s) {
  return ShownMean(Collect(s, Over::All, [](const obs& p) { return p.MagBase; }));
}
arofdoubleM GravTypes(const survey& s) {
  return Collect(s, Over::Gravity, [](const obs& p) { return double(p.GravComponent); });
}
arofdoubleM MagTypes(const survey& s) {
  return Collect(s, Over::Magnetic, [](const obs& p) { return double(p.MagComponent); });
}

// An empty list counts as equal; the loop body does not run, so values[0] is not touched.
bool AllEqual(const arofdoubleM& values) {
  for (const double v : values)
    if (v != values[0]) return false;
  return true;
}

// A typed value for every point; a text that is no number leaves the points alone
// (a height or separation of 123456789 m would silently spoil every response).
template <class Apply>
void SetEveryPoint(survey& store, const std::string& text, const std::string& shown, Apply apply) {
  // An unchanged text must not be written back, because it is only a mean: heights 1 and 3 are
  // shown as 2, and storing that would flatten both points to 2.
  if (text == shown) return;
  const double v = StrToValue(text);
  if (!Present(v)) return;
  for (obs& p : store.GMPoints) apply(p, v);
}

}  // namespace

ObservationSettingsForm LoadObservationSettings(survey& store) {
  EnsureGMFieldSettings(store);
  arofdoubleM& s = store.GMFieldSettings;
  ObservationSettingsForm f;
  f.gravitySurvey = store.GravitySurvey;
  f.magneticSurvey = store.MagneticSurvey;
  f.addField = std::lround(s[gmsetting::AddField]) != 0;
  f.gravHeight = GravHeightText(store);
  f.magHeight = MagHeightText(store);
  const arofdoubleM gravTypes = GravTypes(store), magTypes = MagTypes(store);
  f.gravType = RoundedIndex(MeanValid(gravTypes));
  f.magType = RoundedIndex(MeanValid(magTypes));
  // With mixed types one index cannot describe the points, so the list is switched off while it
  // still shows the rounded mean.
  f.gravTypeEnabled = AllEqual(gravTypes);
  f.magTypeEnabled = AllEqual(magTypes);
  if (!Present(s[gmsetting::Field])) s[gmsetting::Field] = kDefaultField;
  f.field = FormatValue(s[gmsetting::Field], 0, true);
  // A stored 0 counts as set from here on. DeriveGMFieldDefaults fills the azimuth only while it
  // is unset, so it has to run before this function if the azimuth is to come from the
  // coordinates.
  for (const int i : {gmsetting::Inclination, gmsetting::Declination, gmsetting::Azimuth})
    if (!Present(s[i])) s[i] = 0.0;
  f.inclination = FormatValue(s[gmsetting::Inclination], 1, true);
  f.declination = FormatValue(s[gmsetting::Declination], 1, true);
  f.azimuth = FormatValue(s[gmsetting::Azimuth], 1, true);
  f.magBase = MagBaseText(store);
  f.gravBase = GravBaseText(store);
  return f;
}

void ApplyObservationSettings(survey& store, const ObservationSettingsForm& f) {
  EnsureGMFieldSettings(store);
  SetEveryPoint(store, f.gravHeight, GravHeightText(store), [](obs& p, double v) {
    p.GravHeight = v;
    // The flag follows the sign of the height and must change with it: -2 sets it, 0 and above
    // clear it.
    p.GravBelowSurface = v < 0;
  });
  SetEveryPoint(store, f.magHeight, MagHeightText(store), [](obs& p, double v) {
    p.MagHeight = v;
    p.MagBelowSurface = v < 0;
  });
  // The comparison uses the same rounded mean as the form. Points with types 0, 1 and 1 show 1, so
  // a form holding 1 keeps the mixture, while 0 is written to every point.
  if (f.gravType != RoundedIndex(MeanValid(GravTypes(store))))
    for (obs& p : store.GMPoints) p.GravComponent = f.gravType;
  if (f.magType != RoundedIndex(MeanValid(MagTypes(store))))
    for (obs& p : store.GMPoints) p.MagComponent = f.magType;
  arofdoubleM& s = store.GMFieldSettings;
  s[gmsetting::Field] = StrToValue(f.field);
  s[gmsetting::Inclination] = StrToValue(f.inclination);
  s[gmsetting::Declination] = StrToValue(f.declination);
  s[gmsetting::Azimuth] = StrToValue(f.azimuth);
  s[gmsetting::AddField] = f.addField ? 1.0 : 0.0;
  SetEveryPoint(store, f.magBase, MagBaseText(store), [](obs& p, double v) { p.MagBase = v; });
  SetEveryPoint(store, f.gravBase, GravBaseText(store), [](obs& p, double v) { p.GravBase = v; });
}

double ProfileAzimuth(double dx, double dy) {
  constexpr double deg = 180.0 / std::numbers::pi;
  if (dx == 0.0 && dy == 0.0) return 0.0;
  // Handled before the division by dy; due west gives -90 and due east 90.
  if (dy == 0.0) return dx < 0.0 ? -90.0 : 90.0;
  const double a = std::atan(dx / dy) * deg;
  if (dy > 0.0) return a;
  // The arctangent covers only -90 to 90, so southward directions need a half turn. (1, -1) gives
  // -45 + 180 = 135 and (-1, -1) gives 45 - 180 = -135. Due south takes the plus branch and gives
  // 180, which keeps -180 out of the range.
  return dx < 0.0 ? a - 180.0 : a + 180.0;
}

void DeriveGMFieldDefaults(survey& store, const arofcomplexM& geoCoords) {
  EnsureGMFieldSettings(store);
  arofdoubleM& s = store.GMFieldSettings;
  if (geoCoords.Length() >= 2 && !Present(s[gmsetting::Azimuth])) {
    const complex first = geoCoords[0], last = geoCoords.back();
    s[gmsetting::Azimuth] = ProfileAzimuth(last.re - first.re, last.im - first.im);
  }
  if (!Present(s[gmsetting::AddField])) {
    const double mean = MeanValid(Collect(store, Over::All, [](const obs& p) { return p.MagObs; }));
    // The size of the mean decides, not its sign. A mean of 48000 stores 0; a mean of 120 leaves
    // the flag unset.
    if (!Present(mean) || std::fabs(mean) > kTotalFieldThreshold) s[gmsetting::AddField] = 0.0;
  }
}

double DegreesFromText(std::string_view text) {
  std::string t(text);
  for (char& c : t)
    if (c == ':') c = ' ';
  const arofdoubleM n = SplitToDoubles(t, 0);
  if (n.IsEmpty()) return NoValue;
  double v = n[0];
  if (n.Length() >= 2) v += n[1] / 60.0;
  if (n.Length() >= 3) v += n[2] / 3600.0;
  return v;
}

double NumberAfterTag(std::string_view text, std::string_view tag) {
  // An empty tag would be found at position 0, and the subtraction below would wrap around to a
  // huge index.
  if (tag.empty()) return NoValue;
  const std::size_t at = text.find(tag);
  if (at == std::string_view::npos) return NoValue;
  // The scan starts on the last character of the tag. For the tags used here that is ">", which
  // the filter drops, so ">-3.25</" yields "-3.25".
  const std::size_t from = at + tag.size() - 1;
  // Bounds the scan when no "<" follows, and keeps it inside the text.
  const std::size_t to = std::min(text.size(), at + tag.size() + kTagLookahead);
  std::string joined;
  for (std::size_t i = from; i < to && text[i] != '<'; ++i) {
    const char c = text[i];
    // The minus sign too: west declinations and southern inclinations are negative.
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-') joined += c;
  }
  const arofdoubleM n = SplitToDoubles(joined, 0);
  return n.Length() == 1 ? n[0] : NoValue;
}

std::string GeomagQueryUrl(const GeomagService& service, double latitude, double longitude,
                           int year) {
  const std::string y = std::to_string(year);
  // The key is free text and goes through UrlEncode, since a raw "&" in it would start another
  // parameter. Giving the same year as start and end asks for one year only.
  return "https://" + service.host + kGeomagPath + "?lat1=" + FormatValue(latitude, 3, true) +
         "&lon1=" + FormatValue(longitude, 3, true) + "&model=WMM" + "&startYear=" + y +
         "&endYear=" + y + "&key=" + platform::UrlEncode(service.key) + "&resultFormat=xml";
}

std::string QueryGeomagField(platform::HttpClient& client, const GeomagService& service,
                             std::string_view latitudeText, std::string_view longitudeText,
                             int year, survey& store) {
  // All checks that can fail come before the first write to the store, which is what leaves the
  // settings unchanged on every error return. Keep new checks above EnsureGMFieldSettings.
  const double latitude = DegreesFromText(latitudeText);
  const double longitude = DegreesFromText(longitudeText);
  if (!Present(latitude) || !Present(longitude))
    return "The latitude and the longitude must be given in degrees.";
  if (service.host.empty())
    return "No geomagnetic field calculator is set: its host is a setting of the program.";
  platform::HttpRequest request;
  request.url = GeomagQueryUrl(service, latitude, longitude, year);
  request.agent = "Quarvelin";
  const platform::HttpResponse answer = client.Fetch(request);
  if (!answer.Answered())
    return "The geomagnetic field calculator did not answer; the settings are unchanged.";
  if (!answer.Ok())
    return "The geomagnetic field calculator answered with status " +
           std::to_string(answer.status) + "; the settings are unchanged.";
  const double declination = NumberAfterTag(answer.body, "<declination units=\"degree\">");
  const double inclination = NumberAfterTag(answer.body, "<inclination units=\"degree\">");
  const double intensity = NumberAfterTag(answer.body, "<totalintensity units=\"nanotesla (nt)\">");
  // One value is enough to go on. The query fails here only when all three are absent, and a value
  // that is absent keeps its earlier setting below.
  if (!Present(declination) && !Present(inclination) && !Present(intensity))
    return "The answer of the geomagnetic field calculator holds no field values; the settings "
           "are unchanged.";
  EnsureGMFieldSettings(store);
  arofdoubleM& s = store.GMFieldSettings;
  if (Present(declination)) s[gmsetting::Declination] = declination;
  if (Present(inclination)) s[gmsetting::Inclination] = inclination;
  if (Present(intensity)) s[gmsetting::Field] = intensity;
  return {};
}

std::string GMExportText(const survey& store) {
  std::string out;
  // Both blocks share this loop, and the flag picks the pair of fields. A point with both kinds of
  // observation appears in both blocks, one without the observation is left out, and the
  // calculated value is written without a test. The order of the values must match the header
  // words.
  auto block = [&](const char* header, bool gravity) {
    out += header;
    out += '\n';
    for (const obs& p : store.GMPoints) {
      const double observed = gravity ? p.GravObs : p.MagObs;
      if (!Present(observed)) continue;
      const double calculated = gravity ? p.GravCalc : p.MagCalc;
      for (const double v : {p.Pos, p.X, p.Y, observed}) out += DefaultRealText(v) + ' ';
      out += DefaultRealText(calculated) + '\n';
    }
  };
  block("distance west nord magO magC", false);
  block("distance west nord gravO gravC", true);
  return out;
}

std::string GMExportFileName(const std::string& chosen) {
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t dot = chosen.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash: "a/line.gm" becomes
  // "a/line.txt", while "runs.v2/line" becomes "runs.v2/line.txt" and keeps its folder name.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? chosen.substr(0, dot) : chosen) + ".txt";
}

void TakeWeightText(double& weight, std::string_view text) {
  // Zero and negative numbers are taken as typed, so a caller that needs a range has to check it.
  const double v = StrToValue(text);
  if (Present(v)) weight = v;
}

}  // namespace qv
