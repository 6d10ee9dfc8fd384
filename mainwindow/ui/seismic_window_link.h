#pragma once

#include <memory>

#include "layered/first_arrival_table.h"
#include "methods/ui/srt_plot_window.h"

// How "SRT plot" and the first-arrival reader reach the main window.
namespace qv {

class TMainForm;

// The window's host: the survey, the start velocities of the joint run, the layered
// traveltimes, the velocity sections, the ray clipping and the blanking files.
std::unique_ptr<SeismicWindowHost> MakeSeismicWindowHost(TMainForm& form);

// The spread's geographic points go onto the profile through "Data projection"; the
// shift box is the program's input box.
class WindowFirstArrivalPlacement : public FirstArrivalPlacement {
 public:
  explicit WindowFirstArrivalPlacement(TMainForm& form) : form_(form) {}
  std::optional<std::vector<double>> ProjectOnProfile(
      const std::vector<PlanPoint>& points) override;

 private:
  TMainForm& form_;
};

}  // namespace qv
