#include "mainwindow/language.h"

namespace qv {

std::int32_t Language = 0;

}  // namespace qv
