/*
 * Checks the loader that maps text keys to ranges of one long text, together with the encoder,
 * parser and builder of its file format. Starts and lengths count UTF-16 code units although the
 * strings are UTF-8, which is why several tests use characters of more than one byte. Structural
 * errors make a load fail and leave the earlier texts in place, whereas a range past the end of
 * the text is noticed only when its key is looked up. That look-up gives an empty string and
 * writes false through the callback, at most once per load.
 */
#include "config/RegionTextLoader.h"

#include "config/RegionTextFile.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zarn::engine::LogCapture;

// A folder of its own for the running test, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           (std::string("zarn_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// A loader whose settings-store writes are recorded.
struct RecordingLoader {
  // Declared before the loader because the callback appends to it. A vector records how often the
  // flag was written as well as its values.
  std::vector<bool> flagWrites;
  RegionTextLoader loader{[this](bool downloaded) { flagWrites.push_back(downloaded); }};
};

// Takes the entries as given, so a test can set ranges that do not fit the text;
// RegionTextFileBuilder works them out itself.
std::string FileOf(std::vector<RegionTextEntry> entries, std::string text) {
  return EncodeRegionTextFile({std::move(entries), std::move(text)});
}

// Little-endian int32 values, for files that the encoder cannot make.
std::string Ints(std::initializer_list<std::int32_t> values) {
  // 1000000 is 0x000F4240 and becomes the bytes 40 42 0F 00. The cast to unsigned comes before the
  // shift, and -1 gives four FF bytes.
  std::string out;
  for (std::int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  return out;
}

TEST(RegionTextLoader, FindsTheTextsOfKeysAndNothingForOthers) {
  RecordingLoader t;
  RegionTextFileBuilder builder;
  // The starts are 0, 2 and 17: the second text has 12 units up to the emoji, 2 for the emoji and
  // 1 for the exclamation mark. Counting the emoji once would shift "after" by one.
  builder.Add("ui_button_ok", "OK").Add("ui_button_retry", "Wiederholen \xF0\x9F\x98\x80!").Add("after", "\xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(t.loader.LoadBytes(builder.Bytes(), "de.bbb"));
  EXPECT_EQ(t.loader.Count(), 3u);
  EXPECT_EQ(t.loader.GetDescripton("ui_button_ok"), "OK");
  // The emoji takes two UTF-16 code units; the range of the next text counts them.
  EXPECT_EQ(t.loader.GetDescripton("ui_button_retry"), "Wiederholen \xF0\x9F\x98\x80!");
  EXPECT_EQ(t.loader.GetDescripton("after"), "\xC3\xA9t\xC3\xA9");
  // An unknown key is an ordinary miss: the result is empty and the file is not marked as
  // outdated.
  EXPECT_EQ(t.loader.GetDescripton("ui_button_cancel"), "");
  EXPECT_EQ(t.loader.GetDescripton(""), "");
  EXPECT_TRUE(t.flagWrites.empty());
}

TEST(RegionTextLoader, GivesNothingBeforeAnyLoad) {
  RecordingLoader t;
  EXPECT_EQ(t.loader.GetDescripton("ui_button_ok"), "");
  EXPECT_TRUE(t.flagWrites.empty());
}

TEST(RegionTextLoader, RangesAgainstTheEndOfTheText) {
  struct Case {
    const char* name;
    RegionTextEntry entry;
    std::string expected;
    bool marksOutdated;
  };
  const std::string text = "abcdef";  // six code units
  // A range fits when start + length is at most 6. So 6 + 0 is still inside, while 7 + 0 is
  // outside even though it covers no text.
  const std::vector<Case> cases = {
      {"inside", {"k", 1, 3}, "bcd", false},
      {"ends exactly at the end", {"k", 2, 4}, "cdef", false},
      {"whole text", {"k", 0, 6}, "abcdef", false},
      {"length 0", {"k", 3, 0}, "", false},
      {"length 0 at the end", {"k", 6, 0}, "", false},
      {"one past the end", {"k", 2, 5}, "", true},
      {"starts past the end", {"k", 7, 0}, "", true},
      // start + length overflows 32 bits: still past the end, never wrapped around.
      {"sum beyond 32 bits", {"k", 0x7FFFFFFF, 0x7FFFFFFF}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLoader t;
    // The load succeeds even for a range that does not fit; only the look-up below finds out.
    ASSERT_TRUE(t.loader.LoadBytes(FileOf({c.entry}, text), "en.bbb"));
    EXPECT_EQ(t.loader.GetDescripton("k"), c.expected);
    EXPECT_EQ(t.flagWrites, c.marksOutdated ? std::vector<bool>{false} : std::vector<bool>{});
  }
}

TEST(RegionTextLoader, MarksTheFileOutdatedOncePerLoad) {
  RecordingLoader t;
  // The text has three units, so 0 + 9 and 5 + 5 are both past the end while "ok" fits and stays
  // readable.
  const std::string file = FileOf({{"a", 0, 9}, {"b", 5, 5}, {"ok", 0, 2}}, "abc");
  ASSERT_TRUE(t.loader.LoadBytes(file, "en.bbb"));
  EXPECT_EQ(t.loader.GetDescripton("a"), "");
  EXPECT_EQ(t.loader.GetDescripton("b"), "");
  EXPECT_EQ(t.loader.GetDescripton("a"), "");
  EXPECT_EQ(t.loader.GetDescripton("ok"), "ab");
  EXPECT_EQ(t.flagWrites.size(), 1u);
  // Loading again, even the same bytes, allows one more write of the flag.
  ASSERT_TRUE(t.loader.LoadBytes(file, "en.bbb"));
  EXPECT_EQ(t.loader.GetDescripton("b"), "");
  EXPECT_EQ(t.flagWrites, (std::vector<bool>{false, false}));
}

TEST(RegionTextLoader, TheFirstEntryOfAKeyWins) {
  RecordingLoader t;
  ASSERT_TRUE(t.loader.LoadBytes(FileOf({{"ui_button_ok", 0, 2}, {"ui_button_ok", 2, 4}}, "OKokay"), "en.bbb"));
  EXPECT_EQ(t.loader.GetDescripton("ui_button_ok"), "OK");
  // Count gives the number of distinct keys, not of entries in the file.
  EXPECT_EQ(t.loader.Count(), 1u);
}

TEST(RegionTextLoader, AFileWithoutEntriesStillReadsItsText) {
  RecordingLoader t;
  ASSERT_TRUE(t.loader.LoadBytes(FileOf({{"old", 0, 3}}, "old"), "old.bbb"));
  // A count of zero is valid. The load still replaces the old keys, so "old" no longer finds
  // anything.
  ASSERT_TRUE(t.loader.LoadBytes(FileOf({}, "unused text"), "en.bbb"));
  EXPECT_EQ(t.loader.Count(), 0u);
  EXPECT_EQ(t.loader.GetDescripton("old"), "");
}

TEST(RegionTextLoader, MalformedUtf8CountsOneCodeUnitPerReplacement) {
  // The literals below are split because b and c are hex digits and would otherwise be read as
  // part of the escape before them.
  RecordingLoader t;
  // "a", a lone continuation byte, "b", a truncated 3-byte sequence, "c".
  ASSERT_TRUE(t.loader.LoadBytes(FileOf({{"all", 0, 5}, {"c", 4, 1}}, "a\x80" "b\xE2\x82" "c"), "en.bbb"));
  // The units are a, replacement, b, replacement, c. The two bytes of the cut sequence give one
  // replacement together, which puts "c" at 4.
  EXPECT_EQ(t.loader.GetDescripton("all"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
  EXPECT_EQ(t.loader.GetDescripton("c"), "c");
}

TEST(RegionTextLoader, RejectsAFileTruncatedAtAnyOffsetAndKeepsTheTextsLoadedBefore) {
  RecordingLoader t;
  ASSERT_TRUE(t.loader.LoadBytes(RegionTextFileBuilder().Add("ui_button_ok", "OK").Bytes(), "old.bbb"));
  const std::string file = RegionTextFileBuilder().Add("ui_button_ok", "Okay").Add("ui_button_retry", "Again").Bytes();
  // Starts with an empty input and ends one byte short of the whole file.
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    LogCapture log;
    EXPECT_FALSE(t.loader.LoadBytes(std::string_view(file).substr(0, size), "cut.bbb"));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "cut.bbb"));
    // Nothing from a cut file may show through, not even an entry that was complete before the
    // cut.
    EXPECT_EQ(t.loader.GetDescripton("ui_button_ok"), "OK");
    EXPECT_EQ(t.loader.GetDescripton("ui_button_retry"), "");
  }
  // The whole file loads, so the failures above were caused by the cuts alone.
  EXPECT_TRUE(t.loader.LoadBytes(file, "whole.bbb"));
  EXPECT_EQ(t.loader.GetDescripton("ui_button_ok"), "Okay");
  EXPECT_TRUE(t.flagWrites.empty());
}

TEST(RegionTextLoader, RejectsInconsistentCounts) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The layout is the entry count, then per entry the key length, key bytes, start and length, and
  // finally the text length and text bytes. Each case breaks one number. Counts and lengths have
  // to be checked against the bytes that are left before they are used.
  const std::vector<Case> cases = {
      {"negative count", Ints({-1, 0})},
      {"count past the end", Ints({1000000, 0})},
      {"largest count", Ints({0x7FFFFFFF, 1}) + "k" + Ints({0, 0, 0})},
      {"negative key length", Ints({1, -4}) + "abcd" + Ints({0, 0, 0})},
      {"key length past the end", Ints({1, 0x7FFFFFFF}) + "k" + Ints({0, 0, 0})},
      {"negative start", Ints({1, 1}) + "k" + Ints({-1, 1, 1}) + "x"},
      {"negative length", Ints({1, 1}) + "k" + Ints({0, -1, 1}) + "x"},
      {"negative text length", Ints({0, -1})},
      {"text length past the end", Ints({0, 5}) + "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLoader t;
    ASSERT_TRUE(t.loader.LoadBytes(FileOf({{"kept", 0, 4}}, "kept"), "old.bbb"));
    LogCapture log;
    EXPECT_FALSE(t.loader.LoadBytes(c.bytes, "bad.bbb"));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "bad.bbb"));
    EXPECT_EQ(t.loader.GetDescripton("kept"), "kept");
  }
}

TEST(RegionTextLoader, LoadsFilesAndKeepsTheTextsWhenAFileIsMissing) {
  const TempFolder temp;
  const auto& folder = temp.path;
  const auto path = folder / "en_us.bbb";
  {
    // The inner block closes the stream, so the bytes are on disk before LoadFile opens the path.
    // Binary mode keeps them unchanged.
    std::ofstream out(path, std::ios::binary);
    out << RegionTextFileBuilder().Add("ui_button_retry", "Retry").Bytes();
  }
  RecordingLoader t;
  ASSERT_TRUE(t.loader.LoadFile(path.string()));
  EXPECT_EQ(t.loader.GetDescripton("ui_button_retry"), "Retry");

  LogCapture log;
  EXPECT_FALSE(t.loader.LoadFile((folder / "kr.bbb").string()));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "kr.bbb"));
  EXPECT_EQ(t.loader.GetDescripton("ui_button_retry"), "Retry");
}

TEST(RegionTextFile, EncodingAndParsingAreInverse) {
  // Holds an empty key, a repeated key and a range past the end, since 2 + 7 exceeds the four
  // units of the text. The parser must hand all of them back; duplicates and ranges are dealt with
  // by the loader.
  const RegionTextFile file{{{"a", 0, 1}, {"", 1, 0}, {"a", 2, 7}, {"\xC3\xA9", 1, 1}}, "x\xE2\x82\xAC\x01y"};
  std::string error;
  const auto parsed = ParseRegionTextFile(EncodeRegionTextFile(file), error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->entries, file.entries);
  EXPECT_EQ(parsed->text, file.text);
}

TEST(RegionTextFile, TheBuilderCountsUtf16CodeUnits) {
  RegionTextFileBuilder builder;
  // The emoji has 4 bytes but 2 units, and the euro sign has 3 bytes but 1 unit. "two" therefore
  // starts at 2 and "three" at 3.
  builder.Add("one", "\xF0\x9F\x98\x80").Add("two", "\xE2\x82\xAC").Add("three", "");
  EXPECT_EQ(builder.File().entries, (std::vector<RegionTextEntry>{{"one", 0, 2}, {"two", 2, 1}, {"three", 3, 0}}));
}

}  // namespace
