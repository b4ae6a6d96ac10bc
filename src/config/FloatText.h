#pragma once
// The number conversions of table cells and pools.
#include <string>

// The double that a float shows when written with 7 significant digits in the
// general format: the float nearest 0.1 gives exactly the double 0.1, the float
// nearest 1.23456789 gives 1.234568. Infinities and NaN pass unchanged.
[[nodiscard]] double FloatToDouble7(float value) noexcept;

// The decimal text of a double in the general format: the shortest text that
// reads back as the same double, in exponent form only for very large or small
// magnitudes ("1.5", "0.1", "100000", "1e+20").
[[nodiscard]] std::string DoubleText(double value);
