#include "platform/io/Utf16Text.h"

#include <cstdint>
#include <cstring>

namespace zarn::io {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The byte range allowed for the second byte after a lead byte; later
// continuation bytes are always 0x80..0xBF.
struct LeadInfo {
  int length;           // total sequence length, 0 for a byte that cannot lead
  unsigned char low;    // second byte's range
  unsigned char high;
};

constexpr LeadInfo Lead(unsigned char b) noexcept {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};  // up to U+10FFFF
  return {0, 0, 0};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string DecodeUtf8ToUtf16(std::string_view utf8) {
  // Never more code units than bytes: write into a buffer of that size.
  std::u16string out(utf8.size(), u'\0');
  out.resize(DecodeUtf8ToUtf16(utf8, out.data()));
  return out;
}

std::size_t DecodeUtf8ToUtf16(std::string_view utf8, char16_t* out) noexcept {
  char16_t* to = out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    // Runs of ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t block;
      std::memcpy(&block, p, sizeof block);
      if (block & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) to[k] = static_cast<char16_t>(p[k]);
      p += 8;
      to += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      *to++ = static_cast<char16_t>(b);
      ++p;
      continue;
    }
    const LeadInfo lead = Lead(b);
    if (lead.length == 0) {
      *to++ = kReplacement;
      ++p;
      continue;
    }
    char32_t c = b & (0xFF >> (lead.length + 1));
    int taken = 1;
    // Take continuation bytes while they are valid; the first invalid one ends
    // the ill-formed subpart and starts the next sequence.
    while (taken < lead.length && p + taken < end) {
      const unsigned char next = p[taken];
      const unsigned char low = taken == 1 ? lead.low : 0x80;
      const unsigned char high = taken == 1 ? lead.high : 0xBF;
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
      ++taken;
    }
    p += taken;
    if (taken < lead.length) {
      *to++ = kReplacement;
    } else if (c < 0x10000) {
      *to++ = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return static_cast<std::size_t>(to - out);
}

std::string EncodeUtf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    const char16_t u = utf16[at];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u >= 0xD800 && u <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[at + 1] - 0xDC00));
      ++at;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) noexcept {
  std::size_t units = 0;
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b & 0xC0) != 0x80) ++units;  // a lead or ASCII byte starts a character
    if (b >= 0xF0) ++units;           // four-byte sequences need a surrogate pair
  }
  return units;
}

}  // namespace zarn::io
