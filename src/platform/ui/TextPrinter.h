#pragma once
// The deterministic text printer that lays out label text. It stands in for a
// font renderer with one fixed rule, so that sizes, wraps and character
// positions are the same on every machine:
//
// - Text is UTF-8; every index below is a byte offset into the text given.
// - With markup on, the toolkit's inline codes take no room and get no
//   position: colours "[rrggbb]" and "[rrggbbaa]" (hex digits) and "[-]" (back
//   to the colour before), "[b]" "[/b]" bold, "[i]" "[/i]" italic, "[u]" "[/u]"
//   underline, "[s]" "[/s]" strike-through, "[sub]" "[/sub]", "[sup]" "[/sup]",
//   "[c]" "[/c]" (ignore colours), "[url=...]" "[/url]". Any other bracket is
//   plain text.
// - Every other character except "\n" and "\r" is printable and advances by
//   fontSize / 2 + spacingX units; a wide character (CJK ideographs and
//   symbols, kana, Hangul, full-width forms: U+1100-115F, U+2E80-A4CF,
//   U+AC00-D7A3, U+F900-FAFF, U+FE30-FE4F, U+FF00-FF60, U+FFE0-FFE6 and
//   U+20000 up) by fontSize + spacingX. "\r" takes no room.
// - "\n" ends a line. With a maximum width, a character that would carry the
//   line past it starts a new line; when that character is not a blank (a
//   space, a tab or U+3000) and the line holds a blank before the word it
//   belongs to, the whole word moves down instead (the blank stays at the end
//   of the upper line). A character
//   wider than the whole width still gets a line of its own.
// - A line is fontSize high; lines are spacingY apart. The printed width is
//   that of the widest line, the height n x fontSize + (n - 1) x spacingY.
// - Positions are in the text's own space: x from 0 at the left edge, y the
//   middle of the line, -fontSize / 2 - i x (fontSize + spacingY) on line i
//   (0 at the top), z 0. Each printable character gives its left edge with its
//   own index, then its right edge with the index of the character after it;
//   a "\n" gives one position, at the end of the line it ends, with its index.
// - With a height limit or a line limit, lines that do not fit are left out;
//   `end` is then the index where printing stopped.
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {

struct PrintSettings {
  int fontSize = 16;
  int spacingX = 0;
  int spacingY = 0;
  bool encoding = true;   // markup understood
  float maxWidth = 0.0f;  // 0: lines break only at "\n"
  float maxHeight = 0.0f; // 0: no limit
  int maxLines = 0;       // 0: no limit
};

struct PrintedText {
  float width = 0.0f;
  float height = 0.0f;
  int lineCount = 0;
  std::size_t end = 0;  // index after the last character printed
  bool fits = true;     // every character was printed
  std::vector<engine::Vector3> positions;
  std::vector<int> indices;
};

class TextPrinter {
public:
  [[nodiscard]] static PrintedText Print(std::string_view text, const PrintSettings& settings);
  // Length of the markup code that starts at `at`, or 0 when none does.
  [[nodiscard]] static std::size_t MarkupLength(std::string_view text, std::size_t at) noexcept;
  // The text without its markup codes.
  [[nodiscard]] static std::string StripMarkup(std::string_view text);
  [[nodiscard]] static bool IsWide(char32_t c) noexcept;
  // Decodes the code point at `at` and its byte length (a broken sequence is
  // one byte, taken as U+FFFD).
  [[nodiscard]] static char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) noexcept;
};

}  // namespace zarn::ui
