/*
 * Checks that a JsonNode is a handle to a shared, mutable node. A node taken from a tree or placed
 * into several parents stays the same node, so a change through one handle shows through the
 * others. ToJson gives a plain Json value for comparing content and member order.
 */
#include "platform/io/JsonNode.h"

#include "platform/io/Json.h"

#include <gtest/gtest.h>

using namespace zarn::io;

TEST(JsonNode, NodeTakenFromTheTreeStaysTheTreesNodeWhileMembersAreAdded) {
  auto tree = JsonNode::FromJson(*ParseJson(R"({"player_info":{"level":3},"team":{"info":[1,2]}})"));
  // Taken before the tree grows. The later changes through this handle must still land in the
  // tree.
  JsonNode info = tree.Get("player_info");
  // Enough members to move any vector-held storage many times over.
  for (int i = 0; i < 1000; ++i) tree.Set("key" + std::to_string(i), JsonNode::FromJson(i));
  for (int i = 0; i < 100; ++i) info.Set("extra" + std::to_string(i), JsonNode());
  info.Get("level").Assign(4);
  tree.Remove("team");

  auto json = tree.ToJson();
  EXPECT_EQ(json["player_info"]["level"], 4);
  EXPECT_EQ(json.begin().key(), "player_info");  // order kept
  EXPECT_FALSE(json.contains("team"));
  EXPECT_TRUE(tree.Get("player_info").SameNode(info));
}

TEST(JsonNode, RoundTripKeepsOrderAndSetKeepsAnExistingMembersPlace) {
  const char* text = R"({"b":1,"a":[true,null,"x",{"c":2.5}],"d":{}})";
  auto node = JsonNode::FromJson(*ParseJson(text));
  EXPECT_EQ(DumpJson(node.ToJson()), text);
  node.Set("b", JsonNode::FromJson("new"));
  EXPECT_EQ(node.Keys(), (std::vector<std::string>{"b", "a", "d"}));
  EXPECT_EQ(node.Get("a").Size(), 4u);
  EXPECT_EQ(node.Get("a").At(3).Get("c").ToJson(), 2.5);
  EXPECT_FALSE(node.Get("missing"));
  // The array has four items, so index 4 is one past the end and gives an empty handle, not an
  // error.
  EXPECT_FALSE(node.Get("a").At(4));
  EXPECT_FALSE(node.Get("b").Get("x"));  // not an object
}

TEST(JsonNode, SharedNodeIsSeenFromBothPlacesAndCyclesAreRefused) {
  auto shared = JsonNode::Object();
  auto left = JsonNode::Object(), right = JsonNode::Array();
  ASSERT_TRUE(left.Set("s", shared));
  ASSERT_TRUE(right.Append(shared));
  shared.Set("v", JsonNode::FromJson(1));
  EXPECT_EQ(left.ToJson()["s"]["v"], 1);
  EXPECT_EQ(right.ToJson()[0]["v"], 1);

  // A node that contained itself, directly or through a parent, would have no finite JSON form.
  // The refused calls must also leave the content untouched, as the dump below shows.
  EXPECT_FALSE(shared.Set("self", shared));
  EXPECT_FALSE(shared.Set("parent", left));  // left holds shared
  EXPECT_FALSE(shared.Append(right));
  EXPECT_EQ(DumpJson(shared.ToJson()), R"({"v":1})");
}

TEST(JsonNode, AssignReplacesContentInPlace) {
  auto tree = JsonNode::Object();
  auto child = JsonNode::FromJson(*ParseJson(R"({"x":1})"));
  tree.Set("c", child);
  // ToJson produces a separate value first, so replacing the node's content does not pull the
  // source away.
  child.Assign(child.ToJson()["x"]);  // from its own content
  EXPECT_EQ(DumpJson(tree.ToJson()), R"({"c":1})");
  child.Assign(*ParseJson("[1,2]"));
  EXPECT_TRUE(tree.Get("c").IsArray());
  EXPECT_TRUE(JsonNode().IsNull());
}
