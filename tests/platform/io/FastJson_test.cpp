#include "platform/io/FastJson.h"

#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace zarn::io;

namespace {

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// The fast parser is a drop-in for ParseJson: the same texts are accepted and
// give the same values, kinds of numbers and member order included.
TEST(FastJson, AcceptsWhatParseJsonAcceptsAndGivesTheSameValue) {
  const std::string cases[] = {
      R"({"b":1,"a":[true,false,null],"c":{"z":"x","y":-2.5e3}})",
      R"( [1, -1, 0, 18446744073709551615, -9223372036854775808, 1.0, 1e-7] )",
      R"({"k":1,"k":2,"j":3})",                                   // repeated key: first place, last value
      R"({"a":1,"b":2,"a":3,"c":4,"b":5,"a":6})",                 // repeated again after others moved down
      R"({"x":1,"x":2,"y":3,"y":4,"z":5,"z":{"x":1,"x":[2]}})",
      R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,"q":17,"a":0})",
      R"("\u00e9\ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t")",
      "123456789012345678901234567890",                          // past 64 bits: a float
      "1e400", "-1e400", "-0",
      "\xEF\xBB\xBF{\"bom\":1}",
      "{}", "[]", "0", "\"\"", "null",
      // keys and texts on either side of what a node keeps inside, repeated too
      R"({"abcdefghijklmnopqrstuv":"abcdefghijklmnopqrstuv","abcdefghijklmnopqrstuvw":"abcdefghijklmnopqrstuvw"})",
      R"({"abcdefghijklmnopqrstuvw":1,"k":"","abcdefghijklmnopqrstuvw":[2,"\u00e9abcdefghijklmnopqrstu"]})",
      // refused by both
      "", " ", "{", "[1,]", "{\"a\" 1}", "tru", "01", "1.", "\"\xff\"", "{\"a\":1}x", "nan", "'a'",
      Nested(kMaxJsonDepth - 2), Nested(kMaxJsonDepth - 1), Nested(kMaxJsonDepth), Nested(kMaxJsonDepth + 1),
  };
  for (const auto& text : cases) {
    std::string slowError, fastError;
    auto slow = ParseJson(text, &slowError);
    auto fast = ParseJsonFast(text, &fastError);
    ASSERT_EQ(slow.has_value(), fast.has_value()) << text.substr(0, 80) << "\nslow: " << slowError << "\nfast: " << fastError;
    if (!slow) {
      EXPECT_FALSE(fastError.empty()) << text.substr(0, 80);
      EXPECT_FALSE(ParseJsonNodeFast(text).has_value()) << text.substr(0, 80);
      continue;
    }
    EXPECT_EQ(*fast, *slow) << text.substr(0, 80);
    EXPECT_EQ(fast->dump(), slow->dump()) << text.substr(0, 80);
    // Straight into shared nodes: the same tree.
    auto node = ParseJsonNodeFast(text);
    ASSERT_TRUE(node.has_value()) << text.substr(0, 80);
    EXPECT_EQ(node->ToJson().dump(), slow->dump()) << text.substr(0, 80);
    if (slow->is_object()) {
      for (const auto& [key, value] : slow->items()) EXPECT_EQ(node->Get(key).ToJson(), value) << text.substr(0, 80) << " " << key;
    }
    if (slow->is_array()) {
      for (std::size_t i = 0; i < slow->size(); ++i) EXPECT_EQ((*fast)[i].type(), (*slow)[i].type()) << text << " at " << i;
    }
  }
}

// Texts and keys read from a document, short or long, answer every reader as
// those of a tree made from Json values do, and change in place like them.
TEST(FastJson, ParsedTextsAndKeysAnswerAsMadeOnes) {
  const std::string longKey(40, 'k'), longText(300, 't');
  std::string text = R"({"short":"Ari","empty":"",")" + longKey + R"(":")" + longText + R"(","n":7)";
  for (int i = 0; i < 20; ++i) text += ",\"" + longKey + std::to_string(i) + "\":" + std::to_string(i);  // indexed
  // Keys and texts of every length up to past what a node keeps inside.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789ABCDEFGHIJKLMNOP";
  for (std::size_t n = 1; n <= 25; ++n) text += ",\"" + letters.substr(0, n) + "\":\"" + digits.substr(0, n) + "\"";
  text += "}";
  const auto parsed = ParseJsonNodeFast(text);
  ASSERT_TRUE(parsed);
  const JsonNode made = JsonNode::FromJson(*ParseJson(text));
  for (const JsonNode* root : {&*parsed, &made}) {
    for (const auto& [key, expected] : {std::pair<std::string, std::string>{"short", "Ari"}, {"empty", ""}, {longKey, longText}}) {
      const JsonNode node = root->Get(key);
      EXPECT_EQ(node.AsString(), expected) << key;
      EXPECT_EQ(node.ScalarValue(), Json(expected)) << key;
      EXPECT_EQ(&node.ScalarValue(), &node.ScalarValue()) << key;  // the node's own value, kept
      EXPECT_EQ(node.AsString(), expected) << key;
      EXPECT_FALSE(node.IsNull() || node.AsInt() || node.AsBool() || node.AsDouble()) << key;
      EXPECT_EQ(node.Size(), 0u) << key;
    }
    for (std::size_t n = 1; n <= 25; ++n) EXPECT_EQ(root->Get(letters.substr(0, n)).AsString(), digits.substr(0, n)) << n;
    EXPECT_EQ(root->Get(longKey + "19").AsInt(), 19);
    EXPECT_EQ(root->Keys().at(2), longKey);
    EXPECT_EQ(root->Get("n").ScalarValue(), Json(7));
  }
  JsonNode root = *parsed;
  JsonNode shortText = root.Get("short"), longOne = root.Get(longKey);
  shortText.Assign(Json("changed"));
  EXPECT_EQ(root.Get("short").AsString(), "changed");
  longOne.Clear();
  EXPECT_TRUE(root.Get(longKey).IsNull());
  EXPECT_TRUE(root.Remove(longKey + "3"));
  EXPECT_FALSE(root.Get(longKey + "3"));
  EXPECT_EQ(root.Get(longKey + "4").AsInt(), 4);
  Json expected = *ParseJson(text);
  expected["short"] = "changed";
  expected[longKey] = nullptr;
  expected.erase(longKey + "3");
  EXPECT_EQ(root.ToJson(), expected);
}

TEST(FastJson, OneParserServesManyTexts) {
  FastJsonParser parser;
  for (int i = 0; i < 3; ++i) {
    auto big = parser.Parse(std::string(R"({"pad":")") + std::string(100000, 'x') + "\"}");
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)["pad"].get_ref<const std::string&>().size(), 100000u);
    auto small = parser.Parse(R"({"n":1})");
    ASSERT_TRUE(small);
    EXPECT_EQ((*small)["n"], 1);
  }
}

// Freeing a tree level by level leaves null behind and loses nothing on the
// way (the sanitizer build counts the memory), also past the nesting limit.
TEST(FastJson, ReleasedTreesAreNull) {
  Json deep = Json::array();
  for (int i = 0; i < kMaxJsonDepth + 50; ++i) deep = Json::array({std::move(deep), Json::object({{"k", "a long string value"}})});
  Json trees[] = {Json(), Json(3), Json("text past the small-string size"), Json::object(), Json::array(),
                  *ParseJsonFast(R"({"a":[1,{"b":[[],{}],"c":"long enough to be on the heap"}],"d":{"e":null}})"),
                  std::move(deep)};
  for (auto& tree : trees) {
    ReleaseJson(tree);
    EXPECT_TRUE(tree.is_null());
  }
}

// A parsed document's nodes share blocks that go back to the heap with the
// last of them. A piece kept after the rest of its tree is dropped (as the
// player data store keeps the members of a reply), on another thread or
// after the next documents were parsed into fresh blocks, keeps its values
// and can still be changed; the last drop may happen on any thread.
TEST(FastJson, NodesKeptFromADroppedDocumentStayIntact) {
  auto Document = [](int n) {
    std::string list = "[";
    for (int i = 0; i < 2000; ++i) list += (i ? "," : "") + std::to_string(n + i);
    list += "]";
    return "{\"kept\":{\"id\":" + std::to_string(n) + ",\"list\":" + list + "},\"dropped\":[" + list + "," + list + "]}";
  };
  std::vector<JsonNode> kept;
  for (int n = 0; n < 4; ++n) {
    auto root = ParseJsonNodeFast(Document(n * 10000));
    ASSERT_TRUE(root);
    kept.push_back(root->Get("kept"));
  }
  std::thread([&] {
    // The first document's last nodes are dropped here, the others' later on
    // the main thread.
    kept[0] = JsonNode::Missing();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ParseJsonNodeFast(Document(99)));
  }).join();
  for (int n = 1; n < 4; ++n) {
    JsonNode piece = kept[static_cast<std::size_t>(n)];
    EXPECT_EQ(piece.Get("id").AsInt(), n * 10000);
    const JsonNode list = piece.Get("list");
    ASSERT_EQ(list.Size(), 2000u);
    for (std::size_t i = 0; i < list.Size(); i += 199) EXPECT_EQ(list.At(i).AsInt(), n * 10000 + static_cast<int>(i));
    EXPECT_TRUE(piece.Set("added", JsonNode::FromJson(Json("a value added after the parse"))));
    EXPECT_EQ(piece.Get("added").AsString(), "a value added after the parse");
  }
}
