#pragma once

#include <QWidget>
#include <cstdint>

// A small dialog that picks a layer's fill pattern (the brush styles and the bitmap
// hatches) and its colour. True when confirmed; `pattern` and `colour` then hold the
// choice.

namespace qv {

bool PickLayerPattern(QWidget* parent, std::int32_t& pattern, std::int32_t& colour);

}  // namespace qv
