#pragma once

#include <string>
#include <string_view>

#include "numeric/arrays.h"
#include "state/other_methods.h"

namespace qv::platform {
class HttpClient;
}

// What the gravity and magnetic calculations need besides the points: the observation
// settings as the "Observation settings" window shows and edits them, their defaults
// derived from the data, the geomagnetic field fetched for a place and year from a
// field calculator on the web, and the text export of observed and calculated values.
namespace qv {

// ---- "Observation settings"

// The window's texts and choices.
struct ObservationSettingsForm {
  bool gravitySurvey = false;
  bool magneticSurvey = false;
  std::string gravHeight, magHeight;  // sensor heights above the surface, m
  int gravType = 0;                   // 0 "Gz", 1 "Grz"
  int magType = 0;                    // 0 "T", 1 "GrZ"
  // A list can be used only when the points of its kind carry one type.
  bool gravTypeEnabled = true;
  bool magTypeEnabled = true;
  std::string field, inclination, declination, azimuth;
  bool addField = true;           // "Adds incident field value to calculated data"
  std::string gravBase, magBase;  // sensor separations of the gradient types, m
};

// Fills the form from the store. Creates the settings when there are none, and puts
// 50000 nT into an unset field and 0 into an unset inclination, declination or
// azimuth, so that the window shows numbers the calculations can use.
ObservationSettingsForm LoadObservationSettings(survey& store);

// Writes the form back. Heights, types and bases reach the points only when they differ
// from what the store shows now (a height or base then reaches every point, also of the
// other kind); the field settings are always written, a text that is no number as
// NoValue (the forward then asks again).
void ApplyObservationSettings(survey& store, const ObservationSettingsForm& form);

// The "GrZ" magnetic type is a gradient, to which no incident field is added.
inline constexpr int kMagGradientType = 1;

// ---- Defaults from the data ("Field settings")

// The line's azimuth in degrees clockwise from north (the y axis) for the direction
// (dx, dy), in (-180, 180]; 0 for no direction.
double ProfileAzimuth(double dx, double dy);

// Creates the settings when there are none; then, while they are unset, the azimuth
// from the first and last geographic coordinates (at least two), and the incident-field
// flag off when the observed magnetic values are total fields (|mean| > 10000 nT) or
// absent.
void DeriveGMFieldDefaults(survey& store, const arofcomplexM& geoCoords);

// ---- The geomagnetic field query ("Mag data")

// An angle typed as degrees, "degrees minutes" or "degrees minutes seconds" (blanks or
// ":" between them); NoValue without a number.
double DegreesFromText(std::string_view text);

// The number that follows the first `tag` in `text`, read from at most 20 characters
// up to the next "<" (digits, point, comma and minus sign joined); NoValue without the
// tag or with anything but one number there.
double NumberAfterTag(std::string_view text, std::string_view tag);

// Where the field calculator lives; both are settings, empty unless the user sets them.
struct GeomagService {
  std::string host;  // without scheme, e.g. "calculator.example.org"
  std::string key;   // the access key (a secret: never logged or shown)
};

inline constexpr const char* kGeomagPath = "/geomag-web/calculators/calculateIgrfwmm";

// The request address for latitude and longitude in degrees and one year.
std::string GeomagQueryUrl(const GeomagService& service, double latitude, double longitude,
                           int year);

// Asks the calculator for the field at the typed place and year and writes the
// declination, inclination and total intensity found into settings 1, 0 and 2 (each
// only when the answer holds it). Empty on success, otherwise what went wrong, and then
// the settings are as they were. The message never holds the address or the key.
std::string QueryGeomagField(platform::HttpClient& client, const GeomagService& service,
                             std::string_view latitudeText, std::string_view longitudeText,
                             int year, survey& store);

// ---- Text export ("Save data")

// The observed and calculated values, magnetic block first, each line in the default
// real format; both header lines are always written.
std::string GMExportText(const survey& store);

// The name the export writes to: the chosen name with its extension replaced by ".txt".
std::string GMExportFileName(const std::string& chosen);

// A weight typed into the weight box: the old weight stays for text that is no number.
void TakeWeightText(double& weight, std::string_view text);

}  // namespace qv
