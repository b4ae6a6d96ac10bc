#pragma once
// Conversions between UTF-8 and the UTF-16 in which the text ranges of table
// files and asset mapper files are counted.
#include <string>
#include <string_view>

namespace zarn::io {

// Decodes UTF-8. Each malformed sequence (a maximal ill-formed subpart, as the
// Unicode standard recommends) becomes one U+FFFD; a byte-order mark is kept
// as the character U+FEFF.
[[nodiscard]] std::u16string DecodeUtf8ToUtf16(std::string_view utf8);
// The same decoding into `out`, which has room for utf8.size() code units (never
// more are written); returns the number written. Takes nothing from the heap.
std::size_t DecodeUtf8ToUtf16(std::string_view utf8, char16_t* out) noexcept;

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string EncodeUtf16ToUtf8(std::u16string_view utf16);

// The number of UTF-16 code units of a valid UTF-8 text.
[[nodiscard]] std::size_t Utf16Length(std::string_view utf8) noexcept;

}  // namespace zarn::io
