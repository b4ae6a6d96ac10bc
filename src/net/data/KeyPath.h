#pragma once
// Key paths of the player data store: object keys from the root joined by "&&".
//
// A path is split the way the store has always split it: walking the text, two
// "&" in a row close the current part and open the next; a closing "&&" is
// dropped, so "a&&b&&" addresses the same node as "a&&b"; "a&&&&b" passes
// through the key that is the empty text; a single "&" is an ordinary
// character. A path holds at most 128 UTF-16 code units and 15 parts; longer
// ones are refused before anything is read or written. The parts live in
// buffers reused by the next split, so splitting allocates nothing once warm.
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

class KeyPathError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

class KeyPathSplitter {
public:
  static constexpr std::size_t kMaxUnits = 128;  // UTF-16 code units of the whole path
  static constexpr std::size_t kMaxParts = 15;

  KeyPathSplitter();
  // The parts of path, valid until the next call. Throws KeyPathError over the limits.
  [[nodiscard]] std::span<const std::string> Split(std::string_view path);

private:
  std::array<std::string, kMaxParts> parts_;
};

}  // namespace ZarnGamePlay
