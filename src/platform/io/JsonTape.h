#pragma once
// The parsed document as simdjson lays it out (its "tape", a documented
// format): one 64-bit word per value with the value's kind in the top byte.
// A string's word holds its offset in the string buffer, where a 32-bit
// length comes before the bytes; a number's value is the next word; an array
// or object word holds, in its low 32 bits, the index after its closing word
// and above them the number of its elements or members (saturated). Reading
// the words directly costs far less than stepping simdjson's element views.
// Both trees are built from it: Json values by the fast parser, shared nodes
// by JsonNode itself, next to the node's own internals.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zarn::io {

class JsonTape {
public:
  JsonTape(const std::uint64_t* words, const std::uint8_t* strings) noexcept : words_(words), strings_(strings) {}

  // The index of the document's value (after the root word).
  static constexpr std::size_t kRoot = 1;

  [[nodiscard]] std::uint64_t operator[](std::size_t at) const noexcept { return words_[at]; }

  [[nodiscard]] static char Kind(std::uint64_t word) noexcept { return static_cast<char>(word >> 56); }
  // For an array or object: the index after its closing word.
  [[nodiscard]] static std::size_t After(std::uint64_t word) noexcept { return static_cast<std::uint32_t>(word); }
  // How many elements or members to make room for: none when the count is
  // saturated, so that a huge container grows as it is read instead.
  [[nodiscard]] static std::size_t Count(std::uint64_t word) noexcept {
    const auto count = static_cast<std::uint32_t>((word >> 32) & kSaturated);
    return count == kSaturated ? 0 : count;
  }
  [[nodiscard]] std::string_view Text(std::uint64_t word) const noexcept {
    const std::uint8_t* at = strings_ + (word & kPayload);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }
  // The number stored in the word after a number's own.
  template <class T>
  [[nodiscard]] T Word(std::size_t at) const noexcept {
    T value;
    std::memcpy(&value, &words_[at], sizeof value);
    return value;
  }

private:
  static constexpr std::uint64_t kPayload = (std::uint64_t{1} << 56) - 1;
  static constexpr std::uint32_t kSaturated = 0xFFFFFF;

  const std::uint64_t* words_;
  const std::uint8_t* strings_;
};

// A cheap sieve over an object's keys as they are read: keys that differ in
// length or first two letters cannot be equal, and in most objects no two
// keys share a bit, so the exact search for repeated keys is seldom needed.
// The letters are read at fixed places, not after the length is known.
class JsonKeySieve {
public:
  // True when key may repeat an earlier one.
  bool Add(std::string_view key) noexcept {
    const auto letter = [&](std::size_t at) { return at < key.size() ? static_cast<unsigned char>(key[at]) : 0u; };
    const unsigned mix = letter(0) * 7u + letter(1);
    const std::uint64_t bit = std::uint64_t{1} << ((static_cast<unsigned>(key.size()) * 31u + mix) & 63u);
    const bool seen = bits_ & bit;
    bits_ |= bit;
    return seen;
  }

private:
  std::uint64_t bits_ = 0;
};

}  // namespace zarn::io
