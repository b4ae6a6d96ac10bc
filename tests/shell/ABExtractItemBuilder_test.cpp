/*
 * Builds mapper files byte by byte, reads them into tables from asset path to bundle name, and
 * checks which records are kept, skipped or refused. The hand-made bytes pin the file layout
 * without help from the writer. The later tests let the writer produce the bytes and read them
 * back, from memory and from disk, so that both sides must agree.
 */
#include "shell/ABExtractItemBuilder.h"

#include "../platform/io/TestSupport.h"
#include "platform/engine/Log.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <cstdint>
#include <initializer_list>

namespace {

using AssetBundleManagement::ABExtractItemBuilder;
using AssetBundleManagement::AssetMapper;
using ::testing::HasSubstr;
using zarn::engine::LogCapture;

// Little-endian, low byte first: 1000 (0x3e8) gives e8 03 00 00. The unsigned copy makes the
// shifts well defined for negative input; -1 gives four ff bytes.
std::string Int32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char((u >> 24) & 0xff)};
}

// A mapper file of the given text and records {key start, key length, value start, value length}.
std::string File(const std::string& text, std::initializer_list<std::array<std::int32_t, 4>> records,
                 std::optional<std::int32_t> declared = std::nullopt) {
  // A declared length replaces only the header, so a case can lie about the text size while text
  // and records stay intact.
  std::string out = Int32(declared.value_or(static_cast<std::int32_t>(text.size()))) + text;
  for (const auto& r : records)
    for (auto v : r) out += Int32(v);
  return out;
}

struct ReadCase {
  const char* what;
  std::string bytes;
  AssetMapper expected;
  bool logsError;
};

TEST(MapperFileTest, ReadsRecordsAndSkipsWhatDoesNotFit) {
  // Offsets: k1 at 0, bundlea at 2, k2 at 9, bundleb at 11, end at 18. A value {17, 2} would
  // therefore end at 19, one past the text.
  const std::string text = "k1bundleak2bundleb";
  // Bad ranges are dropped silently, while a bad header or a refused bundle name logs. Several
  // cases end with a valid record to show that reading goes on after a skipped one. The 0x7fffffff
  // entries catch a start plus length added in 32 bits, where the sum would wrap negative and pass
  // a bounds check.
  const ReadCase cases[] = {
      {"no text and no records", File("", {}), {}, false},
      {"two records", File(text, {{0, 2, 2, 7}, {9, 2, 11, 7}}), {{"k1", "bundlea"}, {"k2", "bundleb"}}, false},
      {"the later of two records of one key wins", File(text, {{0, 2, 2, 7}, {0, 2, 11, 7}}), {{"k1", "bundleb"}}, false},
      {"an empty key or value is skipped", File(text, {{0, 0, 2, 7}, {0, 2, 2, 0}, {9, 2, 11, 7}}), {{"k2", "bundleb"}}, false},
      {"ranges outside the text are skipped",
       File(text, {{-1, 2, 2, 7}, {0, 2, 17, 2}, {0, 2, 2, 0x7fffffff}, {0x7fffffff, 1, 2, 7}, {9, 2, 11, 7}}),
       {{"k2", "bundleb"}}, false},
      {"a trailing part shorter than a record is ignored", File(text, {{0, 2, 2, 7}}) + Int32(9) + Int32(2),
       {{"k1", "bundlea"}}, false},
      {"a negative text length", File(text, {{0, 2, 2, 7}}, -1), {}, true},
      {"a text longer than the file", File(text, {{0, 2, 2, 7}}, 1000), {}, true},
      {"a file shorter than its text length", std::string("\x01\x00", 2), {}, true},
      {"refused bundle names",
       File("kaa/../bk/abskc\\dkdok", {{0, 1, 1, 7}, {8, 1, 9, 4}, {13, 1, 14, 3}, {17, 2, 19, 2}}), {{"kd", "ok"}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_EQ(ABExtractItemBuilder::ReadAssetMapper(c.bytes, "test"), c.expected);
    EXPECT_EQ(!log.Lines().empty(), c.logsError);
  }
}

TEST(MapperFileTest, RangesCountUtf16UnitsAndWritingThenReadingGivesTheTableBack) {
  // "é" is one UTF-16 unit in two bytes; the emoji is two units in four bytes.
  const AssetMapper table = {{"Assets/ABOriginalResources/UI/héros.prefab", "ui/heroes"},
                             {"Assets/ABOriginalResources/UI/\xF0\x9F\x98\x80.png", "ui/emoji"},
                             {"Assets/ABOriginalResources/UI/plain.png", "ui/plain"}};
  const std::string bytes = ABExtractItemBuilder::WriteAssetMapper(table);
  // The records follow the text; the second record's value starts after the
  // first key (43 units: the é counts once) and its bundle name.
  const std::size_t textLength = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
  ASSERT_EQ(bytes.size(), 4 + textLength + 3 * 16);
  EXPECT_EQ(ABExtractItemBuilder::ReadAssetMapper(bytes, "test"), table);

  zarn::io::testing::TempFolder folder;
  const std::string path = (folder / "main_map").string();
  ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(table, path));
  EXPECT_EQ(ABExtractItemBuilder::BuildAssetMapper(path), table);
  LogCapture log;
  EXPECT_TRUE(ABExtractItemBuilder::BuildAssetMapper((folder / "none").string()).empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  // The spelling must match the logged message exactly.
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("is not exsit"));
}

TEST(MapperFileTest, AHundredThousandEntriesRoundTrip) {
  AssetMapper table;
  // The index in the file name keeps all keys distinct, while bundle names repeat: 1000 gives
  // folder 30 and hero/h0. Each 英雄 is two units in six bytes, so byte and unit offsets drift
  // further apart with every entry.
  for (int i = 0; i < 100000; ++i)
    table[fmt::format("Assets/ABOriginalResources/Hero/{}/英雄_{}.prefab", i % 97, i)] = fmt::format("hero/h{}", i % 500);
  zarn::io::testing::TempFolder folder;
  const std::string path = (folder / "main_map").string();
  ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(table, path));
  EXPECT_EQ(ABExtractItemBuilder::BuildAssetMapper(path), table);
}

TEST(MapperFileTest, SafeBundleNames) {
  for (const char* good : {"scenes/mainscene", "ui", "a.b/c-d_e"}) EXPECT_TRUE(ABExtractItemBuilder::IsSafeBundleName(good)) << good;
  // Covers the empty name, absolute and drive paths, backslashes, and empty, "." or ".." segments.
  // A dot inside a segment is fine, as "a.b/c-d_e" shows.
  for (const char* bad : {"", "/abs", "a/../b", "..", "a\\b", "c:/x", "a//b", "./a"})
    EXPECT_FALSE(ABExtractItemBuilder::IsSafeBundleName(bad)) << bad;
}

}  // namespace
