// The dispatcher's merge of the reply keys it handles itself, on the player
// data store.
#include "PlayerDataFixture.h"

#include "net/connection/NetWorkConnection.h"

namespace {

using namespace playerdata_test;
using ZarnGamePlay::DataCenterManager;

class ReplyMergeTest : public PlayerDataTest {
protected:
  DataCenterManager& Store() { return DataCenterManager::GetInstance(); }
  ZarnGamePlay::NetWorkConnection net;
};

TEST_F(ReplyMergeTest, AStoneReplyUpdatesTheStoneArrayAndKeepsEveryOtherStone) {
  struct Case {
    const char* name;
    const char* stored;
    const char* reply;
    const char* expected;
    int lastId;
  };
  const Case cases[] = {
      {"an updated stone replaces the one with its id", R"([{"id":11,"xp":1},{"id":12,"xp":2}])",
       R"({"update":{"11":{"id":11,"xp":5}}})", R"([{"id":11,"xp":5},{"id":12,"xp":2}])", 12},
      {"a new stone is appended", R"([{"id":11,"xp":1}])", R"({"update":{"13":{"id":13,"xp":0}}})",
       R"([{"id":11,"xp":1},{"id":13,"xp":0}])", 13},
      {"an entry without id matches by its key", R"([{"id":11,"xp":1}])", R"({"update":{"11":{"xp":7}}})",
       R"([{"xp":7}])", 0},
      {"no update keeps the stones", R"([{"id":11}])", R"({})", R"([{"id":11}])", 11},
      {"older data keyed by id stays keyed", R"({"11":{"id":11}})", R"({"update":{"12":{"id":12}}})",
       R"({"11":{"id":11},"12":{"id":12}})", 12},
      {"missing stones start an array", "null", R"({"update":{"14":{"id":14}}})", R"([{"id":14}])", 14},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Store().InitGameData(Reply(std::string(R"("user_stone":)") + c.stored)));
    Store().LastHolyStoneId = 0;
    net.MergeReply(zarn::io::JsonNode::FromJson(Json{{"stone", *ParseJson(c.reply)}}));
    EXPECT_EQ(Store().GetUserDataByKey("user_stone").ToJson(), *ParseJson(c.expected)) << c.name;
    EXPECT_EQ(Store().LastHolyStoneId, c.lastId) << c.name;
  }
}

}  // namespace
