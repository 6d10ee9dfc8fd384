#pragma once

#include <memory>

#include "methods/ui/srt_plot_window.h"

// How "SRT plot" reaches the main window.
namespace qv {

class TMainForm;

// The window's host: the survey, the start velocities of the joint run, the layered
// traveltimes, the velocity sections, the ray clipping and the blanking files.
std::unique_ptr<SeismicWindowHost> MakeSeismicWindowHost(TMainForm& form);

}  // namespace qv
