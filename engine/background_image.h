#pragma once

#include <cstdint>

// The grey level of a picture's pixel as the image-guided inversion reads it.
namespace qv {

// 0.3 R + 0.6 G + 0.1 B rounded to the nearest integer, halves to the even one.
std::uint8_t GreyLevel(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace qv
