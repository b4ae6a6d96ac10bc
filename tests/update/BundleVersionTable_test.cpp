/*
 * Checks how the bundle version table reads its JSON text, writes it back and merges a newer table
 * into itself. Two helpers carry most tests: one parses text into a table, the other flattens a
 * table into name and version pairs, so that a single comparison covers names, versions and order.
 * The refusal cases call the parser directly because they need its error. Only the test for
 * missing and blank files goes through the disk.
 */
#include "UpdateTestSupport.h"

#include "update/BundleVersionTable.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdint>

namespace zarn::update::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ZarnAux::BundleVersionTable;

// Keeps the order of Entries(), so an ElementsAre on the result also fails when entries are merely
// in another order.
std::vector<std::pair<std::string, std::int64_t>> Pairs(const BundleVersionTable& table) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& e : table.Entries()) out.emplace_back(e.name, e.version);
  return out;
}

// For text that is expected to parse. A failure is recorded with its message and an empty table is
// returned, because ASSERT cannot be used in a function that returns a value.
BundleVersionTable Table(std::string_view text) {
  auto table = BundleVersionTable::Parse(text);
  EXPECT_TRUE(table) << (table ? "" : table.error().message);
  return table ? *table : BundleVersionTable{};
}

TEST(BundleVersionTable, QuotedAndBareVersionsReadTheSameAndAreWrittenQuoted) {
  const auto table = Table(R"([{"BundleName":"ui/a","Version":"12"},{"BundleName":"ui/b","Version":7}])");
  EXPECT_THAT(Pairs(table), ElementsAre(std::pair<std::string, std::int64_t>{"ui/a", 12}, std::pair<std::string, std::int64_t>{"ui/b", 7}));
  // The exact text is compared, so key order and the lack of spaces count as well; the bare 7
  // comes back as "7".
  EXPECT_EQ(table.Dump(), R"([{"BundleName":"ui/a","Version":"12"},{"BundleName":"ui/b","Version":"7"}])");
  // A name with characters JSON escapes survives the round trip.
  BundleVersionTable odd;
  // Set puts the quote, backslash, line feed and control byte in directly, so Dump has to do the
  // escaping that Parse then undoes.
  odd.Set("say \"hi\"\\\n\x01", 3);
  EXPECT_THAT(Pairs(Table(odd.Dump())), ElementsAre(std::pair<std::string, std::int64_t>{"say \"hi\"\\\n\x01", 3}));
}

TEST(BundleVersionTable, VersionsWrittenLooselyByOtherWritersReadAsTheirInteger) {
  const struct {
    // Raw JSON text, pasted in unquoted: quotes that belong to the value are part of the string.
    // The largest 64-bit value is among the cases because a detour through double would round it.
    const char* version;
    std::int64_t read;
  } cases[] = {{"\"0012\"", 12}, {"\" 12 \"", 12}, {"12.0", 12}, {"-3", -3}, {"\"-3\"", -3}, {"9223372036854775807", INT64_MAX}};
  for (const auto& c : cases) {
    // Doubled braces are fmt's escape for single ones. The second entry shows that an oddly
    // written version does not disturb what follows it.
    const auto table = Table(fmt::format(R"([{{"BundleName":"ui/a","Version":{}}},{{"BundleName":"ui/b","Version":"1"}}])", c.version));
    EXPECT_THAT(Pairs(table), ElementsAre(std::pair<std::string, std::int64_t>{"ui/a", c.read}, std::pair<std::string, std::int64_t>{"ui/b", 1}))
        << c.version;
  }
  // A key given twice in one entry: its last value.
  EXPECT_THAT(Pairs(Table(R"([{"BundleName":"ui/x","Version":"1","BundleName":"ui/a","Version":"4"}])")),
              ElementsAre(std::pair<std::string, std::int64_t>{"ui/a", 4}));
}

TEST(BundleVersionTable, AMissingOrEmptyFileIsAnEmptyTable) {
  TempFolder folder;
  auto missing = BundleVersionTable::Load(folder / "bundle_version");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->Size(), 0u);
  // Blank text counts as an empty table when loaded from a file, and is dumped as a valid empty
  // array.
  for (const char* empty : {"", " \n\t"}) {
    WriteText(folder / "bundle_version", empty);
    auto loaded = BundleVersionTable::Load(folder / "bundle_version");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Size(), 0u);
    EXPECT_EQ(loaded->Dump(), "[]");
  }
}

// One bad entry refuses the whole table. The message must contain the given words, so rewording an
// error in the parser can break this test.
TEST(BundleVersionTable, RefusesTablesItCannotUseSafely) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"{not json", "not JSON"},
      {R"({"BundleName":"a","Version":"1"})", "not a JSON array"},
      {R"([{"Version":"1"}])", "lacks"},
      {R"([{"BundleName":"a"}])", "lacks"},
      {R"([{"BundleName":"a","Version":"1.5"}])", "lacks"},
      {R"([{"BundleName":7,"Version":"1"}])", "lacks"},
      {R"([{"BundleName":"../../Lua/evil","Version":"1"}])", "leaves the bundle folder"},
      {R"([{"BundleName":"ui/../../x","Version":"1"}])", "leaves the bundle folder"},
      {R"([{"BundleName":"/etc/passwd","Version":"1"}])", "leaves the bundle folder"},
      {R"([{"BundleName":"","Version":"1"}])", "leaves the bundle folder"},
      {R"([{"BundleName":"a\u0000b","Version":"1"}])", "leaves the bundle folder"},
  };
  for (const auto& c : cases) {
    auto table = BundleVersionTable::Parse(c.text);
    ASSERT_FALSE(table) << c.text;
    EXPECT_THAT(table.error().message, HasSubstr(c.why)) << c.text;
  }
  // Dots alone do not make a name bad: "..a" and "a.." are ordinary folder names and "." stays in
  // place, unlike a whole ".." segment.
  for (const char* safe : {"ui/a", "..a/b", "a../b", "ui/./a"}) EXPECT_TRUE(BundleVersionTable::IsSafeName(safe)) << safe;
}

TEST(BundleVersionTable, ANameListedTwiceKeepsItsFirstPlaceAndTheHigherVersion) {
  // Here a goes from 3 to 5 and the later 4 is ignored, so the highest version wins, not the last.
  // It also stays ahead of b.
  const auto table = Table(R"([{"BundleName":"a","Version":"3"},{"BundleName":"b","Version":"1"},{"BundleName":"a","Version":"5"},
                              {"BundleName":"a","Version":"4"}])");
  EXPECT_THAT(Pairs(table), ElementsAre(std::pair<std::string, std::int64_t>{"a", 5}, std::pair<std::string, std::int64_t>{"b", 1}));
}

TEST(BundleVersionTable, MergeTakesOnlyNewerVersionsAndNamesThemInTheNewTablesOrder) {
  auto workspace = Table(R"([{"BundleName":"a","Version":"1"},{"BundleName":"b","Version":"5"},{"BundleName":"c","Version":"3"}])");
  const auto patch = Table(R"([{"BundleName":"b","Version":"4"},{"BundleName":"d","Version":"1"},{"BundleName":"c","Version":"3"},
                              {"BundleName":"a","Version":"2"}])");
  std::vector<std::string> raised;
  // The callback runs once for each name added or raised, and the result is their count. Walking
  // the patch as b, d, c, a gives d first, then a, whereas the workspace keeps its own order and
  // gets d at its end.
  EXPECT_EQ(workspace.MergeNewer(patch, [&](const std::string& name) { raised.push_back(name); }), 2u);
  EXPECT_THAT(raised, ElementsAre("d", "a"));  // b is older, c equal: both left alone
  EXPECT_THAT(Pairs(workspace), ElementsAre(std::pair<std::string, std::int64_t>{"a", 2}, std::pair<std::string, std::int64_t>{"b", 5},
                                            std::pair<std::string, std::int64_t>{"c", 3}, std::pair<std::string, std::int64_t>{"d", 1}));
  // The same patch again raises nothing.
  raised.clear();
  // The first merge changed workspace in place, so a and d are now equal to the patch, and equal
  // is not newer.
  EXPECT_EQ(workspace.MergeNewer(patch, [&](const std::string& name) { raised.push_back(name); }), 0u);
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace zarn::update::testing
