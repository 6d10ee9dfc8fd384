#pragma once

// The Cutting menu's "Cut by angle" and "Cut by sensitivity".

namespace qv {

struct CuttingSettings;
class CuttingHost;

// "Cut by angle": the angle cut becomes the mode; both model views are repainted.
void Cuttingangle1Click(CuttingSettings& cut, CuttingHost& host);

// "Cut by sensitivity": the sensitivity cut becomes the mode. The cumulative
// sensitivity is computed when the calculation object has none (after a forward run
// when there is no mesh yet); then the input box "Set min sensitivity level N" asks
// for the level in percent (cancelled: the level shown). Whatever the answer parses
// to is stored, the no-value mark included, and the cut is rebuilt from it.
void Cutbysensitivity1Click(CuttingSettings& cut, CuttingHost& host);

}  // namespace qv
