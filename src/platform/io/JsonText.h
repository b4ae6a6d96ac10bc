#pragma once
// A member key or text value of a shared-node tree, in 24 bytes: a text of up
// to kInline bytes (nearly every key, and most texts of a push) is kept inside,
// a longer one in a single block of the JSON free lists. A std::string in a
// Json value costs a block for the value and, past 15 bytes, one more for the
// text; a parsed tree's keys and texts cost none, or one.
#include "platform/io/JsonAllocator.h"

#include <cstddef>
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
    std::memcpy(bytes_, text.data(), text.size());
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
