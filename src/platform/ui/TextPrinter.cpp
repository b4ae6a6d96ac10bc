/*
 * Lays out UTF-8 text in two passes. Print first splits the text into lines of glyphs, skipping
 * markup and wrapping at the maximum width, then drops the lines beyond the limits and turns the
 * rest into positions and byte indices. MarkupLength and Decode tell it how far to step at each
 * offset, and other code can use them to walk a text by the same rules.
 */
#include "platform/ui/TextPrinter.h"

#include <algorithm>

namespace zarn::ui {

namespace {

bool IsHex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One character placed on a line: `index` and `next` are the byte offsets where it starts and
// ends, so markup after it is not counted in `next`.
struct Glyph {
  std::size_t index;
  std::size_t next;
  float advance;
  bool blank;
  bool newline;
};

}  // namespace

std::size_t TextPrinter::MarkupLength(std::string_view text, std::size_t at) noexcept {
  if (at >= text.size() || text[at] != '[') return 0;
  const auto close = text.find(']', at + 1);
  if (close == std::string_view::npos) return 0;
  const auto code = text.substr(at + 1, close - at - 1);
  const std::size_t length = close - at + 1;
  static constexpr std::string_view kCodes[] = {"-", "b", "/b", "i", "/i", "u", "/u", "s", "/s",
                                                "sub", "/sub", "sup", "/sup", "c", "/c", "/url"};
  for (auto known : kCodes) {
    if (code == known) return length;
  }
  // The address must not be empty: "[url=]" stays plain text.
  if (code.size() > 4 && code.substr(0, 4) == "url=") return length;
  if ((code.size() == 6 || code.size() == 8) && std::all_of(code.begin(), code.end(), IsHex)) return length;
  return 0;
}

std::string TextPrinter::StripMarkup(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const auto n = MarkupLength(text, i)) {
      i += n;
      continue;
    }
    out += text[i++];
  }
  return out;
}

bool TextPrinter::IsWide(char32_t c) noexcept {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

char32_t TextPrinter::Decode(std::string_view text, std::size_t at, std::size_t& length) noexcept {
  const auto b0 = static_cast<unsigned char>(text[at]);
  // Stays 1 on each failure below, so a caller stepping by `length` moves on by one byte and tries
  // again.
  length = 1;
  if (b0 < 0x80) return b0;
  std::size_t n = b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  // Bytes from 0xF8 up fall into the three-byte case above and are turned away here. Continuation
  // bytes and 0xC0, 0xC1 already gave 0.
  if (b0 >= 0xF8) n = 0;
  if (n == 0 || at + n > text.size()) return 0xFFFD;
  // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t c = b0 & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  length = n;
  return c;
}

PrintedText TextPrinter::Print(std::string_view text, const PrintSettings& s) {
  const int fontSize = std::max(s.fontSize, 1);
  // Starts with one line, so an empty text still counts as one line, fontSize high.
  std::vector<std::vector<Glyph>> lines(1);
  float lineWidth = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    if (s.encoding) {
      if (const auto n = MarkupLength(text, at)) {
        at += n;
        continue;
      }
    }
    std::size_t length = 1;
    const char32_t c = Decode(text, at, length);
    const std::size_t next = at + length;
    if (c == '\r') {
      at = next;
      continue;
    }
    if (c == '\n') {
      lines.back().push_back({at, next, 0.0f, false, true});
      lines.emplace_back();
      lineWidth = 0.0f;
      at = next;
      continue;
    }
    const bool blank = c == ' ' || c == '\t' || c == 0x3000;
    const float advance = (IsWide(c) ? static_cast<float>(fontSize) : fontSize / 2.0f) + static_cast<float>(s.spacingX);
    auto& line = lines.back();
    // An empty line takes any character, however wide, so wrapping cannot loop; the small
    // tolerance keeps rounding from breaking a line that just fits.
    if (s.maxWidth > 0.0f && !line.empty() && lineWidth + advance > s.maxWidth + 1e-4f) {
      std::vector<Glyph> moved;
      if (!blank) {
        const auto lastBlank = std::find_if(line.rbegin(), line.rend(), [](const Glyph& g) { return g.blank; });
        if (lastBlank != line.rend()) {
          // At font size 16 and width 32, "ab cd" overflows at "d": "c" moves down, "ab " stays,
          // and "d" joins "c". If the blank is the line's last glyph, nothing moves.
          const auto from = lastBlank.base();  // first glyph of the word
          moved.assign(from, line.end());
          line.erase(from, line.end());
        }
      }
      // `line` may dangle after this push, so the word has to be cut from it before.
      lines.push_back(std::move(moved));
      lineWidth = 0.0f;
      for (const Glyph& g : lines.back()) lineWidth += g.advance;
    }
    lines.back().push_back({at, next, advance, blank, false});
    lineWidth += advance;
    at = next;
  }

  PrintedText out;
  const float lineStep = static_cast<float>(fontSize + s.spacingY);
  std::size_t kept = lines.size();
  if (s.maxLines > 0) kept = std::min<std::size_t>(kept, static_cast<std::size_t>(s.maxLines));
  if (s.maxHeight > 0.0f) {
    // n lines need n x fontSize + (n - 1) x spacingY, so adding one spacingY makes the division
    // exact: size 16, spacing 4 and height 36 give 40 / 20 = 2 lines.
    const auto fitting = static_cast<std::size_t>(std::max(0.0f, (s.maxHeight + s.spacingY + 1e-4f) / lineStep));
    kept = std::min(kept, fitting);
  }
  out.fits = kept == lines.size();
  out.lineCount = static_cast<int>(kept);
  out.end = out.fits ? text.size() : 0;
  for (std::size_t i = 0; i < kept; ++i) {
    const float y = -fontSize / 2.0f - static_cast<float>(i) * lineStep;
    float x = 0.0f;
    for (const Glyph& g : lines[i]) {
      if (g.newline) {
        out.positions.push_back({x, y, 0});
        out.indices.push_back(static_cast<int>(g.index));
      } else {
        out.positions.push_back({x, y, 0});
        out.indices.push_back(static_cast<int>(g.index));
        x += g.advance;
        out.positions.push_back({x, y, 0});
        out.indices.push_back(static_cast<int>(g.next));
      }
      // Ends as the offset after the last glyph kept, or stays 0 when no line is kept.
      if (!out.fits) out.end = g.next;
    }
    out.width = std::max(out.width, x);
  }
  // The check keeps the unsigned kept - 1 from wrapping at zero.
  if (kept > 0) out.height = static_cast<float>(kept) * fontSize + static_cast<float>(kept - 1) * s.spacingY;
  return out;
}

}  // namespace zarn::ui
