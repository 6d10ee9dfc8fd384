#pragma once

#include <string>

// The reset of an axis settings string of the chart layer for new data: two switches of
// the string (at places that follow from the count in its second field) become 0.

namespace qv {

// With fewer than 18 blank- or tab-separated fields the string stays as it is.
// Otherwise, with n the second field as a number rounded to an integer and a = 4n + 2
// (2 when n is not above 0), fields a + 6 and a + 14 become "0" where they exist, and
// the string is written again with single blanks between its fields.
void ResetAxisString(std::string& s);

}  // namespace qv
