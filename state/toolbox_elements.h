#pragma once

#include <string>

#include "numeric/arrays.h"

// The annotations drawn with the element toolbox over a section chart: filled polygons,
// polylines and text labels in chart coordinates. The project keeps them.
namespace qv {

namespace elementkind {
inline constexpr int Polygon = 0;
inline constexpr int Line = 1;
inline constexpr int Text = 2;
}  // namespace elementkind

struct comments {
  int kind = elementkind::Polygon;
  std::string style;  // the series style text; empty: the first-of-its-kind look
  // The series drawing the element on the bound chart, owned by that chart; never stored.
  void* series = nullptr;
  arofcomplexM points;  // (x, z); a text element uses its first point
  std::string text;
};
using CommentList = DynArray<comments>;

}  // namespace qv
