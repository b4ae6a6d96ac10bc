#include "net/data/KeyPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZarnGamePlay::KeyPathError;
using ZarnGamePlay::KeyPathSplitter;

namespace {

std::vector<std::string> Parts(std::string_view path) {
  static KeyPathSplitter splitter;
  const auto parts = splitter.Split(path);
  return {parts.begin(), parts.end()};
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

TEST(KeyPath, PathsSplitIntoTheirKeys) {
  const struct {
    std::string path;
    std::vector<std::string> parts;
  } cases[] = {
      {"player_info", {"player_info"}},
      {"player_info&&level", {"player_info", "level"}},
      {"a&&b", {"a", "b"}},                      // one character after the last separator
      {"player_info&&level&&", {"player_info", "level"}},  // a closing separator is dropped
      {"a&&&&b", {"a", "", "b"}},                // two separators pass through the empty key
      {"&&&&", {"", ""}},
      {"&&", {""}},
      {"&", {"&"}},                              // a single "&" is an ordinary character
      {"a&b&&c", {"a&b", "c"}},
      {"a&&&", {"a", "&"}},
      {"", {""}},
      {"héros&&niveau", {"héros", "niveau"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parts(c.path), c.parts) << c.path;
}

TEST(KeyPath, LimitsAreCountedInUtf16UnitsAndParts) {
  // "é" is two bytes of UTF-8 but one UTF-16 unit; "𝄞" is four bytes and two units.
  const struct {
    std::string path;
    bool fits;
  } cases[] = {
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {Repeat("é", 128), true},
      {Repeat("é", 129), false},
      {Repeat("𝄞", 64), true},
      {Repeat("𝄞", 64) + "a", false},
      {"k" + Repeat("&&k", 14), true},   // 15 parts
      {"k" + Repeat("&&k", 15), false},  // 16 parts
  };
  for (const auto& c : cases) {
    if (c.fits) EXPECT_NO_THROW(Parts(c.path)) << c.path.size();
    else EXPECT_THROW(Parts(c.path), KeyPathError) << c.path.size();
  }
}
