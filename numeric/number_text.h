#pragma once

// Numbers as text: the one number reader (with its range check and the no-value
// mark), the number writers, the joiners that write a whole array as one line and
// the splitters that cut a line into numbers or strings.
//
// Nothing here asks the C locale: a German or Russian locale set in the process
// changes neither what is read nor what is written. Numbers are written with a
// point, except ValueToText, which uses the program-wide decimal separator; the
// readers accept a point or a comma (the first comma of a text is read as a point).

#include <string>
#include <string_view>

#include "numeric/arrays.h"

namespace qv {

// The program-wide decimal separator of the general number format (ValueToText).
// '.' until the regional or language settings say otherwise.
char ProgramDecimalSeparator();
void SetProgramDecimalSeparator(char separator);

// Reading one number.
//
// The text is read as: optional leading blanks (character 32 only), an optional sign,
// digits, optionally a point and digits, optionally an exponent (E or e, optional
// sign, at least one digit); the first comma counts as a point. A mantissa without
// digits reads as 0 ("." and "E5" give 0). Nothing may follow the number. Text that
// is no number, and a number too large for a double, give NoValue.
//
// Limits: when lower == upper nothing is checked; otherwise a limit equal to 0 does
// not apply, and the number must lie above lower and below upper (or on them when
// inclusive is true), else the result is NoValue.
double StrToValue(std::string_view text, double lower = 0, double upper = 0,
                  bool inclusive = false);

// Writing one number.
//
// Fixed notation with a point and k decimals, rounded to nearest, trailing zeros
// kept: k = decimals, or with relative = true decimals plus the number of places
// down to the first significant digit of values below 1 (1 for values of 1 and more):
// 0.5 adds 1, 0.05 adds 2, 0.001 adds 3.
std::string FormatFixed(double value, int decimals, bool relative);
// "*" for NoValue; an integral value as its integer digits without a point; any
// other value as FormatFixed.
std::string FormatValue(double value, int decimals, bool relative);
// "*" for NoValue; otherwise the general format with `digits` significant digits
// (fixed notation from 0.00001 up to `digits` integer digits, scientific otherwise,
// trailing zeros dropped) with the program-wide decimal separator.
std::string ValueToText(double value, int digits);
// The default notation of reals written without a format: 23 characters, a blank or
// minus sign, one digit, a point, 14 digits, "E", the exponent's sign and four digits.
std::string DefaultRealText(double value);
// A short label for values[index] of a sorted array of scale values (colour scales,
// contour lines): as many decimals as the spacing to the neighbours needs, each
// value multiplied by factor.
std::string FormatValueByNeighbours(const arofdoubleM& values, int index, double factor);

// Joining an array into one line: lead, then the elements separated by single blanks.
std::string BoolsToText(const arofboolM& values, std::string_view lead);
std::string IntsToText(const arofintM& values, std::string_view lead);
std::string DoublesToText(const arofdoubleM& values, std::string_view lead, int decimals,
                          bool relative);
// Each complex number as two elements, real part first.
std::string ComplexesToText(const arofcomplexM& values, std::string_view lead, int decimals,
                            bool relative);
std::string DoublesToTextGeneral(const arofdoubleM& values, std::string_view lead, int digits);

// Splitting one line into fields. A field is a maximal run of non-separators, so runs
// of separators and separators at either end make no empty fields. The first `skip`
// fields are ignored, whether or not they are numbers. The number splitters leave out
// the fields that are no number.
//
// Blanks and tabs separate.
arofdoubleM SplitToDoubles(std::string_view text, int skip);
// Numbers rounded half to even (2.5 gives 2, 3.5 gives 4; "." gives 0); a number
// outside the integer range is left out like a field that is no number.
arofintM SplitToInts(std::string_view text, int skip);
// SplitToInts, then the low byte of each integer: 0 is false.
arofboolM SplitToBools(std::string_view text, int skip);
// SplitToDoubles taken in pairs (real, imaginary); an odd last number is dropped.
arofcomplexM SplitToComplexes(std::string_view text, int skip);
arofstrM SplitToStrings(std::string_view text, int skip);
// Tabs alone separate (blanks stay inside the fields).
arofstrM SplitTabFields(std::string_view text, int skip);
// Commas alone separate.
arofstrM SplitCommaFields(std::string_view text, int skip);

}  // namespace qv
