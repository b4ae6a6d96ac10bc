/*
 * Converts a locale file between its byte layout and a RegionTextFile, in both directions, and
 * builds such files from keys and texts. Parsing runs one Reader forward over the bytes and stops
 * at the first bad field, so the fields must be read in exactly the order in which
 * EncodeRegionTextFile writes them. The builder keeps its own running count of UTF-16 units,
 * because the ranges count units while the text is stored as UTF-8.
 */
#include "config/RegionTextFile.h"

#include "config/LittleEndian.h"
#include "config/Utf16Text.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Reads little-endian int32 values and byte runs, never past the end.
class Reader {
public:
  explicit Reader(std::string_view bytes) noexcept : bytes_(bytes) {}

  [[nodiscard]] std::size_t Position() const noexcept { return pos_; }
  // Cannot wrap below zero: pos_ moves only after a check that the bytes are there, so it never
  // exceeds the size.
  [[nodiscard]] std::size_t Remaining() const noexcept { return bytes_.size() - pos_; }

  bool Int32(std::int32_t& value) noexcept {
    if (Remaining() < 4) return false;
    value = little_endian::Load<std::int32_t>(reinterpret_cast<const std::byte*>(bytes_.data() + pos_));
    pos_ += 4;
    return true;
  }

  // A failed read leaves both the position and `out` as they were, so an error message gives the
  // byte where the field begins.
  bool Bytes(std::size_t count, std::string& out) {
    if (Remaining() < count) return false;
    out.assign(bytes_.substr(pos_, count));
    pos_ += count;
    return true;
  }

private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

void PutInt32(std::string& out, std::int32_t value) {
  std::byte le[4];
  little_endian::Store(le, value);
  out.append(reinterpret_cast<const char*>(le), sizeof le);
}

// The value is unsigned, so one upper bound is enough: 2147483647 passes and 2147483648 throws.
std::int32_t CheckedInt32(std::size_t value, const char* what) {
  if (value > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error(fmt::format("locale file: {} does not fit 32 bits", what));
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<RegionTextFile> ParseRegionTextFile(std::string_view bytes, std::string& error) {
  Reader in(bytes);
  auto fail = [&](std::string_view what) -> std::optional<RegionTextFile> {
    error = fmt::format("{} at byte {} of {}", what, in.Position(), bytes.size());
    return std::nullopt;
  };

  std::int32_t count = 0;
  if (!in.Int32(count)) return fail("no entry count");
  if (count < 0) return fail(fmt::format("negative entry count {}", count));
  // Every entry takes at least 12 bytes, which bounds what is worth reserving.
  RegionTextFile file;
  // The count is not yet proven here. A count of 1000000000 with 120 bytes left reserves room for
  // 10 entries, and the loop then fails at the first entry that is missing.
  file.entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), in.Remaining() / 12));
  for (std::int32_t e = 0; e < count; ++e) {
    RegionTextEntry entry;
    std::int32_t keyLength = 0;
    if (!in.Int32(keyLength)) return fail(fmt::format("entry {} of {} is missing", e, count));
    if (keyLength < 0) return fail(fmt::format("entry {} has a negative key length {}", e, keyLength));
    if (!in.Bytes(static_cast<std::size_t>(keyLength), entry.key))
      return fail(fmt::format("key of entry {} ({} bytes) runs past the end", e, keyLength));
    if (!in.Int32(entry.start) || !in.Int32(entry.length))
      return fail(fmt::format("range of entry {} is missing", e));
    if (entry.start < 0 || entry.length < 0)
      return fail(fmt::format("entry {} has a negative range ({}, {})", e, entry.start, entry.length));
    file.entries.push_back(std::move(entry));
  }
  std::int32_t textLength = 0;
  if (!in.Int32(textLength)) return fail("no text length");
  if (textLength < 0) return fail(fmt::format("negative text length {}", textLength));
  if (!in.Bytes(static_cast<std::size_t>(textLength), file.text))
    return fail(fmt::format("text of {} bytes runs past the end", textLength));
  return file;
}

std::string EncodeRegionTextFile(const RegionTextFile& file) {
  std::string out;
  PutInt32(out, CheckedInt32(file.entries.size(), "entry count"));
  for (const RegionTextEntry& entry : file.entries) {
    PutInt32(out, CheckedInt32(entry.key.size(), "key length"));
    out += entry.key;
    PutInt32(out, entry.start);
    PutInt32(out, entry.length);
  }
  PutInt32(out, CheckedInt32(file.text.size(), "text length"));
  out += file.text;
  return out;
}

RegionTextFileBuilder& RegionTextFileBuilder::Add(std::string key, std::string_view utf8Text) {
  // The units are counted by decoding: "né" is 3 bytes of UTF-8 but 2 units, so after it the next
  // text starts at 2, not 3.
  const std::size_t units = DecodeUtf8ToUtf16(utf8Text).size();
  // Checks the end of the new range before anything is changed, so a text that is too long throws
  // and leaves the builder as it was.
  CheckedInt32(units_ + units, "text end");
  file_.entries.push_back({std::move(key), CheckedInt32(units_, "text start"), CheckedInt32(units, "text length")});
  file_.text += utf8Text;
  units_ += units;
  return *this;
}
