#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numeric/polyline.h"
#include "state/other_methods.h"

// The seismic first-arrival table: a text table of one shot-receiver pair per line
// under a header naming the columns (shot "sx", receiver "rx", optional depths "sz",
// "rz", the time "fb", "ftb", "ft", "t0" or "obs"), with optional "geocoord"/"gcoord"
// lines giving the spread's geographic line. The data are placed on the profile by
// projection or a typed shift, kept where they lie on the model and grouped by shot.
namespace qv {

// How the reader places positions on the profile; the main window answers.
class FirstArrivalPlacement {
 public:
  virtual ~FirstArrivalPlacement() = default;
  // The geographic points of the spread positions, one per position: their distances
  // along the profile line when they can be projected and the user confirms, else
  // nothing (then the shift box is asked).
  virtual std::optional<std::vector<double>> ProjectOnProfile(
      const std::vector<PlanPoint>& points) {
    return std::nullopt;
  }
  // "Set horizontal shift,m" (default "0"); nothing when cancelled. By default the
  // program's input box.
  virtual std::optional<std::string> AskShift();
};

// Reads `fileName` into `store` (SeismicSurvey and SeismicDataCount): true when at least
// three data lie within [xFrom, xTo] and no deeper than `depthExtent`. Otherwise false
// and the store as it was; a file that cannot be read is named in a message.
bool ReadFirstArrivalTable(const std::string& fileName, double xFrom, double xTo,
                           double depthExtent, RefractionStore& store,
                           FirstArrivalPlacement& placement);

}  // namespace qv
