#pragma once

namespace qv {

// A complex number: the real part first, then the imaginary part (files store them so).
struct complex {
  double re;
  double im;
};

}  // namespace qv
