/*
 * Converts between the asset-to-bundle table and its binary mapper file. Reading goes from the
 * path to the bytes, then to the text block and the fixed-size records that cut keys and values
 * out of it; each bundle name is checked before it enters the table. Writing builds text and
 * records side by side and hands the finished bytes to an atomic replace. Text is stored as UTF-8
 * but addressed in UTF-16 code units, so both directions have to convert between the two counts.
 */
#include "shell/ABExtractItemBuilder.h"

#include "platform/engine/Log.h"
#include "platform/engine/detail/PlainName.h"
#include "platform/io/Files.h"
#include "platform/io/Utf16Text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace AssetBundleManagement {
namespace {

using zarn::engine::Log;

// Four int32 fields: key start, key length, value start, value length.
constexpr std::size_t kRecordSize = 16;

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters.
// Bytes 01 02 00 00 give 513; a last byte of 0x80 or more gives a negative number, which the
// callers test for.
std::int32_t ReadInt32(const unsigned char* p) noexcept {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}

// The inverse of ReadInt32: 513 is written as 01 02 00 00.
void AppendInt32(std::string& out, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

bool IsAscii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text of a range, or empty when it does not lie inside the text.
class TextBlock {
public:
  // In pure ASCII a byte offset equals a UTF-16 offset, so the text is used as it is; other text
  // is decoded once here, not for each record. Only a view is kept, so the caller's bytes must
  // outlive this object.
  explicit TextBlock(std::string_view utf8) : ascii_(IsAscii(utf8)), utf8_(utf8) {
    if (!ascii_) utf16_ = zarn::io::DecodeUtf8ToUtf16(utf8);
  }
  [[nodiscard]] std::string Range(std::int32_t start, std::int32_t length) const {
    const std::size_t size = ascii_ ? utf8_.size() : utf16_.size();
    // The length is compared with what remains after start, so the sum of two large values from
    // the file cannot overflow. With size 10 and start 8, length 2 fits and length 3 gives an
    // empty string.
    if (start < 0 || length <= 0 || static_cast<std::size_t>(start) > size ||
        static_cast<std::size_t>(length) > size - static_cast<std::size_t>(start)) {
      return {};
    }
    if (ascii_) return std::string(utf8_.substr(start, length));
    return zarn::io::EncodeUtf16ToUtf8(std::u16string_view(utf16_).substr(start, length));
  }

private:
  bool ascii_;
  std::string_view utf8_;
  std::u16string utf16_;
};

}  // namespace

bool ABExtractItemBuilder::IsSafeBundleName(std::string_view name) noexcept {
  return zarn::engine::detail::IsPlainRelativeName(name);
}

AssetMapper ABExtractItemBuilder::BuildAssetMapper(const std::string& path) {
  if (!zarn::io::Files::IsFile(path)) {
    Log::Error("\"{0}\" is not exsit", path);
    return {};
  }
  auto bytes = zarn::io::Files::ReadText(path);
  if (!bytes) {
    Log::Error("cannot read the mapper file \"{}\": {}", path, bytes.error().message);
    return {};
  }
  return ReadAssetMapper(*bytes, path);
}

AssetMapper ABExtractItemBuilder::ReadAssetMapper(std::string_view bytes, std::string_view origin) {
  AssetMapper table;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 4) {
    Log::Error("the mapper file \"{}\" is too short for its text length", origin);
    return table;
  }
  const std::int32_t n = ReadInt32(data);
  // The subtraction cannot wrap, because files under 4 bytes have already returned.
  if (n < 0 || static_cast<std::size_t>(n) > bytes.size() - 4) {
    Log::Error("the mapper file \"{}\" declares a text of {} bytes, but holds {}", origin, n, bytes.size() - 4);
    return table;
  }
  const TextBlock text(bytes.substr(4, n));
  std::size_t refused = 0;
  // The step is taken only when a whole record was left, so at never passes the end. In a 50-byte
  // file with N = 10, records start at 14 and 30, and the last 4 bytes are ignored.
  for (std::size_t at = 4 + static_cast<std::size_t>(n); bytes.size() - at >= kRecordSize; at += kRecordSize) {
    const unsigned char* r = data + at;
    std::string key = text.Range(ReadInt32(r), ReadInt32(r + 4));
    std::string value = text.Range(ReadInt32(r + 8), ReadInt32(r + 12));
    if (key.empty() || value.empty()) continue;
    if (!IsSafeBundleName(value)) {
      // Only the first refusal is logged in detail; the total follows after the loop, so a bad
      // file cannot flood the log.
      if (refused++ == 0) Log::Error("the mapper file \"{}\" maps '{}' to the refused bundle name '{}'", origin, key, value);
      continue;
    }
    table.insert_or_assign(std::move(key), std::move(value));
  }
  if (refused > 1) Log::Error("the mapper file \"{}\" holds {} refused bundle names in all", origin, refused);
  return table;
}

std::string ABExtractItemBuilder::WriteAssetMapper(const AssetMapper& table) {
  std::string text;
  std::string records;
  records.reserve(table.size() * kRecordSize);
  std::int64_t units = 0;
  for (const auto& [key, value] : table) {
    for (const std::string* part : {&key, &value}) {
      // Record positions count UTF-16 units while the leading length counts bytes. Key "a" with
      // value "é" gives the record {0, 1, 1, 1} and a text of 3 bytes.
      const auto length = static_cast<std::int64_t>(zarn::io::Utf16Length(*part));
      AppendInt32(records, units);
      AppendInt32(records, length);
      units += length;
      text += *part;
    }
  }
  // Checking the byte size also covers the starts and lengths, since UTF-8 text never has more
  // UTF-16 units than bytes.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("the mapper table is too large for a mapper file");
  std::string out;
  out.reserve(4 + text.size() + records.size());
  AppendInt32(out, static_cast<std::int64_t>(text.size()));
  out += text;
  out += records;
  return out;
}

bool ABExtractItemBuilder::BuildMapperFile(const AssetMapper& table, const std::string& outputPath) {
  std::string bytes;
  try {
    bytes = WriteAssetMapper(table);
  } catch (const std::length_error& e) {
    Log::Error("cannot write the mapper file \"{}\": {}", outputPath, e.what());
    return false;
  }
  auto status = zarn::io::Files::ReplaceAtomically(outputPath, zarn::io::AsBytes(bytes));
  if (!status) {
    Log::Error("cannot write the mapper file \"{}\": {}", outputPath, status.error().message);
    return false;
  }
  return true;
}

}  // namespace AssetBundleManagement
