/*
 * Checks the two ways a component description is turned into values: object paths resolved
 * relative to an object or from a root, and typed reads of JSON fields. A read that fails logs a
 * line and leaves its target as it was.
 */
#include "UiFixture.h"

#include "platform/engine/Log.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIFields.h"

#include <gtest/gtest.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace {

class References : public UiTest {};

TEST_F(References, PathsResolveFromTheObject) {
  MakeUi(R"([{"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}, {"name": "Off", "active": false}]}])");
  SceneObject& b = At("A/B");
  // All start at B. Inactive objects are found too, a trailing slash is ignored, and "../../.."
  // gives null because it climbs from B past A and camera_ui, the root.
  const std::pair<const char*, const char*> cases[] = {
      {"C", "camera_ui/A/B/C"},         {".", "camera_ui/A/B"},          {"..", "camera_ui/A"},
      {"../Off", "camera_ui/A/Off"},    {"../..", "camera_ui"},          {"/camera_ui/A/B/C", "camera_ui/A/B/C"},
      {"/camera_ui", "camera_ui"},      {"./C/", "camera_ui/A/B/C"},     {"", nullptr},
      {"Nope", nullptr},                {"../../..", nullptr},           {"/nowhere/A", nullptr},
      {"/A", nullptr},  // "A" is not a root
  };
  for (const auto& [path, expected] : cases) {
    SceneObject* found = ResolvePath(b, path);
    EXPECT_EQ(found ? PathOf(*found) : std::string("none"), expected ? expected : "none") << path;
  }
}

TEST(FieldReaders, ShapesAndColours) {
  const auto json = zarn::io::Json::parse(R"({"f": 1.5, "i": 2.9, "b": 1, "v2": [1, 2], "v3": [1, 2], "c": "FF000080",
    "bad": "x", "e": 2, "list": ["a", "b"], "badList": ["a", 1]})");
  Fields f(json, "Test");
  float fl = 0;
  int in = 0;
  bool bo = false;
  Vector2 v2;
  // Starts at nines to show that a two-number list sets z to 0 rather than leaving it alone.
  Vector3 v3{9, 9, 9};
  Color c;
  std::vector<std::string> list, untouched{"keep"};
  f.Read("f", fl);
  f.Read("i", in);
  f.Read("b", bo);
  f.Read("v2", v2);
  f.Read("v3", v3);
  f.Read("c", c);
  f.Read("list", list);
  EXPECT_FLOAT_EQ(fl, 1.5f);
  EXPECT_EQ(in, 2);
  EXPECT_TRUE(bo);
  EXPECT_EQ(v2, Vector2(1, 2));
  EXPECT_EQ(v3, Vector3(1, 2, 0));
  EXPECT_EQ(c, Color::FromBytes(255, 0, 0, 128));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  // Starts after the good reads, so the count of 3 covers the bad number, the mixed list and the
  // unknown enum name; the enum given as number 2 logs nothing.
  LogCapture capture;
  f.Read("bad", fl);
  f.Read("badList", untouched);
  enum class E { A, B, C } e = E::A;
  f.ReadEnum("e", e, {"A", "B", "C"});
  EXPECT_EQ(e, E::C);
  f.ReadEnum("bad", e, {"A", "B", "C"});
  EXPECT_EQ(e, E::C);
  EXPECT_FLOAT_EQ(fl, 1.5f);
  EXPECT_EQ(untouched, std::vector<std::string>{"keep"});
  EXPECT_EQ(capture.Lines().size(), 3u);
  EXPECT_FALSE(ParseHexColor("12345"));
  EXPECT_FALSE(ParseHexColor("12345g"));
}

}  // namespace
