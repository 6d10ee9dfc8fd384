#pragma once

#include <cstdint>

namespace qv {

// The language of the interface texts: 0 English, 1 Russian. The program always
// starts in English.
extern std::int32_t Language;

}  // namespace qv
