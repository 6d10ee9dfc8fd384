#pragma once

#include <string>

// The bundled example surveys (examples/) made from the models their README describes:
// each reading is the response of the model computed by the program's own accurate
// scheme (the secondary potential) on a mesh much finer than the automatic one, with the
// electrodes' elevations. `make_example_surveys` writes them again.
namespace qv {

// The dipole-dipole line over a hill of examples/dipole_dipole_topography.qvd: electrodes
// every `spacing` metres from 0, dipoles of one spacing at n = 1 .. maxN, the ground
// surface a hill of `hillHeight` metres (a Gaussian of width hillWidth around
// hillCentre over baseElevation), the ground of `background` ohm m with a block of
// `bodyResistivity` ohm m from bodyLeft to bodyRight and bodyTop to bodyBottom metres
// below the ground surface.
struct DipoleDipoleHill {
  double spacing = 2.0;
  int electrodes = 24;
  int maxN = 4;
  double baseElevation = 100.0;
  double hillHeight = 6.0;
  double hillCentre = 23.0;
  double hillWidth = 9.0;
  double background = 120.0;
  double bodyResistivity = 20.0;
  double bodyLeft = 19.0, bodyRight = 27.0;
  double bodyTop = 1.0, bodyBottom = 4.0;
  // The line's start and end in UTM metres (the "geocoord" line).
  double eastStart = 512300.0, northStart = 6712450.0;
};

// The example file's text, in the program's own measurement text format. `workFolder`
// takes a scratch file of the geometry. Empty, with `error`, when the survey could not be
// read back or its forward calculation failed.
std::string DipoleDipoleHillText(const DipoleDipoleHill& model, const std::string& workFolder,
                                 std::string& error);

}  // namespace qv
