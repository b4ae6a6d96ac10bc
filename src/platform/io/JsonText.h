#pragma once
// A member key or text value of a shared-node tree, in 24 bytes: a text of up
// to kInline bytes (nearly every key, and most texts of a push) is kept inside,
// a longer one in a single block of the JSON free lists. A std::string in a
// Json value costs a block for the value and, past 15 bytes, one more for the
// text; a parsed tree's keys and texts cost none, or one.
#include "platform/io/JsonAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zarn::io {

class JsonText {
public:
  static constexpr std::size_t kInline = 22;

  JsonText() noexcept { bytes_[kTag] = 0; }
  explicit JsonText(std::string_view text) {
    if (text.size() > kInline) {
      PutFar(text);
      return;
    }
    CopyShort(text.data(), text.size());
    bytes_[kTag] = static_cast<unsigned char>(text.size());
  }
  JsonText(const JsonText& other) : JsonText(other.View()) {}
  JsonText(JsonText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  JsonText& operator=(const JsonText& other) {
    if (this != &other) *this = JsonText(other);
    return *this;
  }
  JsonText& operator=(JsonText&& other) noexcept {
    if (this != &other) {
      FreeFar();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[kTag] = 0;
    }
    return *this;
  }
  ~JsonText() { FreeFar(); }

  [[nodiscard]] std::string_view View() const noexcept {
    if (bytes_[kTag] != kFar) return {reinterpret_cast<const char*>(bytes_), bytes_[kTag]};
    const Far far = Outside();
    return {far.data, far.size};
  }
  // True when the text holds a block of its own (it is longer than kInline).
  [[nodiscard]] bool HoldsBlock() const noexcept { return bytes_[kTag] == kFar; }

  friend bool operator==(const JsonText& text, std::string_view other) noexcept { return text.View() == other; }
  friend bool operator==(const JsonText& a, const JsonText& b) noexcept { return a.View() == b.View(); }

private:
  struct Far {
    char* data;
    std::size_t size;
  };
  static constexpr std::size_t kTag = 23;  // the inline length, or kFar
  static constexpr unsigned char kFar = 0xFF;
  static_assert(sizeof(Far) < kTag && kInline < kTag);

  [[nodiscard]] Far Outside() const noexcept {
    Far far;
    std::memcpy(&far, bytes_, sizeof far);
    return far;
  }
  // Copies size (at most kInline) bytes in two fixed-size pieces that may
  // overlap, without a call to memcpy and without reading past the text.
  void CopyShort(const char* from, std::size_t size) noexcept {
    const auto pieces = [&](auto piece) {
      constexpr std::size_t n = sizeof piece;
      std::memcpy(&piece, from, n);
      std::memcpy(bytes_, &piece, n);
      std::memcpy(&piece, from + size - n, n);
      std::memcpy(bytes_ + size - n, &piece, n);
    };
    if (size >= 16) {
      // 16 to 22 bytes: two 16-byte pieces.
      struct Sixteen {
        std::uint64_t low, high;
      };
      pieces(Sixteen{});
    } else if (size >= 8) {
      pieces(std::uint64_t{});
    } else if (size >= 4) {
      pieces(std::uint32_t{});
    } else {
      for (std::size_t i = 0; i < size; ++i) bytes_[i] = static_cast<unsigned char>(from[i]);
    }
  }
  [[gnu::noinline]] void PutFar(std::string_view text) {
    const Far far{static_cast<char*>(json_blocks::Take(text.size())), text.size()};
    std::memcpy(far.data, text.data(), text.size());
    std::memcpy(bytes_, &far, sizeof far);
    bytes_[kTag] = kFar;
  }
  void FreeFar() noexcept {
    if (!HoldsBlock()) return;
    const Far far = Outside();
    json_blocks::Give(far.data, far.size);
  }

  alignas(8) unsigned char bytes_[24];
};

}  // namespace zarn::io
