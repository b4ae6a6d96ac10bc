#include "config/FloatText.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

using u128 = unsigned __int128;

constexpr auto kPow10 = [] {
  std::array<u128, 39> powers{};
  powers[0] = 1;
  for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;
  return powers;
}();

constexpr u128 Pow10(int n) { return kPow10[static_cast<std::size_t>(n)]; }

constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The general route: the float's 7-digit text, read back.
double ThroughText(float value) noexcept {
  char text[32];  // room for "-1.234567e-38"
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  double result = 0;
  std::from_chars(text, written.ptr, result);
  return result;
}

}  // namespace

// The same result as ThroughText without any text, for the magnitudes that
// table data has: the float scaled by a power of ten is an exact fraction in
// 128-bit integers, whose integer part (7 digits) is rounded half to even by
// the discarded part; and the decimal N * 10^q with N < 2^53 and |q| <= 22 is
// one correctly rounded multiplication or division of exact doubles.
double FloatToDouble7(float value) noexcept {
  if (!std::isfinite(value) || value == 0.0f) return static_cast<double>(value);
  const float magnitude = std::fabs(value);
  if (magnitude < 1e-8f || magnitude >= 1e27f) return ThroughText(value);

  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  const std::uint64_t mantissa = (bits & 0x7FFFFF) | (biased ? 0x800000u : 0);
  const int exponent = (biased ? biased : 1) - 150;  // magnitude = mantissa * 2^exponent

  // floor(log10(magnitude)) from the binary exponent (78913 / 2^18 is just
  // below log10(2)); it may be one too small, which the loop corrects.
  const int log2 = exponent + 63 - std::countl_zero(mantissa);
  int k = (log2 * 78913) >> 18;
  for (;;) {
    const int p = 6 - k;  // scale so that the integer part has 7 digits
    std::uint64_t digits = 0;
    bool above = false, half = false;  // the discarded part: above or exactly a half
    if (p >= 0) {
      // magnitude * 10^p = mantissa * 10^p / 2^shift: a shift, no division.
      u128 num = static_cast<u128>(mantissa) * Pow10(p);
      if (exponent >= 0) {
        num <<= exponent;
        digits = static_cast<std::uint64_t>(num);
      } else {
        const int shift = -exponent;
        digits = static_cast<std::uint64_t>(num >> shift);
        const u128 rest = num & ((static_cast<u128>(1) << shift) - 1);
        const u128 halfway = static_cast<u128>(1) << (shift - 1);
        above = rest > halfway;
        half = rest == halfway;
      }
    } else {
      // At least 1e7, so the exponent is not negative.
      const u128 num = static_cast<u128>(mantissa) << exponent;
      const u128 den = Pow10(-p);
      digits = static_cast<std::uint64_t>(num / den);
      const u128 twice = (num % den) * 2;
      above = twice > den;
      half = twice == den;
    }
    if (digits >= 10'000'000) {
      ++k;
      continue;
    }
    if (digits < 1'000'000) {
      --k;
      continue;
    }
    if (above || (half && (digits & 1))) ++digits;
    const int q = k - 6;
    const double result = q >= 0 ? static_cast<double>(digits) * kExactPow10[q] : static_cast<double>(digits) / kExactPow10[-q];
    return value < 0 ? -result : result;
  }
}

std::string DoubleText(double value) { return fmt::format("{}", value); }
