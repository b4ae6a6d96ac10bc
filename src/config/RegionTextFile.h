#pragma once
// The locale text file: one language's texts in one UTF-8 text, and per key the
// range of its text in that text, counted in UTF-16 code units of the decoded
// text. Layout (little-endian int32 throughout):
//
//   count, then count entries of { keyLength, key (UTF-8), start, length },
//   then textLength and textLength bytes of UTF-8 text.
//
// The parser checks every length against the bytes that remain, so a truncated
// download is rejected instead of being read past its end. A range that points
// past the end of the text is left for the lookup to notice: it is how an
// outdated file shows itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegionTextEntry {
  std::string key;
  std::int32_t start = 0;   // first UTF-16 code unit of the key's text
  std::int32_t length = 0;  // its length in UTF-16 code units

  friend bool operator==(const RegionTextEntry&, const RegionTextEntry&) = default;
};

struct RegionTextFile {
  std::vector<RegionTextEntry> entries;  // in file order; duplicate keys kept
  std::string text;                      // UTF-8, exactly as stored
};

// Parses the bytes of a locale file. Fails with the reason in `error` when the
// bytes end before the counts say, or a count, key length, start or length is
// negative. Bytes after the text are ignored.
[[nodiscard]] std::optional<RegionTextFile> ParseRegionTextFile(std::string_view bytes, std::string& error);

// The bytes of a locale file: the inverse of ParseRegionTextFile.
[[nodiscard]] std::string EncodeRegionTextFile(const RegionTextFile& file);

// Makes a locale file from keys and texts: each text is appended to the one
// text and its entry gets the range it occupies there.
class RegionTextFileBuilder {
public:
  RegionTextFileBuilder& Add(std::string key, std::string_view utf8Text);
  [[nodiscard]] const RegionTextFile& File() const noexcept { return file_; }
  [[nodiscard]] std::string Bytes() const { return EncodeRegionTextFile(file_); }

private:
  RegionTextFile file_;
  std::size_t units_ = 0;  // UTF-16 length of the text so far
};
