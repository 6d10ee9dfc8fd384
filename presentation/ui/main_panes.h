#pragma once

#include <functional>
#include <string>
#include <string_view>

// The charts of the main window that the presentation draws: the two data panes with
// their curve plotters, and the model pane's two charts (the model section and its
// contour view). None is owned.

namespace qv {

class TPseudoSection2d;
class TTModelSection2d;
class multigraph;
class TwoParametersOverlay;

struct MainPanes {
  TPseudoSection2d* observed = nullptr;    // upper data pane (PseudoSection2d1)
  TPseudoSection2d* calculated = nullptr;  // lower data pane (PseudoSection2d2)
  TPseudoSection2d* contour = nullptr;     // contour view of the model (PseudoSection2d3)
  TTModelSection2d* model = nullptr;       // the model section (TModelSection2d1)
  multigraph* obsGraphs = nullptr;
  multigraph* calcGraphs = nullptr;
  // The other parameter's isolines over the contour view; none: never shown.
  TwoParametersOverlay* overlay = nullptr;
  // The interface text of an identifier in the program's language; the English text
  // without it.
  std::function<std::string(std::string_view id, std::string_view english)> localText;

  std::string Text(std::string_view id, std::string_view english) const {
    return localText ? localText(id, english) : std::string(english);
  }
};

}  // namespace qv
