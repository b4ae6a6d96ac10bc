/*
 * Converts integral and floating-point values to and from little-endian bytes. Copying with memcpy
 * means the address needs no alignment. Neither function knows the buffer's size, so the caller
 * must make sure that sizeof(T) bytes are there.
 */
#pragma once
// Little-endian loads and stores of the fixed-width integers of table files.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace little_endian {

template <class T>
[[nodiscard]] inline T Load(const std::byte* at) noexcept {
  static_assert(std::is_integral_v<T> || std::is_floating_point_v<T>);
  if constexpr (std::endian::native == std::endian::little) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
  } else {
    // The reversal goes through a scratch array because the source bytes are const.
    std::byte swapped[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) swapped[k] = at[sizeof(T) - 1 - k];
    T value;
    std::memcpy(&value, swapped, sizeof value);
    return value;
  }
}

template <class T>
inline void Store(std::byte* at, T value) noexcept {
  static_assert(std::is_integral_v<T> || std::is_floating_point_v<T>);
  std::memcpy(at, &value, sizeof value);
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t k = 0; k < sizeof(T) / 2; ++k) std::swap(at[k], at[sizeof(T) - 1 - k]);
  }
}

}  // namespace little_endian
