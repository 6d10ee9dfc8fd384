/*
 * Fills a table of 256 packed colours in one pass, a single running index carrying each run on
 * from where the previous one stopped.
 */
#include <algorithm>
#include <cmath>

#include "sections/grad_palette.h"

namespace qv {
namespace {

// Red sits in the lowest byte and blue in the third, so Rgb(255, 0, 0) is 255. Channels must lie
// in 0..255, or their bits spill into the next one.
constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

}  // namespace

arofintM BuildTickColorGrid() {
  arofintM grid(256);
  const std::int32_t first[10] = {Rgb(255, 255, 255), Rgb(0, 255, 255),   Rgb(255, 0, 255),
                                  Rgb(0, 0, 255),     Rgb(255, 255, 0),   Rgb(0, 255, 0),
                                  Rgb(255, 0, 0),     Rgb(128, 128, 128), Rgb(160, 160, 164),
                                  Rgb(255, 251, 240)};
  // The runs must add up to the grid's length: 10 + 20 + 18 · 12 + 10 = 256.
  int k = 0;
  for (std::int32_t c : first) grid[k++] = c;
  for (int i = 0; i < 20; ++i) {
    // Greys run from 14 to 242, leaving out pure black and white, which the fixed colours supply.
    const int v = 14 + 12 * i;
    grid[k++] = Rgb(v, v, v);
  }
  // Eighteen hues around the colour wheel, each in six shades (the strongest channel
  // from 80 up to 255, the others in proportion) and six tints toward white (the
  // channels that are 0 in the hue rise).
  const int hues[18][3] = {{255, 255, 0}, {170, 255, 0}, {85, 255, 0},  {0, 255, 0},   {0, 255, 85},
                           {0, 255, 170}, {0, 255, 255}, {0, 170, 255}, {0, 85, 255},  {0, 0, 255},
                           {85, 0, 255},  {170, 0, 255}, {255, 0, 255}, {255, 0, 170}, {255, 0, 85},
                           {255, 0, 0},   {255, 85, 0},  {255, 170, 0}};
  for (const auto& hue : hues) {
    for (int strongest : {80, 115, 150, 185, 220, 255}) {
      int c[3];
      for (int ch = 0; ch < 3; ++ch)
        c[ch] = static_cast<int>(std::nearbyint(hue[ch] * strongest / 255.0));
      grid[k++] = Rgb(c[0], c[1], c[2]);
    }
    // Only zero channels rise: {255, 170, 0} with 37 becomes (255, 170, 37).
    for (int rise : {37, 72, 107, 142, 177, 212}) {
      int c[3];
      for (int ch = 0; ch < 3; ++ch) c[ch] = hue[ch] == 0 ? rise : hue[ch];
      grid[k++] = Rgb(c[0], c[1], c[2]);
    }
  }
  const std::int32_t last[10] = {Rgb(166, 202, 240), Rgb(192, 220, 192), Rgb(192, 192, 192),
                                 Rgb(0, 128, 128),   Rgb(128, 0, 128),   Rgb(0, 0, 128),
                                 Rgb(128, 128, 0),   Rgb(0, 128, 0),     Rgb(128, 0, 0),
                                 Rgb(0, 0, 0)};
  // Black lands in entry 255.
  for (std::int32_t c : last) grid[k++] = c;
  return grid;
}

}  // namespace qv
